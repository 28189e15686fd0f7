// The arithmetic right shift by a run-time count, the 16-to-8 unsigned
// saturating pack and the in-half float shuffle against their lane
// definitions.
#include <gtest/gtest.h>

#include "tests/simd/VectorTestSupport.h"

namespace vantorix::test {
namespace {

int32_t shiftReference(int32_t x, uint32_t count) {
    const uint32_t c = count > 31u ? 31u : count;
    // Floor division by 2^c is the sign-filling shift, written without
    // relying on the implementation-defined >> of negative values.
    const int64_t divisor = int64_t(1) << c;
    int64_t q = int64_t(x) / divisor;
    if (int64_t(x) % divisor != 0 && x < 0) --q;
    return int32_t(q);
}

TEST(ShiftRightArith32, SignFillsAndSaturatesTheCount) {
    LaneRandom random(0x5eed01);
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

TEST(PackUSat16To8, SaturatesSignedLanesToBytesInOrder) {
    LaneRandom random(0x5eed02);
    for (int round = 0; round < 2000; ++round) {
        const Lanes a = random.lanes<int16_t>();
        const Lanes b = random.lanes<int16_t>();
        Lanes want;
        for (int i = 0; i < 16; ++i) {
            const int x = i < 8 ? a.get<int16_t>(i) : b.get<int16_t>(i - 8);
            want.set<uint8_t>(i, uint8_t(x < 0 ? 0 : x > 255 ? 255 : x));
        }
        ASSERT_TRUE(lanesOf(simd::packUSat16To8(int128(a), int128(b))).lowHalfEquals(want))
            << describe<int16_t>(a, 8) << " " << describe<int16_t>(b, 8);
    }
}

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

}  // namespace
}  // namespace vantorix::test
