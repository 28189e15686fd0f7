// The same road computed by the host from the source picture, for the PSNR of
// every finished picture: the source Y, its cells spread over the pixels by
// bilinear interpolation, and a plain one-pixel-at-a-time statement of the
// finishing chain. It shares no code with the module, so a wrong stage of the
// module's road shows as a low PSNR.
#pragma once

#include <vector>

#include "FinishedPicture.h"
#include "encoder/TestPicture.h"
#include "threads/WorkerPool.h"
#include "vantorix/Vantorix.h"

namespace vantorix::demo {

// The source picture at full resolution: Y as stored, C1 and C2 interpolated.
struct SourcePixels {
    int width = 0, height = 0;
    std::vector<float> y, c1, c2;
};
SourcePixels spreadSourcePicture(const tools::TestPicture& picture, tools::WorkerPool& pool);

// The finished picture in `format` (whose layout `out` already has) from the
// source pixels through the plain finishing chain with `state`.
void finishReference(FinishedPicture& out, const SourcePixels& source, const ProcessingState& state,
                     const float* lut3d, uint32_t lut3dSize, tools::WorkerPool& pool);

}  // namespace vantorix::demo
