// Stage 3: the output pipelines turn the decoded planes into finished
// pictures band by band on all cores: every family into RgbaU8, one family
// into each of the other nine formats, and once through the 3D table with
// the blend of two corner transforms. Each picture is compared with the
// same road computed by the host from the source picture.
#pragma once

#include <vector>

#include "FinishedPicture.h"
#include "PipelinePlanes.h"
#include "ReferenceRoad.h"
#include "threads/WorkerPool.h"
#include "vantorix/Vantorix.h"

namespace vantorix::demo {

// Returns the finished RgbaU8 pictures (the first is the Guided family's).
std::vector<FinishedPicture> runPipelines(Vantorix* services, tools::WorkerPool& pool, const char* profileName,
                                          const PipelinePlanes& planes, const SourcePixels& source);

}  // namespace vantorix::demo
