// Stage 4: an oriented copy of a finished picture (a quarter turn clockwise)
// band by band on all cores, and the picture resized to 1920 x 1080 through
// the resizer's jobs on all cores.
#pragma once

#include "FinishedPicture.h"
#include "threads/WorkerPool.h"
#include "vantorix/Vantorix.h"

namespace vantorix::demo {

// The picture turned a quarter clockwise (checked pixel by pixel).
FinishedPicture rotatePicture(Vantorix* services, tools::WorkerPool& pool, const char* profileName,
                              const FinishedPicture& picture);

// The picture resized to width x height (checked against a plain area
// average of the picture).
FinishedPicture resizePicture(Vantorix* services, tools::WorkerPool& pool, const char* profileName,
                              const FinishedPicture& picture, int width, int height);

}  // namespace vantorix::demo
