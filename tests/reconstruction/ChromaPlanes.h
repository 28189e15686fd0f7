// Sample planes with borders for the chroma reconstruction tests: structured
// random content, copies placed against guard pages, and the calls and
// returned CellBlocks of the block kernels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "reconstruction/CellBlock.h"
#include "reconstruction/PlanePosition.h"
#include "tests/colour/ScalarKnee.h"
#include "tests/support/GuardedBuffer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::test {

// The row and the column of a packed plane position (the kernels never unpack
// one; the tests restate their reads from them).
constexpr int32_t positionRow(reconstruction::PlanePosition pos) { return int32_t(uint32_t(pos >> 32)); }
constexpr int32_t positionColumn(reconstruction::PlanePosition pos) { return int32_t(uint32_t(pos)); }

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

// Rows firstRow … lastRow of a plane copied into memory where the chosen rows
// each meet their own guard page: directly after column `column`
// (AgainstEnd) or directly before it (AgainstStart). Rows lie pitchPages
// pages apart (an even number), rows outside the range are inaccessible, and
// base() addresses the copy by the original plane's coordinates, so a kernel
// that reads a guarded row beyond `column`, or any row outside the range,
// faults. columns: the columns to copy of every row (those on a guard page
// are left out).
template <class T>
class RowGuardedPlane {
public:
    RowGuardedPlane(const Plane<T>& plane, int32_t firstRow, int32_t lastRow, int32_t firstColumn,
                    int32_t lastColumn, const std::vector<int32_t>& guardedRows, int32_t column,
                    GuardedBuffer::Placement placement, int32_t pitchPages = 2)
        : page_(size_t(sysconf(_SC_PAGESIZE))), pitchBytes_(page_ * size_t(pitchPages)) {
        const size_t rows = size_t(lastRow - firstRow + 1);
        size_ = pitchBytes_ * (rows + 2);
        void* m = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::bad_alloc();
        mapping_ = static_cast<uint8_t*>(m);
        uint8_t* const firstRegion = mapping_ + pitchBytes_;
        if (mprotect(firstRegion, pitchBytes_ * rows, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
        // Sample `column` of every row lies just before (AgainstEnd) or at
        // (AgainstStart) the middle of the row's region, a page boundary.
        const bool end = placement == GuardedBuffer::Placement::AgainstEnd;
        const size_t anchor = pitchBytes_ / 2 - (end ? sizeof(T) : 0);
        uint8_t* const columnOfFirstRow = firstRegion + anchor;
        base_ = reinterpret_cast<T*>(columnOfFirstRow) - (ptrdiff_t(firstRow) * stride() + column);
        for (int32_t r = firstRow; r <= lastRow; ++r) {
            const bool guarded = std::find(guardedRows.begin(), guardedRows.end(), r) != guardedRows.end();
            for (int32_t c = firstColumn; c <= lastColumn; ++c)
                if (!guarded || (end ? c <= column : c >= column)) at(r, c) = plane.at(r, c);
            if (!guarded) continue;
            uint8_t* const middle = firstRegion + size_t(r - firstRow) * pitchBytes_ + pitchBytes_ / 2;
            if (mprotect(end ? middle : middle - page_, page_, PROT_NONE) != 0) throw std::bad_alloc();
        }
    }
    ~RowGuardedPlane() { munmap(mapping_, size_); }
    RowGuardedPlane(const RowGuardedPlane&) = delete;
    RowGuardedPlane& operator=(const RowGuardedPlane&) = delete;

    const T* base() const { return base_; }
    int32_t stride() const { return int32_t(pitchBytes_ / sizeof(T)); }

private:
    T& at(int32_t row, int32_t column) { return base_[ptrdiff_t(row) * stride() + column]; }

    size_t page_, pitchBytes_, size_ = 0;
    uint8_t* mapping_ = nullptr;
    T* base_ = nullptr;
};

// One plane's guard configurations for a block call: for each side, the
// groups of rows that share the column at which their stated extent ends
// (right side) or begins (left side).
struct RowExtent {
    int32_t row, firstColumn, lastColumn;
};

// The rows and columns that a set of row extents spans.
struct ExtentBounds {
    int32_t firstRow, lastRow, firstColumn, lastColumn;
};

inline ExtentBounds boundsOf(const std::vector<RowExtent>& extents) {
    ExtentBounds b{extents.front().row, extents.front().row, extents.front().firstColumn, extents.front().lastColumn};
    for (const RowExtent& e : extents) {
        b.firstRow = std::min(b.firstRow, e.row), b.lastRow = std::max(b.lastRow, e.row);
        b.firstColumn = std::min(b.firstColumn, e.firstColumn), b.lastColumn = std::max(b.lastColumn, e.lastColumn);
    }
    return b;
}

// A copy of the extents' rows and columns, without guards, at the pitch of
// the guarded copies of the same pitchPages.
template <class T>
RowGuardedPlane<T> unguardedCopy(const Plane<T>& plane, const std::vector<RowExtent>& extents,
                                 int32_t pitchPages = 2) {
    const ExtentBounds b = boundsOf(extents);
    return RowGuardedPlane<T>(plane, b.firstRow, b.lastRow, b.firstColumn, b.lastColumn, {}, b.firstColumn,
                              GuardedBuffer::Placement::AgainstEnd, pitchPages);
}

template <class T, class Check>
void forEachRowGuard(const Plane<T>& plane, const std::vector<RowExtent>& extents, int32_t pitchPages, Check check) {
    const ExtentBounds b = boundsOf(extents);
    for (auto placement : {GuardedBuffer::Placement::AgainstEnd, GuardedBuffer::Placement::AgainstStart}) {
        const bool end = placement == GuardedBuffer::Placement::AgainstEnd;
        std::vector<int32_t> columns;
        for (const RowExtent& e : extents) columns.push_back(end ? e.lastColumn : e.firstColumn);
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        for (int32_t column : columns) {
            std::vector<int32_t> rows;
            for (const RowExtent& e : extents)
                if ((end ? e.lastColumn : e.firstColumn) == column) rows.push_back(e.row);
            const RowGuardedPlane<T> guarded(plane, b.firstRow, b.lastRow, b.firstColumn, b.lastColumn, rows, column,
                                             placement, pitchPages);
            check(guarded);
        }
    }
}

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

// Checks that a block call reads nothing outside its stated extents, plane by
// plane: the plane under test is replaced by copies in which every row of its
// extent meets a guard page right after (or right before) the columns that
// the extent gives it and the rows outside the extent are inaccessible; the
// other C plane gets an unguarded copy at the same pitch (C1 and C2 share
// theirs). Every run must give the block of the call on the original planes.
template <class Run>
void expectReadsWithinExtents(const BlockPlanes& planes, const BlockCall& call, const std::vector<RowExtent>& y,
                              const std::vector<RowExtent>& c1, const std::vector<RowExtent>& c2, Run run) {
    const BlockLanes want = lanesOf(run(call));
    forEachRowGuard(planes.y, y, 2, [&](const RowGuardedPlane<uint16_t>& guarded) {
        BlockCall k = call;
        k.y = guarded.base(), k.strideY = guarded.stride();
        expectSameBlock(lanesOf(run(k)), want, "Y guarded");
    });
    const RowGuardedPlane<int16_t> c1Copy = unguardedCopy(planes.c1, c1), c2Copy = unguardedCopy(planes.c2, c2);
    forEachRowGuard(planes.c1, c1, 2, [&](const RowGuardedPlane<int16_t>& guarded) {
        BlockCall k = call;
        k.c1 = guarded.base(), k.c2 = c2Copy.base(), k.strideC = guarded.stride();
        expectSameBlock(lanesOf(run(k)), want, "C1 guarded");
    });
    forEachRowGuard(planes.c2, c2, 2, [&](const RowGuardedPlane<int16_t>& guarded) {
        BlockCall k = call;
        k.c1 = c1Copy.base(), k.c2 = guarded.base(), k.strideC = guarded.stride();
        expectSameBlock(lanesOf(run(k)), want, "C2 guarded");
    });
}

// A knee curve with moderate coefficients around a 12-bit threshold.
inline KneeCurve randomCurve(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    return {1.0f + 0.5f * u(rng),       40.0f * u(rng), 3.0e-5f * u(rng), 1.0f + 0.3f * u(rng), 60.0f * u(rng),
            2000.0f + 1500.0f * u(rng), 30.0f * u(rng)};
}

}  // namespace vantorix::test
