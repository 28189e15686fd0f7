// reconstructBandLumaRatio: the luma-ratio reconstruction kernels over a band
// in blocks of 2 rows by 16 columns, rounded into the three output planes.
#include <cassert>
#include <cstring>

#include "common/Rows.h"
#include "reconstruction/BandChunks.h"
#include "reconstruction/BandStore.h"
#include "reconstruction/LumaRatioReconstruction.h"
#include "reconstruction/ReconstructionBands.h"
#include "reconstruction/ReconstructionParams.h"

namespace vantorix::reconstruction {
namespace {

// Parameter blocks of both kernels, built once per call.
struct LumaRatioParams {
    colour::KneeCurveParams curve;
    simd::Float8 black;
    simd::Float8 floor;
    simd::Int256 black16;
    simd::Int256 floor16;
};

// Curve: the curve kernel, the Y channel (luma form) stored with C1 and C2;
// otherwise the plain kernel, and Y copied from the input rows. pitch: the
// band function's width, the row pitch of every plane (C: pitch / stepX).
template <bool Curve>
void lumaRatioBand(uint16_t* yOut, int16_t* c1Out, int16_t* c2Out, const uint16_t* yPlane, const int16_t* c1Plane,
                   const int16_t* c2Plane, const ProcessingState& state, int32_t pitch, int32_t firstRow,
                   int32_t rowCount) {
    LumaRatioParams params;
    if constexpr (Curve) {
        params.curve = colour::makeKneeCurveParams(state.knee);
        params.black = simd::broadcast<simd::Float8>(state.blackLevel);
        params.floor = simd::broadcast<simd::Float8>(state.lumaFloor);
    } else {
        params.black16 = broadcastTruncated16(state.blackLevel);
        params.floor16 = broadcastTruncated16(state.lumaFloor);
    }
    const int32_t stepX = state.chromaStepX;
    const int32_t stepY = state.chromaStepY;
    const int32_t chromaPitch = pitch / stepX;
    const ChunkRun<16> chunks = chunkRun<16>(pitch);

    for (int32_t r = firstRow; r < firstRow + rowCount; r += 2) {
        // The planes are addressed from the pair's own rows, so the kernels'
        // 32-bit positions stay small whatever the size of the planes.
        const uint16_t* y = common::rowAddress(yPlane, r, pitch);
        const int16_t* c1 = common::rowAddress(c1Plane, r / stepY, chromaPitch);
        const int16_t* c2 = common::rowAddress(c2Plane, r / stepY, chromaPitch);
        const OutputRow upper = outputRow(yOut, c1Out, c2Out, r, pitch);
        const OutputRow lower = outputRow(yOut, c1Out, c2Out, r + 1, pitch);
        for (int32_t k = 0; k < chunks.count; ++k) {
            const int32_t column = chunks.start(k);
            const PlanePosition posY = makePlanePosition(0, column);
            const PlanePosition posC = makePlanePosition(0, chunks.chromaStart(k, stepX));
            CellBlock block;
            if constexpr (Curve)
                block = upsampleChromaRatioCurve(posY, posC, y, c1, c2, pitch, chromaPitch, params.curve, params.black,
                                                 params.floor);
            else
                block = upsampleChromaRatio(posY, posC, y, c1, c2, pitch, chromaPitch, params.black16, params.floor16);
            storeBlockRow<Curve>(upper, column, block.site[UpperLeft], block.site[UpperRight]);
            storeBlockRow<Curve>(lower, column, block.site[LowerLeft], block.site[LowerRight]);
        }
        if constexpr (!Curve) {
            // The plain kernel's Y channel is the sample itself: copy it.
            std::memcpy(upper.y, y, sizeof(uint16_t) * size_t(pitch));
            std::memcpy(lower.y, y + pitch, sizeof(uint16_t) * size_t(pitch));
        }
    }
}

}  // namespace

void reconstructBandLumaRatio(uint16_t* yOut, int16_t* c1Out, int16_t* c2Out, const uint16_t* yPlane,
                              const int16_t* c1Plane, const int16_t* c2Plane, const ProcessingState* state,
                              uint16_t width, uint16_t firstRow, uint16_t rowCount) {
    // Whole 16-column chunks, whole row pairs, and the 2x2 cells of the
    // kernels: the read extents hold for chroma steps of 2 only.
    const bool withinLimits = width % 2 == 0 && width >= 16 && firstRow % 2 == 0 && rowCount % 2 == 0 &&
                              state->chromaStepX == 2 && state->chromaStepY == 2;
    assert(withinLimits &&
           "luma-ratio band: width even and at least 16, firstRow and rowCount even, chroma steps 2");
    if (!withinLimits) return;
    if (state->flags & KneeCurveOnPlanes)
        lumaRatioBand<true>(yOut, c1Out, c2Out, yPlane, c1Plane, c2Plane, *state, width, firstRow, rowCount);
    else
        lumaRatioBand<false>(yOut, c1Out, c2Out, yPlane, c1Plane, c2Plane, *state, width, firstRow, rowCount);
}

}  // namespace vantorix::reconstruction
