// Pixel formats of finished images and their packed descriptors.
#pragma once

#include <cstdint>

namespace vantorix {

// A pixel format as four ASCII characters packed into 32 bits, the first one
// in the top byte. The first ten values, in this order, are the slots of
// every per-format table (output pipelines); the half-float formats are
// handled only by the orientation copies and the resizer.
enum class ResourceFormat : int32_t {
    RgbaU8 = 0x72676261,        // 'rgba'  8-bit R G B A
    BgraU8 = 0x62677261,        // 'bgra'  8-bit B G R A
    RgbU16 = 0x3136696c,        // '16il'  16-bit R G B
    RgbaU16 = 0x3136616c,       // '16al'  16-bit R G B A
    BgraU16 = 0x31366c61,       // '16la'  16-bit B G R A
    RgbU16Planar = 0x3136706c,  // '16pl'  16-bit R, G, B planes
    RgbF32 = 0x66333273,        // 'f32s'  float R G B
    RgbaF32 = 0x6633326c,       // 'f32l'  float R G B A
    BgraF32 = 0x66333261,       // 'f32a'  float B G R A
    RgbF32Planar = 0x66333270,  // 'f32p'  float R, G, B planes
    RgbF16 = 0x66313673,        // 'f16s'  half R G B
    RgbaF16 = 0x6631366c,       // 'f16l'  half R G B A
    BgraF16 = 0x66313661,       // 'f16a'  half B G R A
    RgbF16Planar = 0x66313670,  // 'f16p'  half R, G, B planes
};

// Number of formats that the output pipelines produce (table slots 0..9).
inline constexpr int kPipelineFormatCount = 10;

// The pipeline formats in slot order.
inline constexpr ResourceFormat kPipelineFormats[kPipelineFormatCount] = {
    ResourceFormat::RgbaU8,  ResourceFormat::BgraU8,       ResourceFormat::RgbU16,
    ResourceFormat::RgbaU16, ResourceFormat::BgraU16,      ResourceFormat::RgbU16Planar,
    ResourceFormat::RgbF32,  ResourceFormat::RgbaF32,      ResourceFormat::BgraF32,
    ResourceFormat::RgbF32Planar,
};

// 16-bit packed summary of a format. All-zero for an unknown code.
//   bit 0      blueFirst        order B, G, R (A) rather than R, G, B (A)
//   bit 1      planar           three separate planes
//   bit 2      floatingPoint
//   bit 3      halfFloat        (with floatingPoint) 16-bit half floats
//   bits 4-7   bytesPerComponent  1, 2 or 4
//   bits 8-10  channelCount       3 or 4
//   bits 11-15 bytesPerPixel      over all channels (planar: over all planes)
struct FormatDescriptor {
    uint16_t bits;

    constexpr bool blueFirst() const { return (bits & 0x1u) != 0; }
    constexpr bool planar() const { return (bits & 0x2u) != 0; }
    constexpr bool floatingPoint() const { return (bits & 0x4u) != 0; }
    constexpr bool halfFloat() const { return (bits & 0x8u) != 0; }
    constexpr unsigned bytesPerComponent() const { return (bits >> 4) & 0xfu; }
    constexpr unsigned channelCount() const { return (bits >> 8) & 0x7u; }
    constexpr unsigned bytesPerPixel() const { return (bits >> 11) & 0x1fu; }
};
static_assert(sizeof(FormatDescriptor) == 2, "FormatDescriptor is 16 bits");

// Exact match of the whole 32-bit code against the fourteen formats; any
// other value (one bit off, characters reversed, 0) gives the zero descriptor.
constexpr FormatDescriptor describeFormat(ResourceFormat format) {
    switch (format) {
    case ResourceFormat::RgbaU8: return {0x2410};
    case ResourceFormat::BgraU8: return {0x2411};
    case ResourceFormat::RgbU16: return {0x3320};
    case ResourceFormat::RgbaU16: return {0x4420};
    case ResourceFormat::BgraU16: return {0x4421};
    case ResourceFormat::RgbU16Planar: return {0x3322};
    case ResourceFormat::RgbF32: return {0x6344};
    case ResourceFormat::RgbaF32: return {0x8444};
    case ResourceFormat::BgraF32: return {0x8445};
    case ResourceFormat::RgbF32Planar: return {0x6346};
    case ResourceFormat::RgbF16: return {0x332c};
    case ResourceFormat::RgbaF16: return {0x442c};
    case ResourceFormat::BgraF16: return {0x442d};
    case ResourceFormat::RgbF16Planar: return {0x332e};
    }
    return {0};
}

constexpr unsigned formatBytesPerPixel(ResourceFormat format) {
    return describeFormat(format).bytesPerPixel();
}
constexpr unsigned formatBytesPerComponent(ResourceFormat format) {
    return describeFormat(format).bytesPerComponent();
}
constexpr bool formatIsPlanar(ResourceFormat format) { return describeFormat(format).planar(); }

// Slot of a pipeline format in the per-format tables, or -1 for any other code.
constexpr int pipelineFormatSlot(ResourceFormat format) {
    for (int slot = 0; slot < kPipelineFormatCount; ++slot)
        if (kPipelineFormats[slot] == format) return slot;
    return -1;
}

}  // namespace vantorix
