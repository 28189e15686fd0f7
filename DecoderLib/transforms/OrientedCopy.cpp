/*
 * Turns a pixel format and an orientation into one callable that copies a band of rows. The two
 * 8-bit four-channel formats get a bare kernel pointer, chosen by flip and then rotation; other
 * formats get a lambda that carries the request to a general copier. Both kinds are checked at
 * compile time to fit std::function's local storage.
 */
#include "transforms/OrientedCopy.h"

#include <functional>
#include <type_traits>

#include "transforms/OrientedCopiers.h"
#include "transforms/TransformServices.h"

namespace vantorix::transforms {

namespace {

// What std::function keeps inside its own storage, without allocating:
// libstdc++ stores a callable locally when it is trivially copyable and fits
// the size and alignment of its local buffer (two pointers).
template <class Callable>
constexpr bool kHeldInline =
#if defined(__GLIBCXX__)
    std::__is_location_invariant<Callable>::value && sizeof(Callable) <= std::_Function_base::_M_max_size &&
    alignof(Callable) <= std::_Function_base::_M_max_align &&
    std::_Function_base::_M_max_align % alignof(Callable) == 0;
#else
    // Nothing is queried from the library here: two pointers is an assumed buffer size.
    std::is_trivially_copyable_v<Callable> && sizeof(Callable) <= 2 * sizeof(void*) &&
    alignof(Callable) <= alignof(void*);
#endif

using BoundCopier = void (*)(int, int, const uint8_t*, uint8_t*, int, int, ResourceFormat, KestRotation, KestFlip);

// The copier is a template argument rather than a capture, so its address takes no room in the
// callable; only the three request values are stored.
template <BoundCopier kCopier>
OrientedCopy bind(ResourceFormat format, KestRotation rotation, KestFlip flip) {
    const auto bound = [format, rotation, flip](int firstRow, int rowCount, const uint8_t* src, uint8_t* dst,
                                                int width, int height) {
        kCopier(firstRow, rowCount, src, dst, width, height, format, rotation, flip);
    };
    static_assert(kHeldInline<decltype(bound)>, "the bound copier must live inside the std::function");
    return OrientedCopy(bound);
}

static_assert(kHeldInline<Pixel32Kernel>, "a kernel pointer must live inside the std::function");

}  // namespace

Pixel32Kernel selectPixel32Kernel(KestRotation rotation, KestFlip flip) {
    switch (flip) {
    case KestFlip::NoFlip:
        switch (rotation) {
        case KestRotation::Rotate90: return rotate90Pixel32;
        case KestRotation::Rotate180: return rotate180Pixel32;
        case KestRotation::Rotate270: return rotate270Pixel32;
        default: return nullptr;
        }
    case KestFlip::Horizontal: return mirrorPixel32;
    default: return nullptr;
    }
}

OrientedCopy makeOrientedCopy(ResourceFormat format, const Orientation& orientation) {
    const KestRotation rotation = orientation.rotation;
    const KestFlip flip = orientation.flip;
    if (format == ResourceFormat::RgbaU8 || format == ResourceFormat::BgraU8) {
        if (const Pixel32Kernel kernel = selectPixel32Kernel(rotation, flip)) return OrientedCopy(kernel);
        // Reached, for example, with NoRotation and NoFlip. Test the result before calling it:
        // invoking an empty std::function throws std::bad_function_call.
        return OrientedCopy();
    }
    // Rotation and flip are bound unchecked, so no combination gives an empty callable from here
    // on.
    if (describeFormat(format).planar()) return bind<copyOrientedPlanar>(format, rotation, flip);
    return bind<copyOrientedInterleaved>(format, rotation, flip);
}

}  // namespace vantorix::transforms
