#include "transforms/PlaneResizer.h"

#include <climits>
#include <new>

#include "transforms/ResizeLayout.h"

namespace vantorix::transforms {

namespace {

// Address of plane k of an image whose planes are planeBytes long, formed in
// integers: for a plane that is never built the product need not describe
// real memory.
template <class Byte>
Byte* planeAddress(Byte* image, unsigned k, uint64_t planeBytes) {
    return reinterpret_cast<Byte*>(reinterpret_cast<uintptr_t>(image) + uintptr_t(k * planeBytes));
}

bool hasPixels(Size size) { return size.width != 0 && size.height != 0; }

bool libraryTakes(Size size) {
    return size.width <= PlaneResizer::kMaxSide && size.height <= PlaneResizer::kMaxSide;
}

// The library's int of a size; only planes that are built need the exact value.
int libraryInt(uint32_t value) { return value > uint32_t(INT_MAX) ? INT_MAX : int(value); }

}  // namespace

PlaneResizer::PlaneResizer(const void* src, Size srcSize, void* dst, Size dstSize, ResourceFormat format,
                           int splits)
    : splitCount_(splits < 1 ? 1 : splits) {
    const FormatDescriptor descriptor = describeFormat(format);
    planeCount_ = descriptor.planar() ? 3 : 1;
    // Plane size factor: a code outside the fourteen formats has one plane, so
    // its factor (0) is never used.
    const uint64_t factor = descriptor.planar() ? descriptor.bytesPerComponent() : descriptor.bytesPerPixel();
    const uint64_t srcPlaneBytes = uint64_t(srcSize.width) * srcSize.height * factor;
    const uint64_t dstPlaneBytes = uint64_t(dstSize.width) * dstSize.height * factor;
    const ResizeLayout layout = resizeLayoutFor(format);

    // A side without pixels leaves nothing to build: the plane's jobs do
    // nothing. Pixels on both sides must be built, or construction fails.
    const bool build = hasPixels(srcSize) && hasPixels(dstSize);
    if (build && !(libraryTakes(srcSize) && libraryTakes(dstSize))) throw std::bad_alloc();

    for (int k = 0; k < planeCount_; ++k) {
        setUpPlaneResize(&planes_[k], planeAddress(static_cast<const uint8_t*>(src), k, srcPlaneBytes),
                         libraryInt(srcSize.width), libraryInt(srcSize.height),
                         planeAddress(static_cast<uint8_t*>(dst), k, dstPlaneBytes), libraryInt(dstSize.width),
                         libraryInt(dstSize.height), layout.layout, layout.type);
        if (build && buildPlaneSamplers(&planes_[k], splitCount_) == 0) {
            for (int built = 0; built < k; ++built) freePlaneSamplers(&planes_[built]);
            throw std::bad_alloc();
        }
    }
}

PlaneResizer::~PlaneResizer() {
    for (int k = 0; k < planeCount_; ++k) freePlaneSamplers(&planes_[k]);
}

ResizeJob PlaneResizer::getNext() {
    if (nextPlane_ >= planeCount_) return {};
    const PlaneSplitJob job{&planes_[nextPlane_], nextSplit_};
    if (++nextSplit_ >= splitCount_) {
        nextSplit_ = 0;
        ++nextPlane_;
    }
    return job;
}

}  // namespace vantorix::transforms
