#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "reconstruction/DesqueezeResampler.h"
#include "tests/colour/ScalarKnee.h"
#include "tests/reconstruction/DesqueezeReference.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::reconstruction {
namespace {

using test::GuardedBuffer;

using namespace reference;

constexpr int kModes[] = {1, 2, 3, 4, 5, 6};

// The tabulated taps are the normalised Lanczos-2 weights rounded to 5 decimals
// (6 for 8:5), the 9:5 filter one input row later; recompute them in double.
TEST(DesqueezeWeights, TabulatedTapsAreTheRoundedLanczosWeights) {
    const auto sinc = [](double t) { return t == 0 ? 1.0 : std::sin(M_PI * t) / (M_PI * t); };
    for (int mode : kModes) {
        const ModeFilter& f = filterOf(mode);
        const double tolerance = (mode == 3 ? 0.5e-6 : 0.5e-5) + 1e-9;
        ASSERT_EQ(int(f.rows.size()), f.num);
        for (int i = 0; i < f.num; ++i) {
            const double centre = (i + 0.5) * f.den / f.num - 0.5 + (mode == 5 ? 1.0 : 0.0);
            std::vector<Tap> computed;
            double sum = 0;
            for (int k = -5; k <= 15; ++k) {
                const double t = (k - centre) * f.num / f.den;
                if (std::fabs(t) >= 2 - 1e-12 || std::fabs(std::fabs(t) - 1) < 1e-12) continue;
                computed.push_back({k, sinc(t) * sinc(t / 2)});
                sum += computed.back().weight;
            }
            ASSERT_EQ(computed.size(), f.rows[i].size()) << "mode " << mode << " row " << i;
            for (size_t n = 0; n < computed.size(); ++n) {
                EXPECT_EQ(computed[n].offset, f.rows[i][n].offset) << "mode " << mode << " row " << i;
                EXPECT_NEAR(computed[n].weight / sum, f.rows[i][n].weight, tolerance)
                    << "mode " << mode << " row " << i << " offset " << computed[n].offset;
                EXPECT_GE(f.rows[i][n].offset, f.firstOffset);
                EXPECT_LE(f.rows[i][n].offset, f.lastOffset);
            }
        }
    }
}


// ---------------------------------------------------------------------------
// Planes: `rows` rows of `stride` samples, with the guard page directly after
// the last row's 16 samples or directly before row 0.

template <class Sample>
class TestPlane {
public:
    TestPlane(int rows, int stride, GuardedBuffer::Placement placement = GuardedBuffer::Placement::AgainstEnd)
        : rows_(rows), stride_(stride), buffer_((size_t(rows - 1) * stride + 16) * sizeof(Sample), placement) {}
    Sample* data() { return buffer_.as<Sample>(); }
    Sample& at(int r, int c) { return data()[ptrdiff_t(r) * stride_ + c]; }
    int rows() const { return rows_; }
    int stride() const { return stride_; }

private:
    int rows_, stride_;
    GuardedBuffer buffer_;
};

enum class Pattern { Random, Random12Bit, Flat, Ramp, Step, Alternating, Extremes };
constexpr Pattern kPatterns[] = {Pattern::Random, Pattern::Random12Bit, Pattern::Flat,   Pattern::Ramp,
                                 Pattern::Step,   Pattern::Alternating, Pattern::Extremes};

template <class Sample>
void fillPlane(TestPlane<Sample>& plane, Pattern pattern, uint32_t seed) {
    constexpr int lo = SampleRange<Sample>::kMin, hi = SampleRange<Sample>::kMax;
    const int lo12 = std::is_same_v<Sample, uint16_t> ? 0 : -2048;
    std::mt19937 rng(seed);
    const int stepRow = int(rng() % unsigned(plane.rows()));
    const int flatValue = lo + int(rng() % unsigned(hi - lo + 1));
    for (int r = 0; r < plane.rows(); ++r) {
        const int columns = r == plane.rows() - 1 ? 16 : plane.stride();
        for (int c = 0; c < columns; ++c) {
            int v = 0;
            switch (pattern) {
                case Pattern::Random: v = lo + int(rng() % unsigned(hi - lo + 1)); break;
                case Pattern::Random12Bit: v = lo12 + int(rng() % 4096u); break;
                case Pattern::Flat: v = flatValue; break;
                case Pattern::Ramp: v = std::clamp(lo12 + 97 * r + 13 * c, lo, hi); break;
                case Pattern::Step: v = r < stepRow ? lo : hi; break;
                case Pattern::Alternating: v = ((r + c) & 1) ? hi : lo; break;
                case Pattern::Extremes: v = (rng() & 1) ? hi : lo; break;
            }
            plane.at(r, c) = Sample(v);
        }
    }
}

ResampledRows sentinelRows() {
    ResampledRows rows;
    for (auto& line : rows.samples)
        for (auto& s : line) s = 0xa5a5;
    return rows;
}

// A ResampledRows buffer as the image of a padded output: its five rows of 16
// samples, 32 bytes apart as in the struct, with sentinel rows above and
// below, the last against a guard page. Every sample starts as 0xa5a5, as in
// sentinelRows(), and same() reports the first differing row and sample.
class PaddedRows {
public:
    PaddedRows() : out_(ResampledRows::kRows, sizeof(ResampledRows) / ResampledRows::kRows, 0xa5, 0, 2) {
        // The padded area ends on a page boundary and is a multiple of 32
        // bytes, so the image is as aligned as the struct.
        if (reinterpret_cast<uintptr_t>(out_.data()) % alignof(ResampledRows) != 0) throw std::logic_error("align");
    }
    ResampledRows* get() { return reinterpret_cast<ResampledRows*>(out_.data()); }
    const ResampledRows& rows() const { return *reinterpret_cast<const ResampledRows*>(out_.data()); }

