// reconstructBandGuided: the guided reconstruction kernel over a band, one
// row at a time in 32-column chunks, writing straight into the output planes.
#include <cassert>

#include "common/Rows.h"
#include "reconstruction/BandChunks.h"
#include "reconstruction/GuidedReconstruction.h"
#include "reconstruction/ReconstructionBands.h"
#include "reconstruction/ReconstructionParams.h"

namespace vantorix::reconstruction {

void reconstructBandGuided(uint16_t* /*yOut*/, int16_t* c1Out, int16_t* c2Out, const uint16_t* yPlane,
                           const int16_t* c1Plane, const int16_t* c2Plane, const ProcessingState* state,
                           uint16_t width, uint16_t firstRow, uint16_t rowCount) {
    // Chunks start at even columns (the kernel counts its first column as
    // even) and are 32 columns wide.
    const bool withinLimits = width % 2 == 0 && width >= 32;
    assert(withinLimits && "guided band: width must be even and at least 32");
    if (!withinLimits) return;

    const simd::Int256 floor = broadcastTruncated16(state->lumaFloor);
    const CellPhase phase = state->cellPhase;
    const int32_t pitch = width;
    const int32_t chromaPitch = pitch >> 1;
    const ChunkRun<32> chunks = chunkRun<32>(pitch);
    const int32_t end = int32_t(firstRow) + rowCount;
    for (int32_t r = firstRow; r < end; ++r) {
        const int64_t rowOffset = common::planeIndex(r, pitch);
        const int64_t chromaOffset = common::planeIndex(r >> 1, chromaPitch);
        for (int32_t k = 0; k < chunks.count; ++k) {
            const int32_t x = chunks.start(k);
            reconstructChromaChunk(c1Out + rowOffset + x, c2Out + rowOffset + x, yPlane + rowOffset + x,
                                   c1Plane + chromaOffset + x / 2, c2Plane + chromaOffset + x / 2, pitch, r, floor,
                                   phase);
        }
    }
}

}  // namespace vantorix::reconstruction
