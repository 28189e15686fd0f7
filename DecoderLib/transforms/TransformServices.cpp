#include "transforms/TransformServices.h"

namespace vantorix::transforms {

// Orientation copies and the resizer are not part of this module build yet.
OrientedCopy makeOrientedCopy(ResourceFormat /*format*/, const Orientation& /*orientation*/) { return {}; }

std::unique_ptr<Resizer> createResizer(const void* /*src*/, Size /*srcSize*/, void* /*dst*/, Size /*dstSize*/,
                                       ResourceFormat /*format*/, int /*splits*/) {
    return nullptr;
}

}  // namespace vantorix::transforms
