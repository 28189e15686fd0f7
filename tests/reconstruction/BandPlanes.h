// Planes, states and checks for the reconstruction band tests: input planes
// with border rows, padded output planes with sentinel rows around them, the
// rounded store of a float result, and the mask of the samples a band writes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "tests/reconstruction/ChromaPlanes.h"
#include "tests/support/PaddedOutput.h"
#include "vantorix/Vantorix.h"

namespace vantorix::test {

// Border rows kept readable above and below every input plane, and sentinel
// rows kept above and below every output plane.
inline constexpr int32_t kBorderRows = 4;

// A plane of `rows` rows of `pitch` samples with kBorderRows rows of border
// above and below; origin() addresses sample 0 of row 0.
template <class T>
struct BorderedPlane {
    BorderedPlane(int32_t rows, int32_t pitch) : plane(rows + 2 * kBorderRows, pitch) {}
    const T* origin() const { return plane.data() + ptrdiff_t(kBorderRows) * plane.stride; }
    T at(int32_t row, int32_t column) const { return origin()[ptrdiff_t(row) * plane.stride + column]; }
    Plane<T> plane;
};

// Y of width × rows and C1, C2 of chromaPitch × chromaRows, borders included.
struct BandInputs {
    BandInputs(int32_t width, int32_t rows, int32_t chromaPitch, int32_t chromaRows)
        : y(rows, width), c1(chromaRows, chromaPitch), c2(chromaRows, chromaPitch) {}
    void fill(Pattern luma, Pattern chroma, std::mt19937& rng) {
        fillLuma(y.plane, luma, rng);
        fillChroma(c1.plane, chroma, rng);
        fillChroma(c2.plane, chroma, rng);
    }
    BorderedPlane<uint16_t> y;
    BorderedPlane<int16_t> c1, c2;
};

// Inputs for a band of `rows` rows with the C planes at half the width and
// half the height of Y, filled with the given patterns.
inline BandInputs cellInputs(int32_t width, int32_t rows, Pattern luma, Pattern chroma, std::mt19937& rng) {
    BandInputs in(width, rows, width / 2, rows / 2 + 1);
    in.fill(luma, chroma, rng);
    return in;
}

// The three outputs, rows × width samples each, rows `width` samples apart as
// the band functions write them, with kBorderRows sentinel rows above and
// below; each plane ends against a guard page.
struct BandOutputs {
    BandOutputs(int32_t pitch, int32_t rowCount, uint8_t sentinel)
        : width(pitch),
          rows(rowCount),
          yPlane(size_t(rowCount), size_t(pitch) * 2, sentinel, 0, kBorderRows),
          c1Plane(size_t(rowCount), size_t(pitch) * 2, sentinel, 0, kBorderRows),
          c2Plane(size_t(rowCount), size_t(pitch) * 2, sentinel, 0, kBorderRows) {}
    uint16_t* yOrigin() { return yPlane.as<uint16_t>(); }
    int16_t* c1Origin() { return c1Plane.as<int16_t>(); }
    int16_t* c2Origin() { return c2Plane.as<int16_t>(); }
    uint16_t& y(int32_t row, int32_t column) { return yOrigin()[ptrdiff_t(row) * width + column]; }
    int16_t& c1(int32_t row, int32_t column) { return c1Origin()[ptrdiff_t(row) * width + column]; }
    int16_t& c2(int32_t row, int32_t column) { return c2Origin()[ptrdiff_t(row) * width + column]; }

