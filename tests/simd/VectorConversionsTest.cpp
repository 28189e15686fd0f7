// Integer/float conversions and widening against scalar definitions:
// rounding of ties, NaN, infinities and out-of-range values, sign and zero
// extension, and the lane groups of the Int256 widenings.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/simd/VectorTestSupport.h"

namespace vantorix::test {
namespace {

constexpr int kRandomVectors = 4000;

// 2147483647 has no float of its own and would round up to 2^31, so the upper bound is 2^31
// itself, excluded. The largest float that passes is 2147483520, while -2^31 is exact and is
// included.
bool inInt32Range(float x) { return x >= -2147483648.0f && x < 2147483648.0f; }  // false for NaN

// To nearest, ties to even; −2147483648 for NaN, infinities and out of range.
int32_t roundToNearestEven(float x) {
    // The range test comes first because converting an out-of-range or NaN value to int32_t is
    // undefined behaviour in C++.
    if (!inInt32Range(x)) return INT32_MIN;
    double whole = std::floor(double(x));
    const double fraction = double(x) - whole;
    // Works from the floor, for negative values too: -2.5 has floor -3 and fraction 0.5, and -3 is
    // odd, so the result is -2; 2.5 has floor 2, which is even and stays. Rounding up cannot leave
    // the int32_t range, because floats that large are already whole numbers.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return int32_t(whole);
}

// Drops the fraction on either side of zero, so -1.7 gives -1 where a floor would give -2. NaN and
// out-of-range values give INT32_MIN, as in the rounding reference.
int32_t roundTowardsZero(float x) { return inInt32Range(x) ? int32_t(std::trunc(double(x))) : INT32_MIN; }

TEST(VectorConversions, ToIntRoundRoundsTiesToEven) {
    const struct {
        float x;
        int32_t expected;
    } cases[] = {{2.5f, 2},
                 {3.5f, 4},
                 {-2.5f, -2},
                 {-3.5f, -4},
                 {0.5f, 0},
                 {-0.5f, 0},
                 {1.5f, 2},
                 {2.4999998f, 2},
                 {1e10f, INT32_MIN},
                 {-1e10f, INT32_MIN},
                 {2147483648.0f, INT32_MIN},
                 {2147483520.0f, 2147483520},
                 {-2147483648.0f, INT32_MIN},
                 {std::numeric_limits<float>::infinity(), INT32_MIN},
                 {-std::numeric_limits<float>::infinity(), INT32_MIN},
                 {floatFromBits(0x7fc00000u), INT32_MIN},
                 {floatFromBits(0xffc00001u), INT32_MIN}};
    for (const auto& c : cases) {
        // The reference is first checked against the hand-written result, since the random loop
        // below has nothing else to rely on. ASSERT stops the test if it is wrong.
        ASSERT_EQ(roundToNearestEven(c.x), c.expected) << "reference of " << c.x;
        const Lanes got = lanesOf(simd::toIntRound(simd::broadcast<Float8>(c.x)));
        for (int i = 0; i < 8; ++i) EXPECT_EQ(got.get<int32_t>(i), c.expected) << c.x << " lane " << i;
    }
    LaneRandom random(21);
    for (int n = 0; n < kRandomVectors; ++n) {
        const Lanes a = random.lanes<float>();
        const Lanes got = lanesOf(simd::toIntRound(float8(a)));
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(got.get<int32_t>(i), roundToNearestEven(a.get<float>(i))) << a.get<float>(i);
    }
}

// Holds the Float8, Float4 and scalar forms to one reference, so they must agree on every input,
// including those that cannot be converted. INT32_MIN is ambiguous by design of the conversion:
// -2147483648.0f yields it as its true value, -2147483904.0f because it is out of range.
TEST(VectorConversions, ToIntTruncRoundsTowardsZero) {
    const struct {
        float x;
        int32_t expected;
    } cases[] = {{-1.7f, -1},        {1.7f, 1},           {-0.5f, 0},
                 {2.5f, 2},          {1e10f, INT32_MIN},  {2147483648.0f, INT32_MIN},
                 {-2147483648.0f, INT32_MIN}, {-2147483904.0f, INT32_MIN},
                 {std::numeric_limits<float>::infinity(), INT32_MIN}, {floatFromBits(0x7fc00000u), INT32_MIN}};
    for (const auto& c : cases) {
        ASSERT_EQ(roundTowardsZero(c.x), c.expected) << "reference of " << c.x;
        const Lanes got8 = lanesOf(simd::toIntTrunc(simd::broadcast<Float8>(c.x)));
        const Lanes got4 = lanesOf(simd::toIntTrunc(simd::broadcast<Float4>(c.x)));
        for (int i = 0; i < 8; ++i) EXPECT_EQ(got8.get<int32_t>(i), c.expected) << c.x << " lane " << i;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got4.get<int32_t>(i), c.expected) << c.x << " Float4 lane " << i;
        EXPECT_EQ(simd::truncateToInt32(c.x), c.expected) << c.x << " scalar";
    }
    LaneRandom random(22);
    for (int n = 0; n < kRandomVectors; ++n) {
        const Lanes a = random.lanes<float>();
        const Lanes got8 = lanesOf(simd::toIntTrunc(float8(a)));
        const Lanes got4 = lanesOf(simd::toIntTrunc(float4(a)));
        for (int i = 0; i < 8; ++i) {
            const int32_t want = roundTowardsZero(a.get<float>(i));
            ASSERT_EQ(got8.get<int32_t>(i), want) << a.get<float>(i);
            ASSERT_EQ(simd::truncateToInt32(a.get<float>(i)), want) << a.get<float>(i) << " scalar";
            // The Float4 operand is built from the same Lanes and has only the first four of them.
            if (i < 4) {
                ASSERT_EQ(got4.get<int32_t>(i), want) << a.get<float>(i);
            }
        }
    }
}

// A float holds 24 significant bits, so integers above 2^24 may need rounding. 16777217 lies
// midway between 16777216 and 16777218 and goes to the one with the even significand, 16777216;
// 16777219 likewise goes up to 16777220. INT32_MAX becomes 2^31.
TEST(VectorConversions, ToFloatRoundsToNearestEven) {
    const struct {
        int32_t x;
        float expected;
    } cases[] = {{16777216, 16777216.0f}, {16777217, 16777216.0f},   {16777219, 16777220.0f},
                 {-16777217, -16777216.0f}, {INT32_MAX, 2147483648.0f}, {INT32_MIN, -2147483648.0f},
                 {-5, -5.0f},             {0, 0.0f}};
    for (const auto& c : cases) {
        const Lanes got8 = lanesOf(simd::toFloat(simd::broadcast32(c.x)));
        // Every lane of the broadcast is equal, so the upper half serves as well as the lower to
        // make the Int128 operand.
        const Lanes got4 = lanesOf(simd::toFloat(simd::extractHalf(simd::broadcast32(c.x), 1)));
        // Comparing bits rather than values makes the sign of zero count: the integer 0 must
        // become +0.0f, and -0.0f would fail.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(got8.get<uint32_t>(i), floatBits(c.expected)) << c.x;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got4.get<uint32_t>(i), floatBits(c.expected)) << c.x;
    }
    LaneRandom random(23);
    for (int n = 0; n < kRandomVectors; ++n) {
        const Lanes a = random.lanes<int32_t>();
        const Lanes got8 = lanesOf(simd::toFloat(int256(a)));
        const Lanes got4 = lanesOf(simd::toFloat(int128(a)));
        for (int i = 0; i < 8; ++i) {
            const float want = float(a.get<int32_t>(i));  // the conversion rounds to nearest, ties to even
            ASSERT_EQ(got8.get<uint32_t>(i), floatBits(want)) << a.get<int32_t>(i);
            if (i < 4) {
                ASSERT_EQ(got4.get<uint32_t>(i), floatBits(want)) << a.get<int32_t>(i);
            }
        }
    }
}

// The result width decides how much of the source is used: widen8To16 and the Int128 form of
// widen16To32 read only the low 8 bytes, the forms with eight 32-bit results read all 16.
TEST(VectorConversions, WideningExtendsEachLaneInOrder) {
    LaneRandom random(24);
    for (int n = 0; n < kRandomVectors; ++n) {
        const Lanes bytes = random.lanes<int8_t>();
        const Lanes words = random.lanes<int16_t>();
        const Lanes w8 = lanesOf(simd::widen8To16(int128(bytes)));
        for (int i = 0; i < 8; ++i) ASSERT_EQ(w8.get<int16_t>(i), int16_t(bytes.get<int8_t>(i))) << "widen8To16 " << i;
        const Lanes w4 = lanesOf(simd::widen16To32<Int128>(int128(words)));
        for (int i = 0; i < 4; ++i) ASSERT_EQ(w4.get<int32_t>(i), int32_t(words.get<int16_t>(i))) << "widen16To32 " << i;
        const Lanes w16 = lanesOf(simd::widen16To32<Int256>(int128(words)));
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(w16.get<int32_t>(i), int32_t(words.get<int16_t>(i))) << "widen16To32<Int256> " << i;
        // The same words as for the signed widening are now read as uint16_t, so lanes with the
        // top bit set tell the two apart: 0xffff must give 65535 here and -1 there.
        const Lanes u16 = lanesOf(simd::widenU16To32(int128(words)));
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(u16.get<int32_t>(i), int32_t(words.get<uint16_t>(i))) << "widenU16To32 " << i;
    }
    // The extremes: sign extension of −32768 and zero extension of 0xffff.
    const Int128 edges = simd::setLanes16(-32768, 32767, -1, 0, 1, -32768, -1, 32767);
    const Lanes s = lanesOf(simd::widen16To32<Int256>(edges));
    const Lanes u = lanesOf(simd::widenU16To32(edges));
    const int32_t wantSigned[8] = {-32768, 32767, -1, 0, 1, -32768, -1, 32767};
    const int32_t wantUnsigned[8] = {32768, 32767, 65535, 0, 1, 32768, 65535, 32767};
    // -32768 and -1 each appear in both the first four and the last four lanes, so a wrong
    // extension in either half of the 256-bit result shows up.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(s.get<int32_t>(i), wantSigned[i]) << i;
        EXPECT_EQ(u.get<int32_t>(i), wantUnsigned[i]) << i;
    }
}

}  // namespace
}  // namespace vantorix::test
