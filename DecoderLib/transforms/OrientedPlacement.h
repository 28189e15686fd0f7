// Where the pixels of a source row land in an oriented copy: the destination
// offset of the row's first pixel and the distance between two neighbouring
// pixels of the row, for every (rotation, flip) request of the general
// copiers, plus the block rounding of the 4-byte-pixel kernels.
//
// For a W x H source (W = width, H = height) and pixel size p, in units of p
// (rotation 0..3 = none, 90°, 180°, 270° clockwise; flip 0..3 = none,
// left-right, top-bottom, both):
//
//   rotation  flip   result                     row y starts at   step
//   0         0      copy                       y·W               +1
//   0         1      mirror                     (y+1)·W − 1       −1
//   0         2      vertical flip              (H−1−y)·W         +1
//   0         3      half turn                  (H−y)·W − 1       −1
//   1         0, 3   clockwise quarter turn     H−1−y             +H
//   1         1      anti-transpose             W·H − 1 − y       −H
//   1         2      transpose                  y                 +H
//   2         any    half turn                  (H−y)·W − 1       −1
//   3         0, 3   anticlockwise quarter turn (W−1)·H + y       −H
//   3         1      transpose                  y                 +H
//   3         2      anti-transpose             W·H − 1 − y       −H
//
// A flip mirrors the source before the rotation turns it; rotation 2 drops
// the flip, and so do the quarter turns for flip 3. Values above 3 read as 0.
//
// Offsets and steps are formed in 64 bits, so images (and planes) of 2^31
// bytes and more are placed correctly.
#pragma once

#include <cstdint>

#include "vantorix/Geometry.h"

namespace vantorix::transforms {

// value rounded down to a multiple of alignment (a power of two):
// value & -alignment.
constexpr uint32_t alignDown(uint32_t value, uint32_t alignment) { return value & (0u - alignment); }

// The source rows [first, end) of a band [firstRow, firstRow + rowCount)
// that lie inside an image of `height` rows: the copies never read or write
// a row outside 0 … height − 1.
struct BandRows {
    int64_t first, end;
    constexpr bool empty() const { return end <= first; }
};

constexpr BandRows bandInImage(int firstRow, int rowCount, int height) {
    const int64_t first = firstRow < 0 ? 0 : firstRow;
    const int64_t end = int64_t(firstRow) + rowCount;
    return {first, end < height ? end : int64_t(height)};
}

namespace detail {

// The request as the general copiers read it: values above 3 fall back to
// NoRotation / NoFlip.
constexpr uint32_t boundRotation(KestRotation rotation) {
    const uint32_t r = static_cast<uint32_t>(rotation);
    return r > 3 ? 0u : r;
}
constexpr uint32_t boundFlip(KestFlip flip) {
    const uint32_t f = static_cast<uint32_t>(flip);
    return f > 3 ? 0u : f;
}

}  // namespace detail

// Destination byte offset of the first pixel of source row y, by the table
// above; pixelBytes is p.
constexpr int64_t orientedRowOffset(uint32_t y, KestRotation rotation, KestFlip flip, uint32_t width,
                                    uint32_t height, uint32_t pixelBytes) {
    const int64_t w = width, h = height, row = y, p = pixelBytes;
    int64_t units = 0;
    switch (detail::boundRotation(rotation)) {
    case 0:
        switch (detail::boundFlip(flip)) {
        case 1: units = (row + 1) * w - 1; break;
        case 2: units = (h - 1 - row) * w; break;
        case 3: units = (h - row) * w - 1; break;
        default: units = row * w; break;
        }
        break;
    case 1:
        switch (detail::boundFlip(flip)) {
        case 1: units = w * h - 1 - row; break;
        case 2: units = row; break;
        default: units = h - 1 - row; break;
        }
        break;
    case 2: units = (h - row) * w - 1; break;
    default:
        switch (detail::boundFlip(flip)) {
        case 1: units = row; break;
        case 2: units = w * h - 1 - row; break;
        default: units = (w - 1) * h + row; break;
        }
        break;
    }
    return units * p;
}

// Signed destination distance in bytes between source pixels x and x + 1 of
// one row, by the table above; pixelBytes is p.
constexpr int64_t orientedPixelStep(KestRotation rotation, KestFlip flip, uint32_t height, uint32_t pixelBytes) {
    const int64_t h = height, p = pixelBytes;
    switch (detail::boundRotation(rotation)) {
    case 0: return (detail::boundFlip(flip) & 1u) ? -p : p;
    case 1: return detail::boundFlip(flip) == 1 ? -h * p : h * p;
    case 2: return -p;
    default: return detail::boundFlip(flip) == 1 ? h * p : -h * p;
    }
}

}  // namespace vantorix::transforms
