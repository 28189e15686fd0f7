// The shifts (by a run-time count and by constant counts), the 16-to-8
// unsigned saturating pack, the in-half float shuffle and allZero against
// their lane definitions.
#include <gtest/gtest.h>

#include "tests/simd/VectorTestSupport.h"

namespace vantorix::test {
namespace {

// The count is unsigned, so 0xffffffff is a large count and not -1. Counts above 31 are treated as
// 31, which leaves 0 for a non-negative lane and -1 for a negative one.
int32_t shiftReference(int32_t x, uint32_t count) {
    const uint32_t c = count > 31u ? 31u : count;
    // Floor division by 2^c is the sign-filling shift, written without
    // relying on the implementation-defined >> of negative values.
    const int64_t divisor = int64_t(1) << c;
    // C++ division truncates towards zero, so an inexact negative quotient is one too high and is
    // lowered below: -5 shifted by 1 gives -2 with remainder -1, then -3. An exact one such as -4
    // stays at -2.
    int64_t q = int64_t(x) / divisor;
    if (int64_t(x) % divisor != 0 && x < 0) --q;
    return int32_t(q);
}

TEST(ShiftRightArith32, SignFillsAndSaturatesTheCount) {
    LaneRandom random(0x5eed01);
    // The counts from 32 upwards tell saturation from masking: a shift that used only the low five
    // bits would treat 33 as 1, and one that used only the low byte would treat 256 as 0.
    const uint32_t counts[] = {0, 1, 2, 7, 15, 16, 30, 31, 32, 33, 40, 63, 64, 255, 256, 0x7fffffffu, 0xffffffffu};
    for (uint32_t count : counts) {
        for (int round = 0; round < 200; ++round) {
            const Lanes a = random.lanes<int32_t>();
            Lanes want;
            for (int i = 0; i < 8; ++i) want.set<int32_t>(i, shiftReference(a.get<int32_t>(i), count));
            const Lanes got256 = lanesOf(simd::shiftRightArith32(int256(a), count));
            const Lanes got128 = lanesOf(simd::shiftRightArith32(int128(a), count));
            ASSERT_EQ(got256, want) << "count " << count << " a " << describe<int32_t>(a);
            ASSERT_TRUE(got128.lowHalfEquals(want)) << "count " << count << " a " << describe<int32_t>(a, 4);
        }
    }
}

// The inputs are signed, so negative lanes must become 0 and not 255: -1 gives 0, 255 stays and
// 256 gives 255.
TEST(PackUSat16To8, SaturatesSignedLanesToBytesInOrder) {
    LaneRandom random(0x5eed02);
    for (int round = 0; round < 2000; ++round) {
        const Lanes a = random.lanes<int16_t>();
        const Lanes b = random.lanes<int16_t>();
        Lanes want;
        for (int i = 0; i < 16; ++i) {
            // Result bytes 0 to 7 come from a and 8 to 15 from b. Swapped operands would put every
            // byte in the wrong half.
            const int x = i < 8 ? a.get<int16_t>(i) : b.get<int16_t>(i - 8);
            want.set<uint8_t>(i, uint8_t(x < 0 ? 0 : x > 255 ? 255 : x));
        }
        ASSERT_TRUE(lanesOf(simd::packUSat16To8(int128(a), int128(b))).lowHalfEquals(want))
            << describe<int16_t>(a, 8) << " " << describe<int16_t>(b, 8);
    }
}

// Result lanes 0 and 1 of each half come from a, lanes 2 and 3 from b, with the same four indices
// used in both halves. For <3, 2, 1, 0> the expected order is a3, a2, b1, b0, a7, a6, b5, b4. The
// indices are template parameters because shuffleInHalves takes them as constants.
template <int I0, int I1, int I2, int I3>
void checkShuffle(const Lanes& a, const Lanes& b) {
    const int index[4] = {I0, I1, I2, I3};
    Lanes want;
    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 4; ++k)
            want.set<uint32_t>(4 * h + k, (k < 2 ? a : b).get<uint32_t>(4 * h + index[k]));
    const Lanes got = lanesOf(simd::shuffleInHalves<I0, I1, I2, I3>(float8(a), float8(b)));
    EXPECT_EQ(got, want) << I0 << I1 << I2 << I3 << ": got " << describe<uint32_t>(got) << " want "
                         << describe<uint32_t>(want);
}

TEST(ShuffleInHalves, PicksTwoLanesOfEachOperandInsideEachHalf) {
    LaneRandom random(0x5eed03);
    for (int round = 0; round < 50; ++round) {
        // Bit patterns (NaNs and signed zeros included) travel unchanged.
        const Lanes a = random.lanes<float>();
        const Lanes b = random.lanes<float>();
        checkShuffle<0, 1, 2, 3>(a, b);
        checkShuffle<3, 2, 1, 0>(a, b);
        checkShuffle<0, 0, 2, 2>(a, b);
        checkShuffle<3, 3, 1, 1>(a, b);
        checkShuffle<0, 2, 0, 1>(a, b);
        checkShuffle<2, 2, 3, 3>(a, b);
    }
}

// The constant-count shifts on 16- and 32-bit lanes against integer
// arithmetic: left shifts keep the low bits of x · 2^N, logical right shifts
// divide the unsigned lane, arithmetic ones floor-divide the signed lane.
template <int N>
void checkConstantShifts(const Lanes& a) {
    // Only the low 16 bytes of these are filled, as eight 16-bit or four 32-bit lanes, which is
    // all that lowHalfEquals looks at.
    Lanes left16, right16, arith16, left32, right32, arith32;
    for (int i = 0; i < 8; ++i) {
        const uint16_t u = a.get<uint16_t>(i);
        // The cast to uint32_t comes before the shift because a uint16_t would promote to signed
        // int, where a large N could overflow. N must stay below 32.
        left16.set<uint16_t>(i, uint16_t(uint32_t(u) << N));
        right16.set<uint16_t>(i, uint16_t(u >> N));
        arith16.set<int16_t>(i, int16_t(shiftReference(a.get<int16_t>(i), N)));
    }
    for (int i = 0; i < 4; ++i) {
        const uint32_t u = a.get<uint32_t>(i);
        left32.set<uint32_t>(i, uint32_t(uint64_t(u) << N));
        right32.set<uint32_t>(i, u >> N);
        arith32.set<int32_t>(i, shiftReference(a.get<int32_t>(i), N));
    }
    const Int128 v = int128(a);
    // The 16-bit forms are instantiated only for counts that leave part of a 16-bit lane, so the
    // calls with 16 and 31 test just the 32-bit shifts.
    if constexpr (N < 16) {
        EXPECT_TRUE(lanesOf(simd::shiftLeft16<N>(v)).lowHalfEquals(left16)) << "shiftLeft16 " << N;
        EXPECT_TRUE(lanesOf(simd::shiftRight16<N>(v)).lowHalfEquals(right16)) << "shiftRight16 " << N;
        EXPECT_TRUE(lanesOf(simd::shiftRightArith16<N>(v)).lowHalfEquals(arith16)) << "shiftRightArith16 " << N;
    }
    EXPECT_TRUE(lanesOf(simd::shiftLeft32<N>(v)).lowHalfEquals(left32)) << "shiftLeft32 " << N;
    EXPECT_TRUE(lanesOf(simd::shiftRight32<N>(v)).lowHalfEquals(right32)) << "shiftRight32 " << N;
    EXPECT_TRUE(lanesOf(simd::shiftRightArith32<N>(v)).lowHalfEquals(arith32)) << "shiftRightArith32 " << N;
}

TEST(ConstantShifts, MatchIntegerArithmeticAtEveryCount) {
    LaneRandom random(0x5eed03);
    for (int round = 0; round < 200; ++round) {
        Lanes a = random.lanes<int32_t>();
        if (round == 0) {
            // The first round replaces the random lanes with alternating -32768 and -1, so sign
            // filling is tested on the extremes at every count. On a little-endian target each
            // 32-bit lane then reads 0xffff8000.
            for (int i = 0; i < 8; ++i) a.set<int16_t>(i, int16_t(i % 2 ? -1 : -32768));
        }
        checkConstantShifts<0>(a);
        checkConstantShifts<1>(a);
        checkConstantShifts<4>(a);
        checkConstantShifts<8>(a);
        checkConstantShifts<15>(a);
        checkConstantShifts<16>(a);
        checkConstantShifts<31>(a);
    }
}

// Sets one bit at a time, so a test that looked at only some bytes or only at sign bits would
// fail. Bit 13, for example, is 0x20 in byte 1. The loop relies on a new Lanes starting out as
// zeros.
TEST(AllZero, IsTrueOnlyWithoutAnySetBit) {
    EXPECT_TRUE(simd::allZero(simd::zero()));
    for (int bit = 0; bit < 128; ++bit) {
        Lanes a;
        a.bytes[bit / 8] = uint8_t(1u << (bit % 8));
        EXPECT_FALSE(simd::allZero(int128(a))) << "bit " << bit;
    }
}

}  // namespace
}  // namespace vantorix::test
