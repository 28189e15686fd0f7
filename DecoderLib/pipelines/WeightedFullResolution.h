// Full-resolution path of the WeightedLumaRatio family. The weighted kernel
// computes the pixels around cell corners, so each of its 2 × 16 blocks is
// offset by one row up and one column left from the cells it starts on. The
// walk follows that offset: step r produces output rows r − 1 and r, the
// first chunk of a row is moved right by one pixel (its last lane a filler),
// later chunks land one pixel left of their cells, and one more block after
// the last chunk fills the row's final column.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/PixelBlock.h"
#include "pipelines/BandFrame.h"
#include "pipelines/Finisher.h"
#include "reconstruction/CellBlock.h"
#include "reconstruction/PlanePosition.h"
#include "reconstruction/WeightedReconstruction.h"

namespace vantorix::pipelines {

namespace detail {

// Lane moves of the row ends, per channel of a row's two vectors A, B:
//   shifted:   first8 = (A1, …, A7, B0), last8 = (B1, …, B7, B0)
//   rightEdge: first8 = (A1, …, A7, B0), last8 = (B1, …, B7, E6), E the
//              new block's second vector brought into place by the lane
//              order {7, 0, 1, 2, 3, 4, 5, 6}.
struct RowEndLanes {
    simd::Int256 down = simd::setLanes32(1, 2, 3, 4, 5, 6, 7, 0);
    simd::Int256 edge = simd::setLanes32(7, 0, 1, 2, 3, 4, 5, 6);
    simd::Float8 lane7 = simd::bitCast<simd::Float8>(simd::setLanes32(0, 0, 0, 0, 0, 0, 0, int32_t(0x80000000u)));

