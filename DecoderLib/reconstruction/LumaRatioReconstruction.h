// Luma-ratio chroma reconstruction: full-resolution C1 and C2 from cell planes
// (one sample of each per 2x2 cell of Y). A plane's own site keeps its sample;
// any other site sums the plane's 2 or 4 closest samples and scales the sum by
// the target's luma term over the summed luma terms of those samples' sites:
//
//     value = ((c1 + … + ck) × n(target)) / (n(s1) + … + n(sk))
//
// an exact single-precision division (no reciprocal estimate). Luma carries the
// detail; the colour difference follows it in proportion.
//
// Both kernels fill a CellBlock for the 8 cells whose upper-left Y sites are
// (R, X + 2i), i = 0…7, and whose C values lie at (r, x + i), where (R, X) is
// posY and (r, x) posC. The plane pointers address sample 0 of row 0; strides
// are in samples (C1 and C2 share strideC).
//
// Siting: the kernels place one plane, P, at each cell's upper-left site and
// the other, Q, at its lower-right site, and they swap which is which:
//     upsampleChromaRatio:       P = C2, Q = C1
//     upsampleChromaRatioCurve:  P = C1, Q = C2
// No siting field of the state is consulted: a caller hands C1 and C2 over in
// one fixed order and chooses the kernel by KneeCurveOnPlanes only.
//
// Read extents (host/caller contract: all of it must be readable, the planes
// carry borders or blocks stay away from the edges):
//     Y  rows R − 1 and R + 1, columns X − 1 … X + 16
//     Y  rows R and R + 2,     columns X … X + 17
//     P  rows r and r + 1,     columns x … x + 15
//     Q  rows r − 1 and r,     columns x − 1 … x + 14
// Of the C planes only P columns x … x + 8 and Q columns x − 1 … x + 7 enter
// the result: a block needs one cell past its 8 on the right from P and one
// on the left from Q.
//
// No luma sum is tested: with a positive floor every luma term is positive; a
// floor of zero or below lets a sum of zero divide by zero.
#pragma once

#include <cstdint>

#include "colour/KneeCurve.h"
#include "colour/SampleConversions.h"
#include "common/Attributes.h"
#include "reconstruction/CellBlock.h"
#include "reconstruction/ColumnSplit.h"
#include "reconstruction/PlanePosition.h"
#include "simd/VectorLayer.h"