    testing::AssertionResult same(const ResampledRows& want) const {
        return test::samePaddedOutput(out_, &want, 0, sizeof(uint16_t));
    }
    testing::AssertionResult same(const PaddedRows& other) const {
        return test::samePaddedOutput(out_, other.out_, sizeof(uint16_t));
    }

private:
    test::PaddedOutput out_;
};

// ---------------------------------------------------------------------------
// Members under test

template <class Sample>
struct Member {
    const char* name;
    void (*fn)(ResampledRows*, const Sample*, int32_t, int32_t, int32_t, int32_t, DesqueezeMode,
               const colour::KneeCurveParams*);
    bool curve;
};

const Member<uint16_t> kU16Members[] = {{"resampleRowsU16", resampleRowsU16, false},
                                        {"resampleRowsU16Curve", resampleRowsU16Curve, true}};
const Member<int16_t> kS16Members[] = {{"resampleRowsS16", resampleRowsS16, false},
                                       {"resampleRowsS16Curve", resampleRowsS16Curve, true}};

// A curve whose two forms both differ from the identity and stay finite over
// the 16-bit range.
const KneeCurve kTestCurve{0.93f, 11.0f, -3.0e-6f, 1.07f, -25.0f, 3000.0f, 9.0f};

// Runs one call and checks the whole buffer against the scalar evaluation
// (exact), every finite output row within 1 of the double-precision sum of
// the tabulated weights (before saturation), and rows num … 4 untouched.
template <class Sample>
void checkCall(const Member<Sample>& member, TestPlane<Sample>& plane, int row, int minRow, int maxRow, int mode,
               const KneeCurve& curve, const char* what) {
    const colour::KneeCurveParams params = colour::makeKneeCurveParams(curve);
    PaddedRows out;
    member.fn(out.get(), plane.data(), plane.stride(), row, minRow, maxRow, DesqueezeMode(mode),
              member.curve ? &params : nullptr);
    const Expected e = resample(sentinelRows(), plane.data(), plane.stride(), row, minRow, maxRow, mode,
                                         member.curve ? &curve : nullptr);
    ASSERT_TRUE(out.same(e.rows))
        << member.name << " mode " << mode << " row " << row << " [" << minRow << ", " << maxRow << "] " << what;
    for (int i = 0; i < filterOf(mode).num; ++i) {
        for (int j = 0; j < 16; ++j) {
            if (!e.finite[i][j]) continue;
            const double clamped =
                std::clamp(e.exact[i][j], double(SampleRange<Sample>::kMin), double(SampleRange<Sample>::kMax));
            const int got = reinterpret_cast<const Sample*>(out.rows().samples[i])[j];
            ASSERT_LE(std::fabs(got - clamped), 1.0) << member.name << " mode " << mode << " out row " << i;
        }
    }
}

template <class Sample, size_t N>
void sweepMembers(const Member<Sample> (&members)[N]) {
    for (const Member<Sample>& member : members) {
        for (int mode : kModes) {
            const ModeFilter& f = filterOf(mode);
            for (Pattern pattern : kPatterns) {
                // Plane rows 0 … 29, stride 24 (columns 16 … 23 are never read
                // but hold data); rows before minRow hold data that would
                // change the result if they were read.
                TestPlane<Sample> plane(30, 24);
                for (uint32_t seed = 0; seed < 3; ++seed) {
                    fillPlane(plane, pattern, seed * 31 + uint32_t(mode) + 100 * uint32_t(pattern));
                    const int minRow = 4, maxRow = 29;
                    for (int row = minRow; row <= maxRow; row += 1) {
                        if (row > minRow + 3 && row < maxRow - f.lastOffset && row % f.den) continue;
                        checkCall(member, plane, row, minRow, maxRow, mode, kTestCurve, "sweep");
                    }
                }
            }
        }
    }
}

TEST(DesqueezeResampler, U16MembersMatchScalarEvaluation) { sweepMembers(kU16Members); }
TEST(DesqueezeResampler, S16MembersMatchScalarEvaluation) { sweepMembers(kS16Members); }

// Rows above row 0 and below the last row sit on guard pages: the clamping
// must keep every read inside [minRow, maxRow] and inside 16 columns.
template <class Sample, size_t N>
void clampAgainstGuards(const Member<Sample> (&members)[N]) {
    for (const Member<Sample>& member : members) {
        for (int mode : kModes) {
            for (auto placement : {GuardedBuffer::Placement::AgainstEnd, GuardedBuffer::Placement::AgainstStart}) {
                for (int height : {1, 2, 13}) {
                    TestPlane<Sample> plane(height, 16, placement);
                    fillPlane(plane, Pattern::Random, uint32_t(height * 7 + mode));
                    for (int row = 0; row < height; ++row)
                        checkCall(member, plane, row, 0, height - 1, mode, kTestCurve, "guarded");
                }
            }
        }
    }
}

TEST(DesqueezeResampler, RowClampingStaysInsideTheRowRange) {
    clampAgainstGuards(kU16Members);
    clampAgainstGuards(kS16Members);
}

// The edge cases named for the clamping, against hand-written sums.
TEST(DesqueezeResampler, EdgeRowsRepeat) {
    // 2:1 at row = minRow: offsets −3 … −1 read row minRow, so row minRow
    // enters output row 0 through offsets −3 … 0.
    TestPlane<int16_t> plane(12, 16);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 16; ++c) plane.at(r, c) = int16_t(r == 2 ? 1000 : (r < 2 ? -30000 : 0));
    ResampledRows out = sentinelRows();
    resampleRowsS16(&out, plane.data(), 16, 2, 2, 11, DesqueezeMode::Factor200, nullptr);
    float s = -0.00886f * 1000.0f;
    s = s + -0.04194f * 1000.0f;
    s = s + 0.1165f * 1000.0f;
    s = s + 0.4343f * 1000.0f;
    EXPECT_EQ(out.signedRow(0)[0], int16_t(std::nearbyint(s)));  // 499.7 → 500
    EXPECT_EQ(out.signedRow(0)[15], 500);

