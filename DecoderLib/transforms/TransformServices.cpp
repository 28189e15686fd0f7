#include "transforms/TransformServices.h"

#include "transforms/PlaneResizer.h"

namespace vantorix::transforms {

// Orientation copies are not part of this module build yet.
OrientedCopy makeOrientedCopy(ResourceFormat /*format*/, const Orientation& /*orientation*/) { return {}; }

std::unique_ptr<Resizer> createResizer(const void* src, Size srcSize, void* dst, Size dstSize,
                                       ResourceFormat format, int splits) {
    return std::make_unique<PlaneResizer>(src, srcSize, dst, dstSize, format, splits);
}

}  // namespace vantorix::transforms
