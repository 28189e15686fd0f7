// Full-resolution path of the LumaRatio pipeline family: row pairs of the
// band in 16-pixel chunks, each chunk's two rows finished together. With
// full-resolution chroma and no plane curve the samples go to the 16-bit
// form as they are stored; otherwise the two rows become float blocks, by
// the luma-ratio reconstruction (per-cell chroma) or the plane-domain knee
// curve, for the float form.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/PixelBlock.h"
#include "colour/PlaneBlockLoader.h"
#include "common/Rows.h"
#include "pipelines/BandFrame.h"
#include "pipelines/Finisher.h"
#include "reconstruction/CellBlock.h"
#include "reconstruction/LumaRatioReconstruction.h"
#include "reconstruction/PlanePosition.h"
#include "reconstruction/ReconstructionParams.h"

namespace vantorix::pipelines {

namespace detail {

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
    // Per-cell values (checked by the caller); the full-resolution path reads
    // no chroma geometry or steps.
    const int32_t chromaPitch = PerCell ? int32_t(chromaPitchOf(chroma)) : 0;
    const int32_t stepX = PerCell ? state.chromaStepX : 1;
    const int32_t stepY = PerCell ? state.chromaStepY : 1;
    const int32_t chromaStep = 16 / stepX;
    const int32_t chromaSecond = advance0 / stepX;
    const simd::Int256 black16 = broadcastTruncated16(state.blackLevel);
    const simd::Int256 floor16 = broadcastTruncated16(state.lumaFloor);
    const simd::Float8 black = simd::broadcast<simd::Float8>(state.blackLevel);
    const simd::Float8 floor = simd::broadcast<simd::Float8>(state.lumaFloor);
    const colour::KneeCurveParams& curve = frame.curve();

    // Row pairs that start inside the image; the lower row of a pair is left
    // out where it lies below the image (the last pair of an odd height).
    const uint32_t height = rect.height;
    const uint32_t end = rowsEndInImage(args.bandStart, args.bandRows, height);
    for (uint32_t r = args.bandStart; r < end; r += 2) {
        const bool lowerInside = r + 1 < height;
        uint8_t* const upperRow = frame.row(r);
        uint8_t* const lowerRow = lowerInside ? frame.row(r + 1) : nullptr;
        const int32_t yRow = luma.originY + int32_t(r);
        const int32_t cRow = PerCell ? chroma.originY + int32_t(r) / stepY : 0;
        int32_t c = 0, cColumn = chroma.originX;
        for (int32_t k = 0; k == 0 || c < activeWidth; ++k) {
            const size_t column = size_t(uint32_t(c)) * BytesPerPixel;
            if constexpr (!PerCell && !Curve) {
                // The samples as they are stored: the 16-bit form gives the
                // bytes of the float form on their exact conversion. A lower
                // row below the image is neither read nor written.
                const int64_t i = common::planeIndex(yRow, stride, luma.originX + c);
                const uint16_t* const y = args.yPlane + i;
                const int16_t* const c1 = args.c1Plane + i;
                const int16_t* const c2 = args.c2Plane + i;
                if (lowerInside)
                    finishTwo(finish, frame.context(), upperRow + column, y, c1, c2, lowerRow + column, y + stride,
                              c1 + stride, c2 + stride);
                else
                    finish(frame.context(), upperRow + column, y, c1, c2);
            } else {
                colour::PixelBlock upper[2], lower[2];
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
                    // Full-resolution planes bent by the curve; a lower row
                    // below the image is neither read nor written.
                    const int64_t i = common::planeIndex(yRow, stride, luma.originX + c);
                    colour::loadPlaneBlockCurve(&upper[0], &upper[1], args.yPlane + i, args.c1Plane + i,
                                                args.c2Plane + i, &curve);
                    if (lowerInside)
                        colour::loadPlaneBlockCurve(&lower[0], &lower[1], args.yPlane + i + stride,
                                                    args.c1Plane + i + stride, args.c2Plane + i + stride, &curve);
                }
                if (lowerInside)
                    finishTwo(finish, frame.context(), upperRow + column, upper, lowerRow + column, lower);
                else
                    finish(frame.context(), upperRow + column, &upper[0], &upper[1]);
            }
            // The C column is walked on the per-cell path only: the full-
            // resolution path reads no chroma geometry.
            if (k == 0) {
                c = advance0;
                if constexpr (PerCell) cColumn = chroma.originX + chromaSecond;
            } else {
                c += 16;
                if constexpr (PerCell) cColumn += chromaStep;
            }
        }
    }
}

}  // namespace detail

// The LumaRatio full-resolution path of OutputPipeline (rows, reads and
// refusals stated there): the limits checked first, then one walk per chroma
// layout and knee setting.
template <int Slot, class Finisher>
void lumaRatioFullResolution(const BandFrame& frame, const BandArguments& args, const Finisher& finish) {
    const ProcessingState& state = *args.state;
    const SourceRect& rect = *args.sourceRect;
    const PlaneGeometry& luma = state.lumaGeometry;
    // The first chunk is written whole, the walk (bounded by the active
    // width) stays inside the output row, and the active area inside Y's rows.
    if (rect.width < 16 || luma.activeWidth > int64_t(rect.width)) return;
    if (luma.originY < 0 || !columnsFitPitch(luma.originX, luma.activeWidth, args.stride)) return;
    // Rows from one above to two below the image (the per-cell reads).
    const int64_t height = rect.height;
    if (!indicesFit32(int64_t(luma.originY) - 1, luma.originY + height + 1, int64_t(luma.originX) - 1,
                      luma.originX + int64_t(rect.width) + 1, args.stride))
        return;
    constexpr uint32_t bpp = slotPixelStep(Slot);
    const bool curve = frame.kneeOnPlanes();
    if (state.chromaLayout == ChromaLayout::FullResolution) {
        if (curve)
            detail::lumaRatioRows<bpp, false, true>(frame, args, finish);
        else
            detail::lumaRatioRows<bpp, false, false>(frame, args, finish);
        return;
    }
    // Per cell: chroma steps and origins that keep the walk inside the C
    // planes, and chunks and row pairs that start on a cell.
    const PlaneGeometry& chroma = state.chromaGeometry;
    if (state.chromaStepX < 1 || state.chromaStepY < 1 || chroma.originX < 0 || chroma.originY < 0) return;
    if (rect.width % 2 != 0 || args.bandStart % 2 != 0) return;
    if (!indicesFit32(int64_t(chroma.originY) - 1, chroma.originY + height + 1, int64_t(chroma.originX) - 1,
                      chroma.originX + int64_t(rect.width) + 16, chromaPitchOf(chroma)))
        return;
    if (curve)
        detail::lumaRatioRows<bpp, true, true>(frame, args, finish);
    else
        detail::lumaRatioRows<bpp, true, false>(frame, args, finish);
}

}  // namespace vantorix::pipelines
