// Sample planes with borders for the chroma reconstruction tests: structured
// random content, copies placed against guard pages, and the calls and
// returned CellBlocks of the block kernels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "reconstruction/CellBlock.h"
#include "reconstruction/PlanePosition.h"
#include "reconstruction/ScalarKnee.h"
#include "support/GuardedBuffer.h"
#include "vantorix/ProcessingState.h"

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

// Value ranges and pattern shapes of one plane kind.
struct SampleKind {
    int lowest, highest;  // the 12-bit range
    int rampBase, maxSlope;
    int edgeLow, edgeHigh;
    std::vector<int> extremes;
};

inline const SampleKind& sampleKind(uint16_t) {
    static const SampleKind luma{0, 4095, 2048, 40, 150, 3900, {0, 1, 4095, 32767, 32768, 65534, 65535}};
    return luma;
}
inline const SampleKind& sampleKind(int16_t) {
    static const SampleKind chroma{-2048, 2047, -300, 60, -1900, 2000, {-32768, -32767, -2048, -1, 0, 1, 2047, 32767}};
    return chroma;
}

template <class T>
void fillPlane(Plane<T>& plane, Pattern pattern, std::mt19937& rng) {
    const SampleKind& kind = sampleKind(T());
    std::uniform_int_distribution<int> any(kind.lowest, kind.highest);
    const int flat = any(rng);
    const int slopeX = std::uniform_int_distribution<int>(-kind.maxSlope, kind.maxSlope)(rng);
    const int slopeY = std::uniform_int_distribution<int>(-kind.maxSlope, kind.maxSlope)(rng);
    const int edgeColumn = std::uniform_int_distribution<int>(0, plane.stride - 1)(rng);
    for (int32_t r = 0; r < plane.rows; ++r)
        for (int32_t c = 0; c < plane.stride; ++c) {
            int v = 0;
            switch (pattern) {
                case Pattern::Noise: v = any(rng); break;
                case Pattern::Flat: v = flat; break;
                case Pattern::Ramp: v = kind.rampBase + slopeX * c + slopeY * r; break;
                case Pattern::Edges:
                    v = ((c >= edgeColumn) != (r % 3 == 0)) ? kind.edgeHigh : kind.edgeLow + int(rng() % 8);
                    break;
                case Pattern::Extremes16: v = kind.extremes[rng() % kind.extremes.size()]; break;
            }
            plane.at(r, c) = T(pattern == Pattern::Extremes16 ? v : std::min(std::max(v, kind.lowest), kind.highest));
        }
}

inline void fillLuma(Plane<uint16_t>& plane, Pattern pattern, std::mt19937& rng) { fillPlane(plane, pattern, rng); }
inline void fillChroma(Plane<int16_t>& plane, Pattern pattern, std::mt19937& rng) { fillPlane(plane, pattern, rng); }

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

// Every lane of both blocks equal (NaN matching NaN); reports the first few
// differences.
inline void expectSameBlock(const BlockLanes& got, const BlockLanes& want, const char* what) {
    int reported = 0;
    for (int v = 0; v < 12; ++v)
        for (int i = 0; i < 8; ++i)
            if (!sameFloat(got.v[v][i], want.v[v][i]) && reported++ < 8)
                ADD_FAILURE() << what << ": group " << v / 3 << " channel " << v % 3 << " lane " << i << ": "
                              << got.v[v][i] << " vs " << want.v[v][i];
}

// One call of a block kernel: positions, planes and pitches.
struct BlockCall {
    reconstruction::PlanePosition posY, posC;
    const uint16_t* y;
    const int16_t* c1;
    const int16_t* c2;
    int32_t strideY, strideC;
};

// How far a call reads around its positions: rows above and below, columns
// left and right.
struct Reach {
    int32_t above, below, left, right;
};

// Y, C1 and C2 planes with room for a block call anywhere inside, Y and C
// positions drawn independently.
struct BlockPlanes {
    BlockPlanes(int32_t yRows, int32_t yStride, int32_t cRows, int32_t cStride, Reach yReach, Reach cReach)
        : y(yRows, yStride), c1(cRows, cStride), c2(cRows, cStride), yReach_(yReach), cReach_(cReach) {}
    void fill(std::mt19937& rng) {
        fillLuma(y, kPatterns[rng() % 5], rng);
        fillChroma(c1, kPatterns[rng() % 5], rng);
        fillChroma(c2, kPatterns[rng() % 5], rng);
    }
    BlockCall call(reconstruction::PlanePosition posY, reconstruction::PlanePosition posC) const {
        return {posY, posC, y.data(), c1.data(), c2.data(), y.stride, c1.stride};
    }
    BlockCall randomCall(std::mt19937& rng) const {
        const auto draw = [&](int32_t size, int32_t before, int32_t after) {
            return before + int32_t(rng() % uint32_t(size - before - after));
        };
        const int32_t R = draw(y.rows, yReach_.above, yReach_.below), X = draw(y.stride, yReach_.left, yReach_.right);
        const int32_t r = draw(c1.rows, cReach_.above, cReach_.below), x = draw(c1.stride, cReach_.left, cReach_.right);
        return call(reconstruction::makePlanePosition(R, X), reconstruction::makePlanePosition(r, x));
    }
    Plane<uint16_t> y;
    Plane<int16_t> c1, c2;

private:
    Reach yReach_, cReach_;
};

// A knee curve with moderate coefficients around a 12-bit threshold.
inline KneeCurve randomCurve(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    return {1.0f + 0.5f * u(rng),       40.0f * u(rng), 3.0e-5f * u(rng), 1.0f + 0.3f * u(rng), 60.0f * u(rng),
            2000.0f + 1500.0f * u(rng), 30.0f * u(rng)};
}

}  // namespace vantorix::test