    // 9:5 output row 4 of the last group reads up to row + 12, all clamped to
    // maxRow: with only maxRow non-zero, row 4 sees it through offsets
    // maxRow − row … +12.
    TestPlane<uint16_t> yPlane(20, 16);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 16; ++c) yPlane.at(r, c) = uint16_t(r == 19 ? 10000 : 0);
    out = sentinelRows();
    resampleRowsU16(&out, yPlane.data(), 16, 9, 0, 19, DesqueezeMode::Factor180, nullptr);
    // Offsets 10, 11, 12 read row 19, 21 and 22 clamped to 19: 0.11127 − 0.04701 − 0.00185.
    float y = 0.11127f * 10000.0f;
    y = y + -0.04701f * 10000.0f;
    y = y + -0.00185f * 10000.0f;
    EXPECT_EQ(out.unsignedRow(4)[3], uint16_t(std::nearbyint(y)));  // 624.1 → 624
    EXPECT_EQ(out.unsignedRow(2)[3], 0);                             // reads up to row 17
}

// Flat inputs come back unchanged for every S16 value, and for every U16
// value up to 32767; a flat 65535 gives 65534 in the rows whose weights sum
// to 0.99999 and 65535 (saturated) in 5:3 row 1.
TEST(DesqueezeResampler, FlatPlanesStayFlat) {
    for (int mode : kModes) {
        const int num = filterOf(mode).num;
        TestPlane<int16_t> c(14, 16);
        TestPlane<uint16_t> y(14, 16);
        for (int base = -32768; base <= 32767; base += 16) {
            for (int r = 0; r < 14; ++r)
                for (int j = 0; j < 16; ++j) {
                    c.at(r, j) = int16_t(base + j);
                    y.at(r, j) = uint16_t(base + 32768 + j);
                }
            ResampledRows outC = sentinelRows();
            PaddedRows outY;
            resampleRowsS16(&outC, c.data(), 16, 3, 0, 13, DesqueezeMode(mode), nullptr);
            resampleRowsU16(outY.get(), y.data(), 16, 3, 0, 13, DesqueezeMode(mode), nullptr);
            const Expected e = resample(sentinelRows(), y.data(), 16, 3, 0, 13, mode, nullptr);
            ASSERT_TRUE(outY.same(e.rows)) << "mode " << mode << " base " << base;
            for (int i = 0; i < num; ++i)
                for (int j = 0; j < 16; ++j) {
                    ASSERT_EQ(outC.signedRow(i)[j], base + j) << "mode " << mode << " row " << i;
                    const int v = base + 32768 + j;
                    if (v <= 32767) {
                        ASSERT_EQ(outY.rows().unsignedRow(i)[j], v) << "mode " << mode << " row " << i;
                    }
                }
        }
    }
    TestPlane<uint16_t> white(14, 16);
    for (int r = 0; r < 14; ++r)
        for (int j = 0; j < 16; ++j) white.at(r, j) = 65535;
    const struct {
        int mode;
        int expected[5];
    } cases[] = {{1, {65535, 65535, 65535}}, {2, {65535, 65535}}, {3, {65535, 65535, 65535, 65535, 65535}},
                 {4, {65534, 65535, 65534}}, {5, {65535, 65535, 65534, 65535, 65535}}, {6, {65535}}};
    for (const auto& k : cases) {
        ResampledRows out = sentinelRows();
        resampleRowsU16(&out, white.data(), 16, 2, 0, 13, DesqueezeMode(k.mode), nullptr);
        for (int i = 0; i < filterOf(k.mode).num; ++i)
            for (int j = 0; j < 16; ++j) EXPECT_EQ(out.unsignedRow(i)[j], k.expected[i]) << "mode " << k.mode << " row " << i;
    }
}

