// rotate180Pixel32 and mirrorPixel32: every source row reversed into its
// destination row, 32 pixels per block.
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
constexpr int64_t kBlockPixels = 32;

// The 32 pixels at s stored in reverse order at d: source pixel i lands on
// destination pixel 31 - i. Each 8-pixel vector has its lanes reversed (lane
// i takes lane 7 - i) and goes to the mirrored eighth of the block.
VANTORIX_INLINE void reverseBlock(const uint8_t* s, uint8_t* d, Int256 reversed) {
    for (int v = 0; v < 4; ++v) {
        const Float8 pixels = load<Float8>(s + v * 8 * kPixelBytes);
        store(d + (3 - v) * 8 * kPixelBytes, permute32(pixels, reversed));
    }
}

// Source row y reversed into destination row H-1-y (half turn) or row y
// (mirror).
template <bool kHalfTurn>
void reverseRows(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height) {
    const BandRows band = bandInImage(firstRow, rowCount, height);
    if (band.empty() || width <= 0) return;
    const int64_t w = width;
    const int64_t rowBytes = w * kPixelBytes;
    const int64_t blockEnd = alignDown(uint32_t(width), uint32_t(kBlockPixels));
    const Int256 reversed = setLanes32(7, 6, 5, 4, 3, 2, 1, 0);
    for (int64_t y = band.first; y < band.end; ++y) {
        const uint8_t* s = common::rowAddress(src, y, rowBytes);
        uint8_t* d = common::rowAddress(dst, kHalfTurn ? int64_t(height) - 1 - y : y, rowBytes);
        if (w < kBlockPixels) {
            // No block fits the row: pixel by pixel, inside the row.
            for (int64_t x = 0; x < w; ++x) std::memcpy(d + (w - 1 - x) * kPixelBytes, s + x * kPixelBytes, 4);
            continue;
        }
        // The 32 source pixels from 32k land reversed at W − 32 − 32k; when W
        // is no multiple of 32 the row's last 32 pixels are reversed once more,
        // into destination pixels 0 … 31, to cover the tail.
        for (int64_t x = 0; x < blockEnd; x += kBlockPixels)
            reverseBlock(s + x * kPixelBytes, d + (w - kBlockPixels - x) * kPixelBytes, reversed);
        if (blockEnd != w) reverseBlock(s + (w - kBlockPixels) * kPixelBytes, d, reversed);
    }
}

}  // namespace

void rotate180Pixel32(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height) {
    reverseRows<true>(firstRow, rowCount, src, dst, width, height);
}

void mirrorPixel32(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height) {
    reverseRows<false>(firstRow, rowCount, src, dst, width, height);
}

}  // namespace vantorix::transforms
