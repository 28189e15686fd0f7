// Full-resolution path of the LumaRatio pipeline family: row pairs of the
// band in 16-pixel chunks, each chunk's two rows as float blocks, by plain
// conversion (full-resolution chroma) or by the luma-ratio reconstruction
// (per-cell chroma), optionally through the plane-domain knee curve, then
// the float finishBlock for each of the two rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipelines/BandFrame.h"
#include "reconstruction/CellBlock.h"
#include "reconstruction/LumaRatioReconstruction.h"
#include "reconstruction/PixelBlock.h"
#include "reconstruction/PlaneBlockLoader.h"
#include "reconstruction/PlanePosition.h"
#include "reconstruction/ReconstructionParams.h"

namespace vantorix::pipelines {

namespace detail {

// Sample index (originY + r) · stride + originX + c as a signed 32-bit value.
VANTORIX_INLINE ptrdiff_t lumaIndex(int32_t row, int32_t stride, int32_t column) {
    return ptrdiff_t(int32_t(uint32_t(row) * uint32_t(stride) + uint32_t(column)));
}

template <uint32_t BytesPerPixel, bool PerCell, bool Curve, class Finisher>
void lumaRatioRows(const BandFrame& frame, const BandArguments& args, const Finisher& finish) {
    using namespace reconstruction;
    const ProcessingState& state = *args.state;
    const SourceRect& rect = *args.sourceRect;
    const PlaneGeometry& luma = state.lumaGeometry;
    const PlaneGeometry& chroma = state.chromaGeometry;
    const int32_t stride = args.stride;
    const int32_t activeWidth = luma.activeWidth;
    const int32_t advance0 = int32_t(firstAdvance<16>(rect.width));
    // Per-cell values; the steps are not 0 here.
    const int32_t chromaPitch = chroma.activeWidth + 2 * chroma.originX;
    const int32_t stepX = PerCell ? state.chromaStepX : 1;
    const int32_t stepY = PerCell ? state.chromaStepY : 1;
    const int32_t chromaStep = 16 / stepX;
    const int32_t chromaSecond = advance0 / stepX;
    const simd::Int256 black16 = broadcastTruncated16(state.blackLevel);
    const simd::Int256 floor16 = broadcastTruncated16(state.lumaFloor);
    const simd::Float8 black = simd::broadcast<simd::Float8>(state.blackLevel);
    const simd::Float8 floor = simd::broadcast<simd::Float8>(state.lumaFloor);
    const KneeCurveParams& curve = frame.curve();

    const uint32_t end = uint32_t(args.bandStart) + args.bandRows;
    for (uint32_t r = args.bandStart; r < end; r += 2) {
        uint8_t* const upperRow = frame.row(r);
        uint8_t* const lowerRow = frame.row(r + 1);
        const int32_t yRow = luma.originY + int32_t(r);
        const int32_t cRow = chroma.originY + int32_t(r) / stepY;
        int32_t c = 0, cColumn = chroma.originX;
        for (int32_t k = 0; k == 0 || c < activeWidth; ++k) {
            PixelBlock upper[2], lower[2];
            if constexpr (PerCell) {
                const PlanePosition posY = makePlanePosition(yRow, luma.originX + c);
                const PlanePosition posC = makePlanePosition(cRow, cColumn);
                CellBlock block;
                if constexpr (Curve)
                    block = upsampleChromaRatioCurve(posY, posC, args.yPlane, args.c1Plane, args.c2Plane, stride,
                                                     chromaPitch, curve, black, floor);
                else
                    block = upsampleChromaRatio(posY, posC, args.yPlane, args.c1Plane, args.c2Plane, stride,
                                                chromaPitch, black16, floor16);
                spreadCellBlock(block, upper, lower);
            } else {
                const ptrdiff_t i = lumaIndex(yRow, stride, luma.originX + c);
                if constexpr (Curve) {
                    loadPlaneBlockCurve(&upper[0], &upper[1], args.yPlane + i, args.c1Plane + i, args.c2Plane + i,
                                        &curve);
                    loadPlaneBlockCurve(&lower[0], &lower[1], args.yPlane + i + stride, args.c1Plane + i + stride,
                                        args.c2Plane + i + stride, &curve);
                } else {
                    loadPlaneBlock(&upper[0], &upper[1], args.yPlane + i, args.c1Plane + i, args.c2Plane + i);
                    loadPlaneBlock(&lower[0], &lower[1], args.yPlane + i + stride, args.c1Plane + i + stride,
                                   args.c2Plane + i + stride);
                }
            }
            const size_t column = size_t(uint32_t(c)) * BytesPerPixel;
            finish(frame.context(), upperRow + column, &upper[0], &upper[1]);
            finish(frame.context(), lowerRow + column, &lower[0], &lower[1]);
            if (k == 0) {
                c = advance0;
                cColumn = chroma.originX + chromaSecond;
            } else {
                c += 16;
                cColumn += chromaStep;
            }
        }
    }
}

}  // namespace detail

// Converts the row pairs (r, r + 1), r = bandStart, bandStart + 2, … below
// bandStart + bandRows, of the output image: output pixel (c, r) from Y
// sample (lumaGeometry.originX + c, lumaGeometry.originY + r). chromaLayout 0:
// C1 and C2 at Y's index. Any other value: per-cell planes rebuilt by the
// luma-ratio reconstruction, C rows chromaGeometry.originY + r / chromaStepY,
// C columns from chromaGeometry.originX. KneeCurveOnPlanes picks the curve
// loaders and kernel. Writes nothing when sourceRect.width is below 16, or,
// with per-cell chroma, when chromaStepX or chromaStepY is 0.
template <int Slot, class Finisher>
void lumaRatioFullResolution(const BandFrame& frame, const BandArguments& args, const Finisher& finish) {
    const ProcessingState& state = *args.state;
    if (args.sourceRect->width < 16) return;
    constexpr uint32_t bpp = kSlotBytesPerPixel[Slot];
    const bool curve = frame.kneeOnPlanes();
    if (state.chromaLayout == ChromaLayout::FullResolution) {
        if (curve)
            detail::lumaRatioRows<bpp, false, true>(frame, args, finish);
        else
            detail::lumaRatioRows<bpp, false, false>(frame, args, finish);
        return;
    }
    if (state.chromaStepX == 0 || state.chromaStepY == 0) return;
    if (curve)
        detail::lumaRatioRows<bpp, true, true>(frame, args, finish);
    else
        detail::lumaRatioRows<bpp, true, false>(frame, args, finish);
}

}  // namespace vantorix::pipelines