// Steps between the range ends overshoot on both sides: U16 results below 0
// store 0 (a Y edge from 0 to 65535 undershoots on the dark side), S16
// results store −32768 or 32767. Each case must actually saturate somewhere.
template <class Sample>
void stepsSaturate(void (*fn)(ResampledRows*, const Sample*, int32_t, int32_t, int32_t, int32_t, DesqueezeMode,
                              const colour::KneeCurveParams*)) {
    constexpr int lo = SampleRange<Sample>::kMin, hi = SampleRange<Sample>::kMax;
    for (int mode : kModes) {
        int below = 0, above = 0;
        for (int edge = 0; edge <= 16; ++edge) {
            for (bool rising : {true, false}) {
                TestPlane<Sample> plane(20, 16);
                for (int r = 0; r < 20; ++r)
                    for (int j = 0; j < 16; ++j) plane.at(r, j) = Sample((r < edge) == rising ? lo : hi);
                PaddedRows out;
                fn(out.get(), plane.data(), 16, 3, 0, 19, DesqueezeMode(mode), nullptr);
                const Expected e = resample(sentinelRows(), plane.data(), 16, 3, 0, 19, mode, nullptr);
                ASSERT_TRUE(out.same(e.rows)) << "mode " << mode << " edge " << edge;
                for (int i = 0; i < filterOf(mode).num; ++i) {
                    const int got = reinterpret_cast<const Sample*>(out.rows().samples[i])[0];
                    if (e.exact[i][0] < lo - 0.5) {
                        EXPECT_EQ(got, lo);
                        ++below;
                    }
                    if (e.exact[i][0] > hi + 0.5) {
                        EXPECT_EQ(got, hi);
                        ++above;
                    }
                }
            }
        }
        EXPECT_GT(below, 0) << "mode " << mode;
        if (std::is_same_v<Sample, int16_t>) {
            EXPECT_GT(above, 0) << "mode " << mode;
        }
    }
}