namespace vantorix::reconstruction {

namespace detail {

// Everything one block's arithmetic reads, lane i belonging to cell (0, i).
// Luma terms are named by their Y site as (row, column) offsets from (R, X).
struct LumaRatioInputs {
    simd::Float8 nAbovePrev, nAboveNext;          // (−1, 2i − 1), (−1, 2i + 1)
    simd::Float8 n0Even, n0Odd, n0NextEven;       // (0, 2i), (0, 2i + 1), (0, 2i + 2)
    simd::Float8 n1PrevOdd, n1Even, n1Odd;        // (1, 2i − 1), (1, 2i), (1, 2i + 1)
    simd::Float8 n2Even, n2NextEven;              // (2, 2i), (2, 2i + 2)
    simd::Float8 y0Even, y0Odd, y1Even, y1Odd;    // Y channel: upper-left, upper-right, lower-left, lower-right
    simd::Float8 p00, p01, p10, p11;              // P at rows 0, 1 and columns i, i + 1
    simd::Float8 qAbovePrev, qAbove, q0Prev, q0;  // Q[−1][i − 1], Q[−1][i], Q[0][i − 1], Q[0][i]
};

// The ratio arithmetic shared by both kernels; the plain kernel's sums are
// exact integers, so the curve kernel's four-term orders serve it too.
template <bool PlanePIsC1>
VANTORIX_INLINE CellBlock lumaRatioBlock(const LumaRatioInputs& in) {
    using namespace simd;
    // Plane P, sited upper-left: horizontal, vertical, and the four diagonal values.
    const Float8 pUpperRight = div(mul(add(in.p00, in.p01), in.n0Odd), add(in.n0Even, in.n0NextEven));
    const Float8 pLowerLeft = div(mul(add(in.p00, in.p10), in.n1Even), add(in.n0Even, in.n2Even));
    const Float8 pSum4 = add(add(add(in.p00, in.p01), in.p10), in.p11);
    const Float8 pLuma4 = add(add(add(in.n0Even, in.n2Even), in.n0NextEven), in.n2NextEven);
    const Float8 pLowerRight = div(mul(pSum4, in.n1Odd), pLuma4);
    // Plane Q, sited lower-right: the four diagonal values, vertical, horizontal.
    const Float8 qSum4 = add(add(add(in.qAbove, in.qAbovePrev), in.q0Prev), in.q0);
    const Float8 qLuma4 = add(add(add(in.nAboveNext, in.nAbovePrev), in.n1PrevOdd), in.n1Odd);
    const Float8 qUpperLeft = div(mul(qSum4, in.n0Even), qLuma4);
    const Float8 qUpperRight = div(mul(add(in.q0, in.qAbove), in.n0Odd), add(in.n1Odd, in.nAboveNext));
    const Float8 qLowerLeft = div(mul(add(in.q0, in.q0Prev), in.n1Even), add(in.n1Odd, in.n1PrevOdd));

    const Float8 p[4] = {pLowerLeft, pLowerRight, pUpperRight, in.p00};
    const Float8 q[4] = {qLowerLeft, in.q0, qUpperRight, qUpperLeft};
    const Float8 y[4] = {in.y1Even, in.y1Odd, in.y0Odd, in.y0Even};
    CellBlock block;
    for (int s = 0; s < 4; ++s) {
        block.site[s].y = y[s];
        block.site[s].c1 = PlanePIsC1 ? p[s] : q[s];
        block.site[s].c2 = PlanePIsC1 ? q[s] : p[s];
    }
    return block;
}

// Y rows of a block: the loads at columns X − 1 and X + 1 (rows R − 1 and
// R + 1) or X and X + 2 (rows R and R + 2), each split into even and odd columns.
struct LumaRowLoads {
    ColumnPair first;   // columns start, start + 2, … (even) and start + 1, … (odd)
    ColumnPair second;  // the same from start + 2
};

VANTORIX_INLINE LumaRowLoads loadLumaRow(const uint16_t* y, PlanePosition pos, int32_t stride) {
    const uint16_t* p = y + sampleIndex(pos, stride);
    return {loadColumns(p), loadColumns(p + 2)};
}

// The C values at columns column + i and column + i + 1 of one row,
// converted exactly and then mapped by the kernel's bend.
struct ChromaRowPair {
    simd::Float8 at;
    simd::Float8 next;
};

template <class Bend>
VANTORIX_INLINE ChromaRowPair loadChromaRow(const int16_t* plane, PlanePosition pos, int32_t stride, Bend bend) {
    const int16_t* p = plane + sampleIndex(pos, stride);
    return {bend(colour::loadSamplesS16(p)), bend(colour::loadSamplesS16(p + 1))};
}

// Gathers the inputs of a block. luma.value(samples) turns 8 Y samples into
// the Y channel, luma.term(samples, value) into their luma terms; bend maps
// C values.
template <class Luma, class Bend>
VANTORIX_INLINE LumaRatioInputs gatherLumaRatioInputs(PlanePosition posY, PlanePosition posC, const uint16_t* y,
                                                      const int16_t* p, const int16_t* q, int32_t strideY,
                                                      int32_t strideC, const Luma& luma, Bend bend) {
    const LumaRowLoads above = loadLumaRow(y, offsetColumns(offsetRows(posY, -1), -1), strideY);
    const LumaRowLoads row0 = loadLumaRow(y, posY, strideY);
    const LumaRowLoads row1 = loadLumaRow(y, offsetColumns(offsetRows(posY, 1), -1), strideY);
    const LumaRowLoads row2 = loadLumaRow(y, offsetRows(posY, 2), strideY);

    const ChromaRowPair p0 = loadChromaRow(p, posC, strideC, bend);
    const ChromaRowPair p1 = loadChromaRow(p, offsetRows(posC, 1), strideC, bend);
    const ChromaRowPair qAbove = loadChromaRow(q, offsetColumns(offsetRows(posC, -1), -1), strideC, bend);
    const ChromaRowPair q0 = loadChromaRow(q, offsetColumns(posC, -1), strideC, bend);

    const auto term = [&](simd::Int128 samples) { return luma.term(samples, luma.value(samples)); };
    LumaRatioInputs in;
    in.y0Even = luma.value(row0.first.even);
    in.y0Odd = luma.value(row0.first.odd);
    in.y1Even = luma.value(row1.first.odd);
    in.y1Odd = luma.value(row1.second.even);
    in.nAbovePrev = term(above.first.even);
    in.nAboveNext = term(above.second.even);
    in.n0Even = luma.term(row0.first.even, in.y0Even);
    in.n0Odd = luma.term(row0.first.odd, in.y0Odd);
    in.n0NextEven = term(row0.second.even);
    in.n1PrevOdd = term(row1.first.even);
    in.n1Even = luma.term(row1.first.odd, in.y1Even);
    in.n1Odd = luma.term(row1.second.even, in.y1Odd);
    in.n2Even = term(row2.first.even);
    in.n2NextEven = term(row2.second.even);
    in.p00 = p0.at;
    in.p01 = p0.next;
    in.p10 = p1.at;
    in.p11 = p1.next;
    in.qAbovePrev = qAbove.at;
    in.qAbove = qAbove.next;
    in.q0Prev = q0.at;
    in.q0 = q0.next;
    return in;
}

// Luma of the plain kernel: Y read as signed 16-bit, the luma term formed in
// 16-bit lanes before the conversion.
struct SignedLuma {
    simd::Int128 black;
    simd::Int128 floor;
    VANTORIX_INLINE simd::Float8 value(simd::Int128 samples) const { return colour::signedToFloat(samples); }
    VANTORIX_INLINE simd::Float8 term(simd::Int128 samples, simd::Float8) const {
        return colour::signedToFloat(simd::max16(simd::sub16(samples, black), floor));
    }
};

// Luma of the curve kernel: Y read as unsigned 16-bit and bent by the luma
// form; the luma term formed in float from the bent value.
struct CurvedLuma {
    const colour::KneeCurveParams& curve;
    simd::Float8 black;
    simd::Float8 floor;
    VANTORIX_INLINE simd::Float8 value(simd::Int128 samples) const { return colour::kneeLuma(colour::unsignedToFloat(samples), curve); }
    VANTORIX_INLINE simd::Float8 term(simd::Int128, simd::Float8 value) const {
        return simd::max(simd::sub(value, black), floor);
    }
};

}  // namespace detail

// Plain kernel. Y is read as signed 16-bit; the luma term of a site is
// n = max(Y − black, floor): a wrapping 16-bit subtraction, a signed 16-bit
// maximum, then an exact conversion to float. Y − black must lie in
// −32768 … 32767 (it does for 12-bit samples and a black level in 0 … 4095);
// outside it the difference wraps modulo 2^16. C values and the Y channel are
// the samples converted exactly, Y as signed (a sample of 32768 or more comes
// out negative). black and floor hold the same value in every lane
// (broadcastTruncated16 of the state's blackLevel and lumaFloor). P = C2,
// Q = C1. Reads: the extents at the top of this file.
VANTORIX_INLINE CellBlock upsampleChromaRatio(PlanePosition posY, PlanePosition posC, const uint16_t* y,
                                              const int16_t* c1, const int16_t* c2, int32_t strideY, int32_t strideC,
                                              const simd::Int256& black, const simd::Int256& floor) {
    using namespace simd;
    const detail::SignedLuma luma{extractHalf(black, 0), extractHalf(floor, 0)};
    const auto asIs = [](Float8 v) { return v; };
    return detail::lumaRatioBlock<false>(
        detail::gatherLumaRatioInputs(posY, posC, y, c2, c1, strideY, strideC, luma, asIs));
}

// Curve kernel. Y is read as unsigned 16-bit and mapped by the knee curve's
// luma form K; the luma term is n = max(K − black, floor) in float (the layer
// max: floor where K − black is NaN, and floor's zero where both are zeros),
// so black level and floor act in the curve's output domain. The Y channel is
// K; every C value is the chroma form of its sample, own sites included.
// P = C1, Q = C2. Reads: the extents at the top of this file.
VANTORIX_INLINE CellBlock upsampleChromaRatioCurve(PlanePosition posY, PlanePosition posC, const uint16_t* y,
                                                   const int16_t* c1, const int16_t* c2, int32_t strideY,
                                                   int32_t strideC, const colour::KneeCurveParams& curve,
                                                   const simd::Float8& black, const simd::Float8& floor) {
    const detail::CurvedLuma luma{curve, black, floor};
    const auto bend = [&](simd::Float8 v) { return colour::kneeChroma(v, curve); };
    return detail::lumaRatioBlock<true>(
        detail::gatherLumaRatioInputs(posY, posC, y, c1, c2, strideY, strideC, luma, bend));
}

}  // namespace vantorix::reconstruction
