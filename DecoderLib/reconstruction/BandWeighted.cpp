// reconstructBandWeighted: the weighted luma-ratio reconstruction kernels over
// a band, one row and one column behind the cells they read, rounded into the
// three output planes.
#include <cassert>
#include <cstring>

#include "common/Rows.h"
#include "reconstruction/BandChunks.h"
#include "reconstruction/BandStore.h"
#include "reconstruction/ReconstructionBands.h"
#include "reconstruction/WeightedReconstruction.h"

namespace vantorix::reconstruction {
namespace {

// Parameter blocks of both kernels, built once per call.
struct WeightedParams {
    colour::KneeCurveParams curve;
    simd::Float8 black;
    simd::Float8 floor;
    ChromaWeightParams c1Weights;
    ChromaWeightParams c2Weights;
};

// Curve: the curve kernel, the Y channel (luma form) stored with C1 and C2;
// otherwise the plain kernel, and Y copied from the input rows. pitch: the
// band function's width, the row pitch of every plane (C: pitch / stepX).
template <bool Curve>
void weightedBand(uint16_t* yOut, int16_t* c1Out, int16_t* c2Out, const uint16_t* yPlane, const int16_t* c1Plane,
                  const int16_t* c2Plane, const ProcessingState& state, int32_t pitch, int32_t firstRow,
                  int32_t rowCount) {
    WeightedParams params;
    if constexpr (Curve) params.curve = colour::makeKneeCurveParams(state.knee);
    params.black = simd::broadcast<simd::Float8>(state.blackLevel);
    params.floor = simd::broadcast<simd::Float8>(state.lumaFloor);
    params.c1Weights = makeChromaWeightParams(state.c1Weights);
    params.c2Weights = makeChromaWeightParams(state.c2Weights);

    const PlaneGeometry& area = state.lumaGeometry;
    const int32_t stepX = state.chromaStepX;
    const int32_t stepY = state.chromaStepY;
    const int32_t chromaPitch = pitch / stepX;
    // Columns ox − 1 … ox + aw; each kernel call at Y column X serves X + 1 … X + 16.
    const int32_t firstColumn = area.originX - 1;
    const int32_t firstChromaColumn = state.chromaGeometry.originX - 1;
    const ChunkRun<16> chunks = chunkRun<16>(area.activeWidth + 2);
    const int32_t lastChunk = chunks.count - 1;
    // Margin columns outside the rows are left alone.
    const int leftSkip = firstColumn < 0 ? 1 : 0;
    const int rightEnd = area.originX + area.activeWidth < pitch ? 16 : 15;
    const int32_t copyFirst = firstColumn + leftSkip;
    const int32_t copyEnd = area.originX + area.activeWidth + (rightEnd == 16 ? 1 : 0);

    // Formed in 64 bits: activeHeight is not limited.
    const int64_t areaEnd = int64_t(area.originY) + area.activeHeight;
    const int32_t bandEnd = firstRow + rowCount;
    // The band that ends the active area also writes the margin row below it.
    const int32_t loopEnd = bandEnd == areaEnd ? bandEnd + 2 : bandEnd;
    for (int32_t r = firstRow; r < loopEnd; r += 2) {
        // Output rows r − 1 and r. Row −1 lies above the planes; with no
        // border rows (oy 0) the margin row below the area lies below them.
        const bool upperInside = r >= 1;
        const bool lowerInside = !(r == areaEnd && area.originY == 0);
        // The planes are addressed from the step's first rows, so the
        // kernels' 32-bit positions stay small whatever the size of the planes.
        const uint16_t* y = common::rowAddress(yPlane, r - 2, pitch);
        const int16_t* c1 = common::rowAddress(c1Plane, r / stepY - 1, chromaPitch);
        const int16_t* c2 = common::rowAddress(c2Plane, r / stepY - 1, chromaPitch);
        const OutputRow upper = outputRow(yOut, c1Out, c2Out, r - 1, pitch);
        const OutputRow lower = outputRow(yOut, c1Out, c2Out, r, pitch);
        for (int32_t k = 0; k < chunks.count; ++k) {
            const int32_t column = firstColumn + chunks.start(k);
            const PlanePosition posY = makePlanePosition(0, column - 1);
            const PlanePosition posC = makePlanePosition(0, firstChromaColumn + chunks.chromaStart(k, stepX));
            CellBlock block;
            if constexpr (Curve)
                block = upsampleChromaWeightedCurve(posY, posC, y, c1, c2, pitch, chromaPitch, params.curve,
                                                    params.black, params.floor, params.c1Weights, params.c2Weights);
            else
                block = upsampleChromaWeighted(posY, posC, y, c1, c2, pitch, chromaPitch, params.black, params.floor,
                                               params.c1Weights, params.c2Weights);
            const int first = k == 0 ? leftSkip : 0;
            const int end = k == lastChunk ? rightEnd : 16;
            if (upperInside)
                storeBlockRow<Curve>(upper, column, block.site[UpperLeft], block.site[UpperRight], first, end);
            if (lowerInside)
                storeBlockRow<Curve>(lower, column, block.site[LowerLeft], block.site[LowerRight], first, end);
        }
        if constexpr (!Curve) {
            // The plain kernel's Y channel is the sample itself: copy it.
            const size_t bytes = sizeof(uint16_t) * size_t(copyEnd - copyFirst);
            if (upperInside) std::memcpy(upper.y + copyFirst, y + pitch + copyFirst, bytes);
            if (lowerInside) std::memcpy(lower.y + copyFirst, y + 2 * ptrdiff_t(pitch) + copyFirst, bytes);
        }
    }
}

}  // namespace

void reconstructBandWeighted(uint16_t* yOut, int16_t* c1Out, int16_t* c2Out, const uint16_t* yPlane,
                             const int16_t* c1Plane, const int16_t* c2Plane, const ProcessingState* state,
                             uint16_t width, uint16_t firstRow, uint16_t rowCount) {
    const PlaneGeometry& area = state->lumaGeometry;
    // Whole 16-column chunks on the cell grid, whole row pairs, the 2x2 cells
    // of the kernels (the read extents hold for chroma steps of 2 only), and
    // an active area inside the rows, so that every margin column the band
    // writes lies in its row or is skipped at the row's ends.
    // The planes hold the active area with originY border rows above and
    // below it; a band's rows stay inside them.
    const int64_t planeRows = 2 * int64_t(area.originY) + area.activeHeight;
    const bool withinLimits = width % 2 == 0 && area.activeWidth % 2 == 0 && area.activeWidth >= 14 &&
                              area.originX >= 0 && int64_t(area.originX) + area.activeWidth <= width &&
                              area.originY >= 0 && firstRow % 2 == 0 && rowCount % 2 == 0 &&
                              int64_t(firstRow) + rowCount <= planeRows && state->chromaStepX == 2 &&
                              state->chromaStepY == 2;
    assert(withinLimits &&
           "weighted band: width and activeWidth even, activeWidth + 2 at least 16, the active area inside the "
           "rows, firstRow and rowCount even, the band inside the planes' rows, chroma steps 2");
    if (!withinLimits) return;
    if (state->flags & KneeCurveOnPlanes)
        weightedBand<true>(yOut, c1Out, c2Out, yPlane, c1Plane, c2Plane, *state, width, firstRow, rowCount);
    else
        weightedBand<false>(yOut, c1Out, c2Out, yPlane, c1Plane, c2Plane, *state, width, firstRow, rowCount);
}

}  // namespace vantorix::reconstruction
