// Weighted luma-ratio chroma reconstruction: full-resolution C1 and C2 from
// cell planes (one value per 2x2 cell of Y), computed for the 2x2 pixels
// around each point where four cells meet. A pixel's C is its own luma times
// a ratio: the four cells' C values mixed with the pixel's four weights, over
// the four cells' luma mixed with the same weights. Every weight comes from
// the host, per C plane (ProcessingState c1Weights, c2Weights); the cells'
// C values have no site of their own.
//
// One kernel call, with (R, X) = posY and (r, x) = posC:
// - cell (j, i), j = 0, 1, i = 0…8: Y rows R + 2j and R + 2j + 1, columns
//   X + 2i and X + 2i + 1; C at (r + j, x + i);
// - corner i, i = 0…7: where cells (0, i), (0, i + 1), (1, i), (1, i + 1) meet;
// - lane i of the CellBlock returned: corner i's pixels UpperLeft at
//   (R + 1, X + 2i + 1), UpperRight (R + 1, X + 2i + 2), LowerLeft
//   (R + 2, X + 2i + 1), LowerRight (R + 2, X + 2i + 2). So the block's rows
//   are Y rows R + 1 and R + 2 from column X + 1: a caller wanting rows y, y + 1
//   from column c passes posY = (y − 1, c − 1) and the C cell one up and one
//   left of the cell that holds (y, c).
//
// Reads of one call (the planes must hold them):
//     Y       rows R … R + 3, columns X … X + 17
//     C1, C2  rows r, r + 1,  columns x … x + 15 (x … x + 8 used)
//
// Single precision, one rounding per operation, grouped as weightedChromaRatio
// shows; the quotient is a true division. The denominator is never checked:
// positive weights and a positive floor keep it positive; otherwise it may be
// zero and the lanes then hold what the division gives.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "colour/KneeCurve.h"
#include "colour/SampleConversions.h"
#include "common/Attributes.h"
#include "reconstruction/CellBlock.h"
#include "reconstruction/ColumnSplit.h"
#include "reconstruction/PlanePosition.h"
#include "simd/VectorLayer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::reconstruction {

// The ChromaWeights of one C plane with every float broadcast to 8 lanes,
// made once per call (makeChromaWeightParams). pixelWeights[q][c] weighs
// cell c for pixel q, siteWeights[s] the Y at site s of a cell in its luma.
// q runs over the corner's pixels (upper-left, upper-right, lower-left,
// lower-right); c and s over the CellSite order (LL, LR, UR, UL).
struct ChromaWeightParams {
    simd::Float8 pixelWeights[4][4];
    simd::Float8 siteWeights[4];
};

inline ChromaWeightParams makeChromaWeightParams(const ChromaWeights& weights) {
    ChromaWeightParams params;
    for (int q = 0; q < 4; ++q)
        for (int c = 0; c < 4; ++c)
            params.pixelWeights[q][c] = simd::broadcast<simd::Float8>(weights.pixelWeights[q][c]);
    for (int s = 0; s < 4; ++s) params.siteWeights[s] = simd::broadcast<simd::Float8>(weights.siteWeights[s]);
    return params;
}

// Four vectors in CellSite order (LowerLeft, LowerRight, UpperRight,
// UpperLeft), lane i for the i-th of 8 consecutive cells or junctions.
struct QuadBlock {
    simd::Float8 site[4];
};

// The four Y sites of the 8 cells whose upper-left sites are (row, column + 2i)
// of pos: LowerLeft (row + 1, column + 2i), LowerRight (row + 1, column + 2i + 1),
// UpperRight (row, column + 2i + 1), UpperLeft (row, column + 2i). Y is read as
// unsigned 16-bit and converted exactly. Reads rows row and row + 1, columns
// column … column + 15.
VANTORIX_INLINE QuadBlock splitLumaCells(PlanePosition pos, int32_t stride, const uint16_t* plane) {
    const ColumnPair upper = loadColumns(plane + sampleIndex(pos, stride));
    const ColumnPair lower = loadColumns(plane + sampleIndex(offsetRows(pos, 1), stride));
    return {{colour::unsignedToFloat(lower.even), colour::unsignedToFloat(lower.odd), colour::unsignedToFloat(upper.odd),
             colour::unsignedToFloat(upper.even)}};
}