TEST(DesqueezeResampler, StepsSaturateToTheSampleRange) {
    stepsSaturate<uint16_t>(resampleRowsU16);
    stepsSaturate<int16_t>(resampleRowsS16);
}

// With identity curves the Curve members equal the plain members bit for bit.
TEST(DesqueezeResampler, IdentityCurvesEqualPlainMembers) {
    const KneeCurve lumaIdentity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2048.0f, 5.0f};
    const KneeCurve chromaIdentity{3.0f, 3.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f};
    const colour::KneeCurveParams lp = colour::makeKneeCurveParams(lumaIdentity), cp = colour::makeKneeCurveParams(chromaIdentity);
    for (int mode : kModes) {
        for (Pattern pattern : kPatterns) {
            TestPlane<uint16_t> y(24, 16);
            TestPlane<int16_t> c(24, 16);
            fillPlane(y, pattern, uint32_t(mode));
            fillPlane(c, pattern, uint32_t(mode) + 50);
            for (int row : {0, 1, 5, 12, 22, 23}) {
                PaddedRows plainY, curvedY, plainC, curvedC;
                resampleRowsU16(plainY.get(), y.data(), 16, row, 0, 23, DesqueezeMode(mode), nullptr);
                resampleRowsU16Curve(curvedY.get(), y.data(), 16, row, 0, 23, DesqueezeMode(mode), &lp);
                ASSERT_TRUE(curvedY.same(plainY)) << "U16 mode " << mode;
                resampleRowsS16(plainC.get(), c.data(), 16, row, 0, 23, DesqueezeMode(mode), nullptr);
                resampleRowsS16Curve(curvedC.get(), c.data(), 16, row, 0, 23, DesqueezeMode(mode), &cp);
                ASSERT_TRUE(curvedC.same(plainC)) << "S16 mode " << mode;
            }
        }
    }
}

