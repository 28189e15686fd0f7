// How the resizer hands each pixel format to stb_image_resize2.
#pragma once

#include <stb_image_resize2.h>

#include "vantorix/ResourceFormat.h"

namespace vantorix::transforms {

// Pixel layout and data type of one plane, for input and output alike.
struct ResizeLayout {
    stbir_pixel_layout layout;
    stbir_datatype type;
};

// A four-channel format is resized as four independent channels whatever
// their order or meaning (no premultiplied alpha), and 8-bit values are
// treated as linear. For a planar format the layout is that of each of its
// three one-channel planes. Any other code falls back to 8-bit sRGB RGBA with
// alpha weighting, 4 bytes per pixel.
constexpr ResizeLayout resizeLayoutFor(ResourceFormat format) {
    switch (format) {
    case ResourceFormat::RgbaU8:
    case ResourceFormat::BgraU8: return {STBIR_4CHANNEL, STBIR_TYPE_UINT8};
    case ResourceFormat::RgbU16: return {STBIR_RGB, STBIR_TYPE_UINT16};
    case ResourceFormat::RgbaU16:
    case ResourceFormat::BgraU16: return {STBIR_4CHANNEL, STBIR_TYPE_UINT16};
    case ResourceFormat::RgbU16Planar: return {STBIR_1CHANNEL, STBIR_TYPE_UINT16};
    case ResourceFormat::RgbF32: return {STBIR_RGB, STBIR_TYPE_FLOAT};
    case ResourceFormat::RgbaF32:
    case ResourceFormat::BgraF32: return {STBIR_4CHANNEL, STBIR_TYPE_FLOAT};
    case ResourceFormat::RgbF32Planar: return {STBIR_1CHANNEL, STBIR_TYPE_FLOAT};
    case ResourceFormat::RgbF16: return {STBIR_RGB, STBIR_TYPE_HALF_FLOAT};
    case ResourceFormat::RgbaF16:
    case ResourceFormat::BgraF16: return {STBIR_4CHANNEL, STBIR_TYPE_HALF_FLOAT};
    case ResourceFormat::RgbF16Planar: return {STBIR_1CHANNEL, STBIR_TYPE_HALF_FLOAT};
    }
    return {STBIR_RGBA, STBIR_TYPE_UINT8_SRGB_ALPHA};
}

}  // namespace vantorix::transforms
