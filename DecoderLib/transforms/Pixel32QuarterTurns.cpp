// rotate90Pixel32 and rotate270Pixel32: groups of 8 source rows in 8 x 8
// blocks transposed in registers, the columns and rows that fill no block
// pixel by pixel.
#include <cstring>

#include "common/Attributes.h"
#include "common/Rows.h"
#include "simd/VectorLayer.h"
#include "transforms/OrientedPlacement.h"
#include "transforms/Pixel32Kernels.h"

namespace vantorix::transforms {

namespace {

using namespace simd;

constexpr int64_t kPixelBytes = 4;

VANTORIX_INLINE void copyPixel(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, kPixelBytes); }

// The 8 x 8 block of pixels whose row r starts at s + r * srcStep, transposed:
// column c of the block (the pixels of rows 0 to 7 at column c, row 0 first)
// is stored as 8 consecutive pixels at d + c * dstStep. Each half of four
// columns is loaded as four vectors holding rows r and r + 4 side by side and
// interleaved twice by 32-bit lanes inside the 128-bit halves.
VANTORIX_INLINE void transposeBlock(const uint8_t* s, int64_t srcStep, uint8_t* d, int64_t dstStep) {
    for (int half = 0; half < 2; ++half) {
        const uint8_t* h = s + half * 4 * kPixelBytes;
        // Lanes 0-3: columns of row r; lanes 4-7: the same columns of row r + 4.
        const Float8 r0 = combineHalves(load<Float4>(h + 4 * srcStep), load<Float4>(h));
        const Float8 r1 = combineHalves(load<Float4>(h + 5 * srcStep), load<Float4>(h + srcStep));
        const Float8 r2 = combineHalves(load<Float4>(h + 6 * srcStep), load<Float4>(h + 2 * srcStep));
        const Float8 r3 = combineHalves(load<Float4>(h + 7 * srcStep), load<Float4>(h + 3 * srcStep));
        // {r0 c0, r2 c0, r0 c1, r2 c1 | r4 c0, r6 c0, r4 c1, r6 c1} and the like.
        const Float8 evenLow = unpackLo(r0, r2), oddLow = unpackLo(r1, r3);
        const Float8 evenHigh = unpackHi(r0, r2), oddHigh = unpackHi(r1, r3);
        // {r0 c, r1 c, r2 c, r3 c | r4 c, r5 c, r6 c, r7 c} for the four columns.
        uint8_t* o = d + half * 4 * dstStep;
        store(o, unpackLo(evenLow, oddLow));
        store(o + dstStep, unpackHi(evenLow, oddLow));
        store(o + 2 * dstStep, unpackLo(evenHigh, oddHigh));
        store(o + 3 * dstStep, unpackHi(evenHigh, oddHigh));
    }
}

// Clockwise: (x, y) to row x, column H-1-y. Counter-clockwise: (x, y) to row
// W-1-x, column y. Destination rows are H pixels long.
template <bool kClockwise>
void quarterTurn(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height) {
    const BandRows band = bandInImage(firstRow, rowCount, height);
    if (band.empty() || width <= 0) return;
    const int64_t w = width, h = height;
    const int64_t srcRow = w * kPixelBytes, dstRow = h * kPixelBytes;
    const auto at = [&](int64_t x, int64_t y) {
        return kClockwise ? x * dstRow + (h - 1 - y) * kPixelBytes : (w - 1 - x) * dstRow + y * kPixelBytes;
    };
    const int64_t blockColumns = alignDown(uint32_t(width), 8);
    const int64_t first = band.first, end = band.end;
    const int64_t groupEnd = first + alignDown(uint32_t(end - first), 8);
    int64_t y = first;
    for (; y < groupEnd; y += 8) {
        const uint8_t* rows = common::rowAddress(src, y, srcRow);
        for (int64_t x = 0; x < blockColumns; x += 8) {
            // Clockwise runs start with row y + 7, counter-clockwise ones with row y.
            if (kClockwise)
                transposeBlock(rows + 7 * srcRow + x * kPixelBytes, -srcRow, dst + at(x, y + 7), dstRow);
            else
                transposeBlock(rows + x * kPixelBytes, srcRow, dst + at(x, y), -dstRow);
        }
        for (int64_t x = blockColumns; x < w; ++x)
            for (int64_t r = y; r < y + 8; ++r) copyPixel(dst + at(x, r), common::rowAddress(src, r, srcRow) + x * kPixelBytes);
    }
    for (; y < end; ++y)
        for (int64_t x = 0; x < w; ++x) copyPixel(dst + at(x, y), common::rowAddress(src, y, srcRow) + x * kPixelBytes);
}

}  // namespace

void rotate90Pixel32(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height) {
    quarterTurn<true>(firstRow, rowCount, src, dst, width, height);
}

void rotate270Pixel32(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height) {
    quarterTurn<false>(firstRow, rowCount, src, dst, width, height);
}

}  // namespace vantorix::transforms
