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

// Every four-channel format, alpha or not, red or blue first, is four plain
// channels (no alpha weighting, channel order irrelevant); 8-bit formats are
// scaled as linear values. The planar formats give the layout of each of
// their three one-channel planes. A code outside the fourteen formats is
// taken as 8-bit sRGB RGBA with alpha weighting (4 bytes per pixel).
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
