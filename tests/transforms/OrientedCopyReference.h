// A plain statement of the oriented copies, written from the rules and not
// from the module's code: the image layouts of the formats, which transform
// each request yields on each path, where a pixel lands under each transform,
// and a one-pixel-at-a-time copy built from those. Plus the test images:
// structured source bytes that never hold the destination's sentinel, and a
// guarded, sentinel-padded destination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/GuardedBuffer.h"
#include "tests/support/PaddedOutput.h"
#include "vantorix/Geometry.h"
#include "vantorix/ResourceFormat.h"

namespace vantorix::test {

// ---------------------------------------------------------------------------
// Formats as the copies see them

struct FormatLayout {
    ResourceFormat format;
    const char* name;
    bool planar;
    unsigned unitBytes;  // bytes per pixel (interleaved) or per component of one plane (planar)
};

// The fourteen formats, and codes that are none of them (a reversed code, a
// code one bit off, zero, a pipeline-looking value): those have no pixel
// size, so their copies write nothing.
inline const std::vector<FormatLayout>& formatLayouts() {
    static const std::vector<FormatLayout> layouts = {
        {ResourceFormat::RgbaU8, "RgbaU8", false, 4},
        {ResourceFormat::BgraU8, "BgraU8", false, 4},
        {ResourceFormat::RgbU16, "RgbU16", false, 6},
        {ResourceFormat::RgbaU16, "RgbaU16", false, 8},
        {ResourceFormat::BgraU16, "BgraU16", false, 8},
        {ResourceFormat::RgbU16Planar, "RgbU16Planar", true, 2},
        {ResourceFormat::RgbF32, "RgbF32", false, 12},
        {ResourceFormat::RgbaF32, "RgbaF32", false, 16},
        {ResourceFormat::BgraF32, "BgraF32", false, 16},
        {ResourceFormat::RgbF32Planar, "RgbF32Planar", true, 4},
        {ResourceFormat::RgbF16, "RgbF16", false, 6},
        {ResourceFormat::RgbaF16, "RgbaF16", false, 8},
        {ResourceFormat::BgraF16, "BgraF16", false, 8},
        {ResourceFormat::RgbF16Planar, "RgbF16Planar", true, 2},
        {static_cast<ResourceFormat>(0x61626772), "unknown_abgr", false, 0},
        {static_cast<ResourceFormat>(0x72676260), "unknown_rgba_bit_off", false, 0},
        {static_cast<ResourceFormat>(0x3136706d), "unknown_16pl_bit_off", false, 0},
        {static_cast<ResourceFormat>(0), "unknown_zero", false, 0},
        {static_cast<ResourceFormat>(2), "unknown_slot_two", false, 0},
    };
    return layouts;
}

inline void PrintTo(const FormatLayout& layout, std::ostream* os) { *os << layout.name; }

inline bool isFourBytePixelFormat(ResourceFormat format) {
    return format == ResourceFormat::RgbaU8 || format == ResourceFormat::BgraU8;
}

// Bytes of a whole image (all planes).
inline size_t imageBytes(const FormatLayout& layout, int width, int height) {
    return size_t(width) * size_t(height) * layout.unitBytes * (layout.planar ? 3 : 1);
}

// ---------------------------------------------------------------------------
// Transforms

enum class Transform {
    Copy,
    Mirror,
    VerticalFlip,
    HalfTurn,
    QuarterClockwise,
    QuarterCounterClockwise,
    Transpose,
    AntiTranspose,
};

inline const char* transformName(Transform t) {
    switch (t) {
    case Transform::Copy: return "copy";
    case Transform::Mirror: return "mirror";
    case Transform::VerticalFlip: return "vertical flip";
    case Transform::HalfTurn: return "half turn";
    case Transform::QuarterClockwise: return "quarter turn clockwise";
    case Transform::QuarterCounterClockwise: return "quarter turn counter-clockwise";
    case Transform::Transpose: return "transpose";
    case Transform::AntiTranspose: return "anti-transpose";
    }
    return "?";
}

struct Place {
    int64_t row, column, rowLength;
};

// Where source pixel (x, y) of a W x H image lands.
inline Place place(Transform t, int64_t x, int64_t y, int64_t w, int64_t h) {
    switch (t) {
    case Transform::Copy: return {y, x, w};
    case Transform::Mirror: return {y, w - 1 - x, w};
    case Transform::VerticalFlip: return {h - 1 - y, x, w};
    case Transform::HalfTurn: return {h - 1 - y, w - 1 - x, w};
    case Transform::QuarterClockwise: return {x, h - 1 - y, h};
    case Transform::QuarterCounterClockwise: return {w - 1 - x, y, h};
    case Transform::Transpose: return {x, y, h};
    case Transform::AntiTranspose: return {w - 1 - x, h - 1 - y, h};
    }
    return {0, 0, 0};
}

// What a request gives: nothing (an empty callable) or a transform.
using Choice = std::optional<Transform>;

// RgbaU8 and BgraU8, flip first: NoFlip picks by rotation (none for
// NoRotation or a value above 3), Horizontal is the mirror whatever the
// rotation, anything else is empty.
inline Choice fourByteChoice(uint32_t rotation, uint32_t flip) {
    if (flip == 0) {
        if (rotation == 1) return Transform::QuarterClockwise;
        if (rotation == 2) return Transform::HalfTurn;
        if (rotation == 3) return Transform::QuarterCounterClockwise;
        return std::nullopt;
    }
    if (flip == 1) return Transform::Mirror;
    return std::nullopt;
}

// Every other code: values above 3 read as NoRotation / NoFlip; the half turn
// ignores the flip and the quarter turns ignore Both; no rotation and no flip
// is a plain copy.
inline Transform boundChoice(uint32_t rotation, uint32_t flip) {
    if (rotation > 3) rotation = 0;
    if (flip > 3) flip = 0;
    static const Transform table[4][4] = {
        // NoFlip, Horizontal, Vertical, Both
        {Transform::Copy, Transform::Mirror, Transform::VerticalFlip, Transform::HalfTurn},  // NoRotation
        {Transform::QuarterClockwise, Transform::AntiTranspose, Transform::Transpose,
         Transform::QuarterClockwise},  // Rotate90
        {Transform::HalfTurn, Transform::HalfTurn, Transform::HalfTurn, Transform::HalfTurn},  // Rotate180
        {Transform::QuarterCounterClockwise, Transform::Transpose, Transform::AntiTranspose,
         Transform::QuarterCounterClockwise},  // Rotate270
    };
    return table[rotation][flip];
}

inline Choice choiceOf(ResourceFormat format, uint32_t rotation, uint32_t flip) {
    if (isFourBytePixelFormat(format)) return fourByteChoice(rotation, flip);
    return boundChoice(rotation, flip);
}

inline Orientation orientation(uint32_t rotation, uint32_t flip) {
    return {0xdeadbeefu, static_cast<KestRotation>(rotation), static_cast<KestFlip>(flip)};
}

// The rotations and flips the tests request: the four named values and some
// above 3 (including ones that are negative as signed 32-bit values).
inline const std::vector<uint32_t>& requestValues() {
    static const std::vector<uint32_t> values = {0, 1, 2, 3, 4, 7, 0x80000001u, 0xffffffffu};
    return values;
}

namespace reference {

// Source rows [firstRow, firstRow + rowCount) copied one pixel (and one plane)
// at a time to where t puts them; every other destination byte is left alone.
inline void orientedCopy(const FormatLayout& layout, Transform t, int firstRow, int rowCount, const uint8_t* src,
                          uint8_t* dst, int width, int height) {
    const size_t unit = layout.unitBytes;
    if (unit == 0) return;
    const int planes = layout.planar ? 3 : 1;
    const size_t planeBytes = size_t(width) * size_t(height) * unit;
    for (int plane = 0; plane < planes; ++plane)
        for (int y = firstRow; y < firstRow + rowCount; ++y)
            for (int x = 0; x < width; ++x) {
                const Place p = place(t, x, y, width, height);
                std::memcpy(dst + plane * planeBytes + size_t(p.row * p.rowLength + p.column) * unit,
                            src + plane * planeBytes + (size_t(y) * width + x) * unit, unit);
            }
}

}  // namespace reference

// ---------------------------------------------------------------------------
// Test images

constexpr uint8_t kSentinel = 0xa5;

// Structured source bytes: runs of random bytes, flat runs, ramps, and 32-bit
// words that are special as floats (signalling and quiet NaNs, infinities,
// signed zeros, subnormals), so that moving pixels through float registers
// would show if it changed a bit. No byte equals kSentinel, so every
// misplaced or missing write shows in the destination.
inline void fillSource(uint8_t* p, size_t bytes, std::mt19937& rng) {
    static const uint32_t specials[] = {0x7f800001u, 0xffbfffffu, 0x7fc00000u, 0xff800000u, 0x80000000u,
                                        0x00000000u, 0x00000001u, 0x807fffffu, 0xffffffffu, 0x7f7fffffu};
    size_t i = 0;
    while (i < bytes) {
        const size_t run = std::min<size_t>(bytes - i, 1 + rng() % 48);
        switch (rng() % 4) {
        case 0:
            for (size_t k = 0; k < run; ++k) p[i + k] = uint8_t(rng());
            break;
        case 1: std::memset(p + i, int(rng() & 0xff), run); break;
        case 2: {
            const uint8_t start = uint8_t(rng());
            for (size_t k = 0; k < run; ++k) p[i + k] = uint8_t(start + 3 * k);
            break;
        }
        default:
            for (size_t k = 0; k < run; k += 4) {
                const uint32_t word = specials[rng() % (sizeof specials / sizeof specials[0])];
                std::memcpy(p + i + k, &word, std::min<size_t>(4, run - k));
            }
            break;
        }
        i += run;
    }
    for (size_t k = 0; k < bytes; ++k)
        if (p[k] == kSentinel) p[k] = uint8_t(~kSentinel);
}

// A source image against a guard page, and a record of its bytes to show that
// no copy wrote into it.
class SourceImage {
public:
    SourceImage(size_t bytes, std::mt19937& rng,
                GuardedBuffer::Placement placement = GuardedBuffer::Placement::AgainstEnd)
        : buffer_(bytes == 0 ? 1 : bytes, placement), bytes_(bytes) {
        fillSource(buffer_.data(), buffer_.size(), rng);
        original_.assign(buffer_.data(), buffer_.data() + buffer_.size());
    }
    const uint8_t* data() const { return buffer_.data(); }
    ::testing::AssertionResult unchanged() const {
        if (std::memcmp(original_.data(), buffer_.data(), original_.size()) == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the source was written";
    }
    size_t bytes() const { return bytes_; }

private:
    GuardedBuffer buffer_;
    size_t bytes_;
    std::vector<uint8_t> original_;
};

// A destination image of `bytes` bytes, sentinel before and after it (the
// area ending against a guard page) and sentinel in every byte that no copy
// has written.
inline PaddedOutput makeDestination(size_t bytes) { return PaddedOutput(1, bytes, kSentinel, 64, 0); }

}  // namespace vantorix::test
