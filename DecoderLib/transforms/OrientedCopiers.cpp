#include "transforms/OrientedCopiers.h"

#include <cstddef>
#include <cstring>

#include "common/Rows.h"
#include "transforms/OrientedPlacement.h"

namespace vantorix::transforms {

namespace {

constexpr int kGroupRows = 8;

// The band's rows of one interleaved image (or one plane) of kBytes-byte
// pixels; kBytes 0 takes the pixel size from `bytes` at run time. The row
// placement is computed once per row; a row whose pixels stay in order in the
// destination is one block copy.
template <unsigned kBytes>
void copyRows(int64_t first, int64_t end, const uint8_t* src, uint8_t* dst, uint32_t width, uint32_t height,
              KestRotation rotation, KestFlip flip, uint32_t bytes) {
    const uint32_t p = kBytes != 0 ? kBytes : bytes;
    const int64_t step = orientedPixelStep(rotation, flip, height, p);
    const int64_t rowBytes = int64_t(width) * p;
    const uint8_t* s = common::rowAddress(src, first, rowBytes);
    int64_t y = first;
    if (step != p && step != -p) {
        // Quarter turns, transposes and anti-transposes put pixel x of 8
        // neighbouring rows side by side in one destination row: copying the
        // rows column by column fills each destination run at once rather than
        // touching 8 times as many destination lines per source row.
        for (; y + kGroupRows <= end; y += kGroupRows, s += kGroupRows * rowBytes) {
            // Rows in the order of their destination pixels in the run.
            const bool descending = orientedRowOffset(uint32_t(y + 1), rotation, flip, width, height, p) <
                                    orientedRowOffset(uint32_t(y), rotation, flip, width, height, p);
            int64_t at[kGroupRows];
            const uint8_t* from[kGroupRows];
            for (int i = 0; i < kGroupRows; ++i) {
                const int row = descending ? kGroupRows - 1 - i : i;
                at[i] = orientedRowOffset(uint32_t(y + row), rotation, flip, width, height, p);
                from[i] = common::rowAddress(s, row, rowBytes);
            }
            for (uint32_t x = 0; x < width; ++x) {
                const int64_t column = int64_t(x) * step;
                for (int i = 0; i < kGroupRows; ++i) std::memcpy(dst + at[i] + column, from[i] + int64_t(x) * p, p);
            }
        }
    }
    for (; y < end; ++y, s += rowBytes) {
        int64_t at = orientedRowOffset(uint32_t(y), rotation, flip, width, height, p);
        if (step == p) {
            std::memcpy(dst + at, s, size_t(rowBytes));
            continue;
        }
        for (uint32_t x = 0; x < width; ++x, at += step) std::memcpy(dst + at, s + int64_t(x) * p, p);
    }
}

// One image or plane with pixels of `bytes` bytes; 0 bytes writes nothing.
void copyImage(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height,
               KestRotation rotation, KestFlip flip, uint32_t bytes) {
    const BandRows band = bandInImage(firstRow, rowCount, height);
    if (band.empty() || width <= 0 || bytes == 0) return;
    const int64_t first = band.first, end = band.end;
    const uint32_t w = uint32_t(width), h = uint32_t(height);
    switch (bytes) {
    case 2: copyRows<2>(first, end, src, dst, w, h, rotation, flip, bytes); break;
    case 4: copyRows<4>(first, end, src, dst, w, h, rotation, flip, bytes); break;
    case 6: copyRows<6>(first, end, src, dst, w, h, rotation, flip, bytes); break;
    case 8: copyRows<8>(first, end, src, dst, w, h, rotation, flip, bytes); break;
    case 12: copyRows<12>(first, end, src, dst, w, h, rotation, flip, bytes); break;
    case 16: copyRows<16>(first, end, src, dst, w, h, rotation, flip, bytes); break;
    default: copyRows<0>(first, end, src, dst, w, h, rotation, flip, bytes); break;
    }
}

}  // namespace

void copyOrientedInterleaved(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height,
                             ResourceFormat format, KestRotation rotation, KestFlip flip) {
    copyImage(firstRow, rowCount, src, dst, width, height, rotation, flip, describeFormat(format).bytesPerPixel());
}

void copyOrientedPlanar(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height,
                        ResourceFormat format, KestRotation rotation, KestFlip flip) {
    const uint32_t p = describeFormat(format).bytesPerComponent();
    if (rowCount <= 0 || width <= 0 || p == 0) return;
    const int64_t plane = int64_t(p) * uint32_t(width) * uint32_t(height);
    for (int k = 0; k < 3; ++k)
        copyImage(firstRow, rowCount, src + k * plane, dst + k * plane, width, height, rotation, flip, p);
}

}  // namespace vantorix::transforms