// Extreme curve coefficients drive the sums to ±∞ and NaN: +∞ stores the
// maximum, −∞ and NaN the minimum, never a wrapped value.
TEST(DesqueezeResampler, CurveMembersSaturateNonFiniteSums) {
    const float inf = std::numeric_limits<float>::infinity();
    const KneeCurve curves[] = {
        {1.0e38f, 1.0e38f, 1.0e38f, 1.0e38f, 1.0e38f, -inf, 0.0f},     // everything +∞
        {-1.0e38f, -1.0e38f, -1.0e38f, -1.0e38f, -1.0e38f, inf, 0.0f},  // everything −∞
        {inf, -inf, inf, -inf, 0.0f, 100.0f, 0.0f},                     // ∞ − ∞: NaN
        {3.0e5f, 0.0f, 1.0f, 1.0e4f, 0.0f, 2.0e4f, 0.0f},               // finite, past 2^31
    };
    for (const KneeCurve& curve : curves) {
        for (int mode : kModes) {
            TestPlane<uint16_t> y(16, 16);
            TestPlane<int16_t> c(16, 16);
            fillPlane(y, Pattern::Random, uint32_t(mode));
            fillPlane(c, Pattern::Random, uint32_t(mode) + 9);
            for (int row : {0, 6, 15}) {
                checkCall(kU16Members[1], y, row, 0, 15, mode, curve, "extreme curve");
                checkCall(kS16Members[1], c, row, 0, 15, mode, curve, "extreme curve");
            }
        }
    }
    // Constant bent values far past the range: sums of ±5e29 or NaN, which a
    // plain float-to-int conversion would turn into the minimum whatever their sign.
    struct Case {
        KneeCurve curve;
        int16_t plane;  // value of every C sample
        int expectedY, expectedC;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{0.0f, 1.0e30f, 0.0f, 0.0f, 1.0e30f, 7.0e4f, 0.0f}, 7, 65535, 32767},
        {{0.0f, 1.0e30f, 0.0f, 0.0f, 1.0e30f, 7.0e4f, 0.0f}, -7, 65535, -32768},
        {{0.0f, -1.0e30f, 0.0f, 0.0f, -1.0e30f, 7.0e4f, 0.0f}, 7, 0, -32768},
        {{0.0f, nan, 0.0f, 0.0f, nan, 7.0e4f, 0.0f}, 7, 0, -32768},
    };
    for (const Case& k : cases) {
        const colour::KneeCurveParams p = colour::makeKneeCurveParams(k.curve);
        TestPlane<uint16_t> y(16, 16);
        TestPlane<int16_t> c(16, 16);
        fillPlane(y, Pattern::Random, 3);
        for (int r = 0; r < 16; ++r)
            for (int j = 0; j < 16; ++j) c.at(r, j) = k.plane;
        for (int mode : kModes) {
            ResampledRows outY = sentinelRows(), outC = sentinelRows();
            resampleRowsU16Curve(&outY, y.data(), 16, 4, 0, 15, DesqueezeMode(mode), &p);
            resampleRowsS16Curve(&outC, c.data(), 16, 4, 0, 15, DesqueezeMode(mode), &p);
            for (int i = 0; i < filterOf(mode).num; ++i)
                for (int j = 0; j < 16; ++j) {
                    ASSERT_EQ(outY.unsignedRow(i)[j], k.expectedY) << "mode " << mode;
                    ASSERT_EQ(outC.signedRow(i)[j], k.expectedC) << "mode " << mode;
                }
        }
    }
}

// Modes outside 1 … 6 return at once: no read (the plane pointer is null)
// and the buffer keeps every byte.
TEST(DesqueezeResampler, ModesOutsideTheTableWriteNothing) {
    const colour::KneeCurveParams p = colour::makeKneeCurveParams(kTestCurve);
    for (uint32_t mode : {0u, 7u, 8u, 255u, 0x80000000u, 0xffffffffu}) {
        const ResampledRows before = sentinelRows();
        for (const auto& m : kU16Members) {
            PaddedRows out;
            m.fn(out.get(), nullptr, 16, 0, 0, 100, DesqueezeMode(mode), &p);
            EXPECT_TRUE(out.same(before)) << m.name << " mode " << mode;
        }
        for (const auto& m : kS16Members) {
            PaddedRows out;
            m.fn(out.get(), nullptr, 16, 0, 0, 100, DesqueezeMode(mode), &p);
            EXPECT_TRUE(out.same(before)) << m.name << " mode " << mode;
        }
    }
}

// Several threads resample one shared plane into their own buffers.
TEST(DesqueezeResampler, ConcurrentCallsOnOnePlane) {
    TestPlane<uint16_t> plane(64, 16);
    fillPlane(plane, Pattern::Random, 77);
    const colour::KneeCurveParams p = colour::makeKneeCurveParams(kTestCurve);
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                for (int mode : kModes) {
                    const int row = (round * 5 + t * 3) % 64;
                    PaddedRows out;
                    resampleRowsU16Curve(out.get(), plane.data(), 16, row, 0, 63, DesqueezeMode(mode), &p);
                    const Expected e =
                        resample(sentinelRows(), plane.data(), 16, row, 0, 63, mode, &kTestCurve);
                    if (!out.same(e.rows)) ++failures[t];
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace vantorix::reconstruction
