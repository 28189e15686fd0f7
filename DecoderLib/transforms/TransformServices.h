// The orientation and resizing services operations.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::transforms {

OrientedCopy makeOrientedCopy(ResourceFormat format, const Orientation& orientation);

std::unique_ptr<Resizer> createResizer(const void* src, Size srcSize, void* dst, Size dstSize,
                                       ResourceFormat format, int splits);

}  // namespace vantorix::transforms
