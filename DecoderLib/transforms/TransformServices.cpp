#include "transforms/TransformServices.h"

namespace vantorix::transforms {

// makeOrientedCopy is defined in OrientedCopy.cpp. The resizer is not part of
// this module build yet.
std::unique_ptr<Resizer> createResizer(const void* /*src*/, Size /*srcSize*/, void* /*dst*/, Size /*dstSize*/,
                                       ResourceFormat /*format*/, int /*splits*/) {
    return nullptr;
}

}  // namespace vantorix::transforms
