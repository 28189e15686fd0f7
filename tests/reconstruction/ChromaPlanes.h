// Sample planes with borders for the chroma reconstruction tests: structured
// random content, copies placed against guard pages, and the lanes of a
// returned CellBlock.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "reconstruction/CellBlock.h"
#include "support/GuardedBuffer.h"

namespace vantorix::test {

// A plane of rows × stride samples; (row, column) at index row × stride + column.
template <class T>
struct Plane {
    Plane(int32_t rowCount, int32_t pitch) : rows(rowCount), stride(pitch), samples(size_t(rowCount) * pitch) {}
    T* data() { return samples.data(); }
    const T* data() const { return samples.data(); }
    T& at(int32_t row, int32_t column) { return samples[size_t(row) * stride + column]; }
    T at(int32_t row, int32_t column) const { return samples[size_t(row) * stride + column]; }

    int32_t rows;
    int32_t stride;
    std::vector<T> samples;
};

// Content of a test plane. Luma and chroma use the decoder's 12-bit ranges
// except Extremes16, which draws from the ends of the 16-bit range.
enum class Pattern { Noise, Flat, Ramp, Edges, Extremes16 };
inline constexpr Pattern kPatterns[] = {Pattern::Noise, Pattern::Flat, Pattern::Ramp, Pattern::Edges,
                                        Pattern::Extremes16};

inline void fillLuma(Plane<uint16_t>& plane, Pattern pattern, std::mt19937& rng) {
    std::uniform_int_distribution<int> any(0, 4095);
    const int flat = any(rng);
    const int slopeX = std::uniform_int_distribution<int>(-40, 40)(rng);
    const int slopeY = std::uniform_int_distribution<int>(-40, 40)(rng);
    const int edgeColumn = std::uniform_int_distribution<int>(0, plane.stride - 1)(rng);
    const uint16_t extremes[] = {0, 1, 4095, 32767, 32768, 65534, 65535};
    for (int32_t r = 0; r < plane.rows; ++r)
        for (int32_t c = 0; c < plane.stride; ++c) {
            int v = 0;
            switch (pattern) {
                case Pattern::Noise: v = any(rng); break;
                case Pattern::Flat: v = flat; break;
                case Pattern::Ramp: v = 2048 + slopeX * c + slopeY * r; break;
                case Pattern::Edges: v = ((c >= edgeColumn) != (r % 3 == 0)) ? 3900 : 150 + any(rng) % 8; break;
                case Pattern::Extremes16: v = extremes[rng() % 7]; break;
            }
            plane.at(r, c) = uint16_t(pattern == Pattern::Extremes16 ? v : std::min(std::max(v, 0), 4095));
        }
}

inline void fillChroma(Plane<int16_t>& plane, Pattern pattern, std::mt19937& rng) {
    std::uniform_int_distribution<int> any(-2048, 2047);
    const int flat = any(rng);
    const int slopeX = std::uniform_int_distribution<int>(-60, 60)(rng);
    const int slopeY = std::uniform_int_distribution<int>(-60, 60)(rng);
    const int16_t extremes[] = {-32768, -32767, -2048, -1, 0, 1, 2047, 32767};
    for (int32_t r = 0; r < plane.rows; ++r)
        for (int32_t c = 0; c < plane.stride; ++c) {
            int v = 0;
            switch (pattern) {
                case Pattern::Noise: v = any(rng); break;
                case Pattern::Flat: v = flat; break;
                case Pattern::Ramp: v = slopeX * c + slopeY * r - 300; break;
                case Pattern::Edges: v = (c % 5 < 2) ? 2000 : -1900 + any(rng) % 16; break;
                case Pattern::Extremes16: v = extremes[rng() % 8]; break;
            }
            plane.at(r, c) = int16_t(pattern == Pattern::Extremes16 ? v : std::min(std::max(v, -2048), 2047));
        }
}

// A window of a plane copied into memory that ends at (AgainstEnd) or starts
// at (AgainstStart) a guard page: rows firstRow … lastRow, columns
// firstColumn … lastColumn, pitch = the window's width. base() is the pointer
// that addresses the window by the original plane's coordinates, so a kernel
// that reads one sample before the window's first or after its last faults.
template <class T>
class GuardedWindow {
public:
    GuardedWindow(const Plane<T>& plane, int32_t firstRow, int32_t lastRow, int32_t firstColumn, int32_t lastColumn,
                  GuardedBuffer::Placement placement)
        : pitch_(lastColumn - firstColumn + 1),
          buffer_(sizeof(T) * (size_t(lastRow - firstRow) * pitch_ + pitch_), placement) {
        T* window = buffer_.as<T>();
        for (int32_t r = firstRow; r <= lastRow; ++r)
            std::memcpy(window + size_t(r - firstRow) * pitch_, &plane.samples[size_t(r) * plane.stride + firstColumn],
                        sizeof(T) * pitch_);
        base_ = window - (ptrdiff_t(firstRow) * pitch_ + firstColumn);
    }
    const T* base() const { return base_; }
    int32_t stride() const { return pitch_; }

private:
    int32_t pitch_;
    GuardedBuffer buffer_;
    const T* base_ = nullptr;
};

// The twelve vectors of a CellBlock as floats: v[3g + channel][lane].
struct BlockLanes {
    float v[12][8];
};

inline BlockLanes lanesOf(const reconstruction::CellBlock& block) {
    BlockLanes lanes;
    std::memcpy(&lanes, &block, sizeof lanes);
    return lanes;
}

}  // namespace vantorix::test
