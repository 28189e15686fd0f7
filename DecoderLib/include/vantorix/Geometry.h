// De-squeeze ratios, orientation requests and image sizes.
#pragma once

#include <cstdint>

namespace vantorix {

// Vertical reduction of the output: den input rows become num output rows.
enum class DesqueezeMode : uint32_t {
    Disabled = 0,   // 1:1
    Factor133 = 1,  // 4:3
    Factor150 = 2,  // 3:2
    Factor160 = 3,  // 8:5
    Factor166 = 4,  // 5:3
    Factor180 = 5,  // 9:5
    Factor200 = 6,  // 2:1
};

// (den, num) of a mode packed as den in the low 32 bits and num in the high
// 32 bits. Modes outside 1..6 give (1, 1).
constexpr uint64_t desqueezeRatio(DesqueezeMode mode) {
    constexpr uint32_t den[7] = {1, 4, 3, 8, 5, 9, 2};
    constexpr uint32_t num[7] = {1, 3, 2, 5, 3, 5, 1};
    const uint32_t m = static_cast<uint32_t>(mode);
    if (m < 1 || m > 6) return (uint64_t{1} << 32) | 1u;
    return (uint64_t{num[m]} << 32) | den[m];
}

constexpr uint32_t desqueezeDenominator(uint64_t ratio) { return static_cast<uint32_t>(ratio); }
constexpr uint32_t desqueezeNumerator(uint64_t ratio) { return static_cast<uint32_t>(ratio >> 32); }

// Length after de-squeeze: unchanged for Disabled, otherwise
// length / den * num with signed, truncating division first.
constexpr int32_t desqueezedLength(int32_t length, DesqueezeMode mode) {
    if (mode == DesqueezeMode::Disabled) return length;
    const uint64_t ratio = desqueezeRatio(mode);
    return length / static_cast<int32_t>(desqueezeDenominator(ratio)) *
           static_cast<int32_t>(desqueezeNumerator(ratio));
}

// Turn applied to an image (clockwise). For a W x H source:
//   Rotate90:  (x, y) -> row x, column H-1-y of an H-wide, W-high image
//   Rotate180: (x, y) -> (W-1-x, H-1-y)
//   Rotate270: (x, y) -> row W-1-x, column y
enum class KestRotation : int32_t { NoRotation = 0, Rotate90 = 1, Rotate180 = 2, Rotate270 = 3 };

// Mirror applied to the source before any rotation.
enum class KestFlip : int32_t { NoFlip = 0, Horizontal = 1, Vertical = 2, Both = 3 };

// Orientation request of makeOrientedCopy (12 bytes, host-filled, read only).
struct Orientation {
    uint32_t reserved;  // never read
    KestRotation rotation;
    KestFlip flip;
};
static_assert(sizeof(Orientation) == 12, "Orientation is 12 bytes");

// An image size; 8 bytes, so it travels in one register (width low).
struct Size {
    uint32_t width;
    uint32_t height;
};
static_assert(sizeof(Size) == 8, "Size is 8 bytes");

}  // namespace vantorix
