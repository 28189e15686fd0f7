// The orientation and resizing services operations.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::transforms {

// Oriented copy of finished images in format (OrientedCopy.h): a 4-byte-pixel
// kernel or an empty callable for RgbaU8 and BgraU8, a bound general copier
// for every other code. Reads orientation.rotation and orientation.flip once.
OrientedCopy makeOrientedCopy(ResourceFormat format, const Orientation& orientation);

std::unique_ptr<Resizer> createResizer(const void* src, Size srcSize, void* dst, Size dstSize,
                                       ResourceFormat format, int splits);

}  // namespace vantorix::transforms