// The C values of the four cells around the 8 junctions i = 0…7 of pos:
// LowerLeft (row + 1, column + i), LowerRight (row + 1, column + i + 1),
// UpperRight (row, column + i + 1), UpperLeft (row, column + i), read as signed
// 16-bit and converted exactly. Reads rows row and row + 1 within columns
// column … column + 15 (of which column … column + 8 are used).
VANTORIX_INLINE QuadBlock fetchChromaQuad(PlanePosition pos, int32_t stride, const int16_t* plane) {
    const int16_t* upper = plane + sampleIndex(pos, stride);
    const int16_t* lower = plane + sampleIndex(offsetRows(pos, 1), stride);
    return {{colour::loadSamplesS16(lower), colour::loadSamplesS16(lower + 1), colour::loadSamplesS16(upper + 1), colour::loadSamplesS16(upper)}};
}

// One C plane's values at the four pixels around each junction, per lane, with
// S = weights.siteWeights and p = weights.pixelWeights:
// 1. luma term of a site value v: n(v) = max(floor, v − black) (the layer max:
//    v − black where it is NaN, and its zero where both are zeros);
// 2. cell luma L = ((S0·n(LL) + S1·n(LR)) + S2·n(UR)) + S3·n(UL) of its sites;
// 3. for pixel q, w = p[q], the cells' C values C and lumas L in CellSite order:
//    num = ((w0·C_LL + w1·C_LR) + w2·C_UR) + w3·C_UL, den likewise of the L,
//    value = (num / den)·n(v_q), an exact division formed before the product.
// Results in CellSite order, with their weight rows and own site values:
//    LowerLeft   p[2], llCell's UpperRight      LowerRight  p[3], lrCell's UpperLeft
//    UpperRight  p[1], urCell's LowerLeft       UpperLeft   p[0], ulCell's LowerRight
// chroma holds the cells' C values: LowerLeft of llCell, LowerRight of lrCell,
// UpperRight of urCell, UpperLeft of ulCell. C values enter unchanged.
VANTORIX_INLINE QuadBlock weightedChromaRatio(const QuadBlock& chroma, const QuadBlock& ulCell, const QuadBlock& urCell,
                                              const QuadBlock& llCell, const QuadBlock& lrCell,
                                              const simd::Float8& floor, const simd::Float8& black,
                                              const ChromaWeightParams& weights) {
    using namespace simd;
    const auto term = [&](Float8 v) { return max(floor, sub(v, black)); };
    const Float8* s = weights.siteWeights;
    const auto cellLuma = [&](const QuadBlock& cell) {
        return add(add(add(mul(s[0], term(cell.site[LowerLeft])), mul(s[1], term(cell.site[LowerRight]))),
                       mul(s[2], term(cell.site[UpperRight]))),
                   mul(s[3], term(cell.site[UpperLeft])));
    };
    const Float8 luma[4] = {cellLuma(llCell), cellLuma(lrCell), cellLuma(urCell), cellLuma(ulCell)};
    const auto pixel = [&](int q, Float8 own) {
        const Float8* w = weights.pixelWeights[q];
        const Float8 num =
            add(add(add(mul(w[0], chroma.site[0]), mul(w[1], chroma.site[1])), mul(w[2], chroma.site[2])),
                mul(w[3], chroma.site[3]));
        const Float8 den =
            add(add(add(mul(w[0], luma[0]), mul(w[1], luma[1])), mul(w[2], luma[2])), mul(w[3], luma[3]));
        return mul(div(num, den), term(own));
    };
    return {{pixel(2, llCell.site[UpperRight]), pixel(3, lrCell.site[UpperLeft]), pixel(1, urCell.site[LowerLeft]),
             pixel(0, ulCell.site[LowerRight])}};
}