    VANTORIX_INLINE void shifted(const colour::PixelBlock (&row)[2], colour::PixelBlock (&out)[2]) const {
        for (int c = 0; c < 3; ++c) {
            const simd::Float8 a = simd::permute32(row[0].channel[c], down);
            const simd::Float8 b = simd::permute32(row[1].channel[c], down);
            out[0].channel[c] = simd::blendLanes(a, b, lane7);
            out[1].channel[c] = b;
        }
    }
    VANTORIX_INLINE void rightEdge(const colour::PixelBlock (&row)[2], const colour::PixelBlock& e,
                                   colour::PixelBlock (&out)[2]) const {
        for (int c = 0; c < 3; ++c) {
            const simd::Float8 a = simd::permute32(row[0].channel[c], down);
            const simd::Float8 b = simd::permute32(row[1].channel[c], down);
            out[0].channel[c] = simd::blendLanes(a, b, lane7);
            out[1].channel[c] = simd::blendLanes(b, simd::permute32(e.channel[c], edge), lane7);
        }
    }
};

template <uint32_t BytesPerPixel, bool Curve, class Finisher>
void weightedRows(const BandFrame& frame, const BandArguments& args, const Finisher& finish) {
    using namespace reconstruction;
    const ProcessingState& state = *args.state;
    const SourceRect& rect = *args.sourceRect;
    const PlaneGeometry& luma = state.lumaGeometry;
    const PlaneGeometry& chroma = state.chromaGeometry;
    const int32_t stride = args.stride;
    const int32_t chromaPitch = int32_t(chromaPitchOf(chroma));
    const int32_t lastStart = luma.activeWidth - 16;
    const int32_t width0 = int32_t(firstAdvance<16>(rect.width));  // the first width f; the first advance is f − 1
    const int32_t chromaStep = 16 / state.chromaStepX;
    const int32_t chromaSecond = width0 / state.chromaStepX;
    const ChromaWeightParams c1Weights = makeChromaWeightParams(state.c1Weights);
    const ChromaWeightParams c2Weights = makeChromaWeightParams(state.c2Weights);
    const simd::Float8 black = simd::broadcast<simd::Float8>(state.blackLevel);
    const simd::Float8 floor = simd::broadcast<simd::Float8>(state.lumaFloor);
    const colour::KneeCurveParams& curve = frame.curve();
    const RowEndLanes lanes;
    const int32_t height = int32_t(rect.height);

    const auto reconstruct = [&](int32_t yRow, int32_t column, int32_t cRow, int32_t cColumn) {
        const PlanePosition posY = makePlanePosition(yRow, column);
        const PlanePosition posC = makePlanePosition(cRow, cColumn);
        if constexpr (Curve)
            return upsampleChromaWeightedCurve(posY, posC, args.yPlane, args.c1Plane, args.c2Plane, stride,
                                               chromaPitch, curve, black, floor, c1Weights, c2Weights);
        else
            return upsampleChromaWeighted(posY, posC, args.yPlane, args.c1Plane, args.c2Plane, stride, chromaPitch,
                                          black, floor, c1Weights, c2Weights);
    };

    uint32_t end = uint32_t(args.bandStart) + args.bandRows;
    if (end == rect.height) end += 2;  // one step more for the image's last row
    // No step below the image's end: r = height writes only the last row.
    if (uint64_t(end) > uint64_t(rect.height) + 2) end = rect.height + 2;
    if (args.bandStart >= end) return;
    for (int32_t r = args.bandStart; r < int32_t(end); r += 2) {
        // Output rows r − 1 (left out at r = 0) and r (left out at r = H).
        uint8_t* const upperRow = r == 0 ? nullptr : frame.row(uint32_t(r - 1));
        uint8_t* const lowerRow = r == height ? nullptr : frame.row(uint32_t(r));
        const auto put = [&](int32_t outColumn, const colour::PixelBlock (&upper)[2], const colour::PixelBlock (&lower)[2]) {
            const size_t column = size_t(uint32_t(outColumn)) * BytesPerPixel;
            if (upperRow && lowerRow) {
                finishTwo(finish, frame.context(), upperRow + column, upper, lowerRow + column, lower);
            } else {
                if (upperRow) finish(frame.context(), upperRow + column, &upper[0], &upper[1]);
                if (lowerRow) finish(frame.context(), lowerRow + column, &lower[0], &lower[1]);
            }
        };
        const int32_t yRow = luma.originY - 2 + r;
        const int32_t yColumn = luma.originX - 2;
        const int32_t cRow = chroma.originY - 1 + r / state.chromaStepY;
        const int32_t cColumn = chroma.originX - 1;

        colour::PixelBlock upper[2], lower[2], upperOut[2], lowerOut[2];
        // First chunk: block pixels 1 … 15 and the filler at output columns 0 … 15.
        spreadCellBlock(reconstruct(yRow, yColumn, cRow, cColumn), upper, lower);
        lanes.shifted(upper, upperOut);
        lanes.shifted(lower, lowerOut);
        put(0, upperOut, lowerOut);
        // Interior chunks and the last one, each at output columns c − 1 … c + 14.
        int32_t c = width0, cOffset = chromaSecond;
        for (;; c += 16, cOffset += chromaStep) {
            spreadCellBlock(reconstruct(yRow, yColumn + c, cRow, cColumn + cOffset), upper, lower);
            put(c - 1, upper, lower);
            if (!(c < lastStart)) break;
        }
        // Right-edge block at output columns c … c + 15: the last chunk's
        // pixels 1 … 15 and pixel 14 of one more block.
        colour::PixelBlock edgeUpper[2], edgeLower[2];
        spreadCellBlock(reconstruct(yRow, yColumn + c + 2, cRow, cColumn + cOffset + 1), edgeUpper, edgeLower);
        lanes.rightEdge(upper, edgeUpper[1], upperOut);
        lanes.rightEdge(lower, edgeLower[1], lowerOut);
        put(c, upperOut, lowerOut);
    }
}

}  // namespace detail

// The WeightedLumaRatio path of OutputPipeline (rows, reads and refusals
// stated there): the limits checked first, then one walk per knee setting.
template <int Slot, class Finisher>
void weightedFullResolution(const BandFrame& frame, const BandArguments& args, const Finisher& finish) {
    const ProcessingState& state = *args.state;
    const SourceRect& rect = *args.sourceRect;
    const PlaneGeometry& luma = state.lumaGeometry;
    const PlaneGeometry& chroma = state.chromaGeometry;
    // Chunks on the cell grid and inside the output row (the walk follows
    // the active width, the first chunk the rectangle's width), row steps on
    // the cell rows, chroma steps and origins that keep the walk inside the
    // planes, and the active area inside Y's rows.
    if (rect.width <= 16 || rect.width % 2 != 0 || luma.activeWidth > int64_t(rect.width)) return;
    if (rect.height % 2 != 0 || args.bandStart % 2 != 0 || args.bandRows % 2 != 0) return;
    if (state.chromaStepX < 1 || state.chromaStepY < 1 || chroma.originX < 0 || chroma.originY < 0) return;
    if (luma.originY < 0 || !columnsFitPitch(luma.originX, luma.activeWidth, args.stride)) return;
    // Y from two rows and columns before the image to two after, C from one
    // cell before to the last chunk's reads.
    const int64_t height = rect.height, width = rect.width;
    if (!indicesFit32(int64_t(luma.originY) - 2, luma.originY + height + 1, int64_t(luma.originX) - 2,
                      luma.originX + width + 1, args.stride) ||
        !indicesFit32(int64_t(chroma.originY) - 1, chroma.originY + height + 1, int64_t(chroma.originX) - 1,
                      chroma.originX + width + 16, chromaPitchOf(chroma)))
        return;
    constexpr uint32_t bpp = slotPixelStep(Slot);
    if (frame.kneeOnPlanes())
        detail::weightedRows<bpp, true>(frame, args, finish);
    else
        detail::weightedRows<bpp, false>(frame, args, finish);
}

}  // namespace vantorix::pipelines
