/*
 * Implements the resizer factory: the arguments go into a new PlaneResizer, and the caller becomes
 * its owner through a plain Resizer pointer.
 */
#include "transforms/TransformServices.h"

#include "transforms/PlaneResizer.h"

namespace vantorix::transforms {

// makeOrientedCopy is defined in OrientedCopy.cpp.

std::unique_ptr<Resizer> createResizer(const void* src, Size srcSize, void* dst, Size dstSize,
                                       ResourceFormat format, int splits) {
    return std::make_unique<PlaneResizer>(src, srcSize, dst, dstSize, format, splits);
}

}  // namespace vantorix::transforms
