// Stage 2: full-resolution colour-difference planes rebuilt from a decoded
// frame's cells with each reconstruction band function, band by band on all
// cores, as a host does before a de-squeeze.
#pragma once

#include "encoder/FrameJobs.h"
#include "encoder/TestPicture.h"
#include "threads/WorkerPool.h"
#include "vantorix/Vantorix.h"

namespace vantorix::demo {

void reconstructFrame(Vantorix* services, tools::WorkerPool& pool, const char* profileName,
                      const tools::TestPicture& picture, const tools::FrameJobs& decoded);

}  // namespace vantorix::demo