namespace detail {

template <bool Curve>
VANTORIX_INLINE CellBlock weightedBlock(PlanePosition posY, PlanePosition posC, const uint16_t* y, const int16_t* c1,
                                        const int16_t* c2, int32_t strideY, int32_t strideC,
                                        const colour::KneeCurveParams* curve, const simd::Float8& black,
                                        const simd::Float8& floor, const ChromaWeightParams& c1Weights,
                                        const ChromaWeightParams& c2Weights) {
    QuadBlock ul = splitLumaCells(posY, strideY, y);
    QuadBlock ur = splitLumaCells(offsetColumns(posY, 2), strideY, y);
    QuadBlock ll = splitLumaCells(offsetRows(posY, 2), strideY, y);
    QuadBlock lr = splitLumaCells(offsetColumns(offsetRows(posY, 2), 2), strideY, y);
    QuadBlock chroma1 = fetchChromaQuad(posC, strideC, c1);
    QuadBlock chroma2 = fetchChromaQuad(posC, strideC, c2);
    if constexpr (Curve) {
        for (QuadBlock* cell : {&ul, &ur, &ll, &lr})
            for (simd::Float8& v : cell->site) v = colour::kneeLuma(v, *curve);
        for (QuadBlock* chroma : {&chroma1, &chroma2})
            for (simd::Float8& v : chroma->site) v = colour::kneeChroma(v, *curve);
    }
    const QuadBlock r1 = weightedChromaRatio(chroma1, ul, ur, ll, lr, floor, black, c1Weights);
    const QuadBlock r2 = weightedChromaRatio(chroma2, ul, ur, ll, lr, floor, black, c2Weights);
    CellBlock block;
    block.site[LowerLeft] = {ll.site[UpperRight], r1.site[LowerLeft], r2.site[LowerLeft]};
    block.site[LowerRight] = {lr.site[UpperLeft], r1.site[LowerRight], r2.site[LowerRight]};
    block.site[UpperRight] = {ur.site[LowerLeft], r1.site[UpperRight], r2.site[UpperRight]};
    block.site[UpperLeft] = {ul.site[LowerRight], r1.site[UpperLeft], r2.site[UpperLeft]};
    return block;
}

}  // namespace detail

// Plain kernel: the Y channel is the sample converted exactly, never
// black-subtracted or floored. black and floor hold the state's blackLevel and
// lumaFloor unchanged in every lane. Reads: the extents at the top of this file.
VANTORIX_INLINE CellBlock upsampleChromaWeighted(PlanePosition posY, PlanePosition posC, const uint16_t* y,
                                                 const int16_t* c1, const int16_t* c2, int32_t strideY, int32_t strideC,
                                                 const simd::Float8& black, const simd::Float8& floor,
                                                 const ChromaWeightParams& c1Weights,
                                                 const ChromaWeightParams& c2Weights) {
    return detail::weightedBlock<false>(posY, posC, y, c1, c2, strideY, strideC, nullptr, black, floor, c1Weights,
                                        c2Weights);
}

// Curve kernel: as upsampleChromaWeighted, with every Y site value replaced by
// its luma form and every C value by its chroma form before the ratio, so
// black level, floor and weights act in the curve's output domain and the Y
// channel carries the luma form. Reads: the extents at the top of this file.
VANTORIX_INLINE CellBlock upsampleChromaWeightedCurve(PlanePosition posY, PlanePosition posC, const uint16_t* y,
                                                      const int16_t* c1, const int16_t* c2, int32_t strideY,
                                                      int32_t strideC, const colour::KneeCurveParams& curve,
                                                      const simd::Float8& black, const simd::Float8& floor,
                                                      const ChromaWeightParams& c1Weights,
                                                      const ChromaWeightParams& c2Weights) {
    return detail::weightedBlock<true>(posY, posC, y, c1, c2, strideY, strideC, &curve, black, floor, c1Weights,
                                       c2Weights);
}

}  // namespace vantorix::reconstruction