    int32_t width;
    int32_t rows;
    PaddedOutput yPlane, c1Plane, c2Plane;
};

// The three planes equal sample for sample and every sentinel row intact;
// otherwise the plane and the first differing row and column.
inline ::testing::AssertionResult sameBandOutputs(const BandOutputs& got, const BandOutputs& want) {
    const struct {
        const char* name;
        const PaddedOutput& got;
        const PaddedOutput& want;
    } planes[] = {{"Y", got.yPlane, want.yPlane}, {"C1", got.c1Plane, want.c1Plane}, {"C2", got.c2Plane, want.c2Plane}};
    for (const auto& p : planes)
        if (auto same = samePaddedOutput(p.got, p.want, sizeof(int16_t)); !same)
            return ::testing::AssertionFailure() << p.name << ": " << same.message();
    return ::testing::AssertionSuccess();
}

// Calls a band function on the outputs and inputs as a host does.
inline void runBand(ReconstructionBand band, BandOutputs& out, const BandInputs& in, const ProcessingState& state,
                    int32_t firstRow, int32_t rowCount) {
    band(out.yOrigin(), out.c1Origin(), out.c2Origin(), in.y.origin(), in.c1.origin(), in.c2.origin(), &state,
         uint16_t(out.width), uint16_t(firstRow), uint16_t(rowCount));
}

// A zeroed state with the 2x2 cells of the kernels.
inline std::unique_ptr<ProcessingState> makeBandState() {
    auto state = std::make_unique<ProcessingState>();
    state->chromaStepX = 2;
    state->chromaStepY = 2;
    return state;
}

// A knee that bends: linear below 3000, quadratic above, chroma zero at 0.
inline KneeCurve bendingKnee() {
    KneeCurve k{};
    k.lowSlope = 0.8125f;
    k.lowOffset = 3.5f;
    k.highSquare = -0.0001f;
    k.highSlope = 1.5f;
    k.highOffset = -900.0f;
    k.threshold = 3000.0f;
    k.chromaZero = (k.threshold * k.highSlope + k.highOffset) + (k.threshold * k.threshold) * k.highSquare;
    return k;
}

// The band functions' store of one float result: rounded to nearest, ties to
// even, saturated to the sample type; values beyond the range (±∞ included)
// give the nearer end, NaN the minimum.
template <class T>
T roundSample(float v) {
    constexpr float lo = float(std::numeric_limits<T>::min());
    constexpr float hi = float(std::numeric_limits<T>::max());
    if (std::isnan(v) || v <= lo) return std::numeric_limits<T>::min();
    if (v >= hi) return std::numeric_limits<T>::max();
    return T(std::nearbyint(v));  // the default rounding mode: nearest, ties to even
}

// Which samples of the outputs a call writes: the call runs on outputs filled
// with two different sentinels, and a sample is written where both runs
// agree. The band functions never read their outputs. The sentinel rows
// around the planes must stay untouched in both runs.
struct WrittenMask {
    int32_t width;
    std::vector<bool> y, c1, c2;

    bool at(const std::vector<bool>& plane, int32_t row, int32_t column) const {
        return plane[size_t(row) * width + column];
    }
};

template <class Call>
WrittenMask writtenBy(int32_t width, int32_t rows, Call call) {
    BandOutputs a(width, rows, 0x5a), b(width, rows, 0xa5);
    call(a);
    call(b);
    const size_t samples = size_t(rows) * width;
    WrittenMask m{width, std::vector<bool>(samples), std::vector<bool>(samples), std::vector<bool>(samples)};
    for (size_t i = 0; i < samples; ++i) {
        m.y[i] = a.yOrigin()[i] == b.yOrigin()[i];
        m.c1[i] = a.c1Origin()[i] == b.c1Origin()[i];
        m.c2[i] = a.c2Origin()[i] == b.c2Origin()[i];
    }
    for (const BandOutputs* o : {&a, &b}) {
        EXPECT_TRUE(o->yPlane.paddingIntact()) << "Y";
        EXPECT_TRUE(o->c1Plane.paddingIntact()) << "C1";
        EXPECT_TRUE(o->c2Plane.paddingIntact()) << "C2";
    }
    return m;
}

// The samples one band call writes, on outputs of rows × the given pitch.
inline WrittenMask writtenByBand(ReconstructionBand band, int32_t width, int32_t rows, const BandInputs& in,
                                 const ProcessingState& state, int32_t firstRow, int32_t rowCount) {
    return writtenBy(width, rows, [&](BandOutputs& o) { runBand(band, o, in, state, firstRow, rowCount); });
}

// Expects the plane's mask to hold exactly the rows [rowFirst, rowLast] ×
// columns [columnFirst, columnLast] (an empty rectangle when rowFirst > rowLast).
inline void expectWrittenRect(const WrittenMask& m, const std::vector<bool>& plane, int32_t rowFirst, int32_t rowLast,
                              int32_t columnFirst, int32_t columnLast, const char* name) {
    const int32_t rows = int32_t(plane.size() / size_t(m.width));
    int mismatches = 0;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < m.width; ++c) {
            const bool expected = r >= rowFirst && r <= rowLast && c >= columnFirst && c <= columnLast;
            if (m.at(plane, r, c) != expected && ++mismatches <= 3)
                ADD_FAILURE() << name << " at row " << r << ", column " << c << ": "
                              << (expected ? "not written" : "written");
        }
    EXPECT_EQ(mismatches, 0) << name;
}

inline void expectNothingWritten(const WrittenMask& m) {
    expectWrittenRect(m, m.y, 0, -1, 0, -1, "Y");
    expectWrittenRect(m, m.c1, 0, -1, 0, -1, "C1");
    expectWrittenRect(m, m.c2, 0, -1, 0, -1, "C2");
}

}  // namespace vantorix::test
