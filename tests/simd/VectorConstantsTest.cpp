// The shared 8-lane constants after load: every lane of every constant, bit
// for bit, against patterns worked out independently of the compiler (the
// single-precision values nearest to 0.0001, 256/219, −16/219 and 0.9999).
#include <gtest/gtest.h>

#include "tests/simd/VectorTestSupport.h"

namespace vantorix::test {
namespace {

// The pointer is untyped so that float and integer vectors fit in one table; the lanes are read
// through it with memcpy, which needs no matching type. laneBits is the pattern expected in all
// eight lanes.
struct ConstantCase {
    const char* name;
    const void* global;
    uint32_t laneBits;
};

const ConstantCase kConstants[] = {
    {"VecZero", &simd::VecZero, 0x00000000u},
    {"VecOneInt", &simd::VecOneInt, 0x00000001u},
    {"VecGatherAll", &simd::VecGatherAll, 0xff000000u},
    {"VecMinusHalf", &simd::VecMinusHalf, 0xbf000000u},
    {"VecHalf", &simd::VecHalf, 0x3f000000u},
    {"VecOne", &simd::VecOne, 0x3f800000u},
    {"VecFour", &simd::VecFour, 0x40800000u},
    {"VecLutLastInterpIndex", &simd::VecLutLastInterpIndex, 0x46fffc00u},  // 32766
    {"VecLutLastIndex", &simd::VecLutLastIndex, 0x46fffe00u},              // 32767
    {"VecMax16", &simd::VecMax16, 0x477fff00u},                            // 65535
    {"VecSaturationEpsilon", &simd::VecSaturationEpsilon, 0x38d1b717u},    // 9.99999975e-05
    {"VecRangeExpandScale", &simd::VecRangeExpandScale, 0x3f95a025u},      // 1.16894972
    {"VecRangeExpandOffset", &simd::VecRangeExpandOffset, 0xbd95a025u},    // -0.0730593577
    {"VecLut3DInputMax", &simd::VecLut3DInputMax, 0x3f7ff972u},            // 0.999899983
    {"VecMax8", &simd::VecMax8, 0x437f0000u},                              // 255
    {"VecTwoTo31", &simd::VecTwoTo31, 0x4f000000u},                        // 2^31
};

TEST(VectorConstants, EveryLaneHoldsItsValueBitForBit) {
    // The loop below copies 32 bytes from each global, so a smaller constant would be read past
    // its end.
    static_assert(sizeof(simd::VecZero) == 32 && sizeof(simd::VecGatherAll) == 32, "32-byte globals");
    // A row added to or removed from the table must be matched here, which keeps a constant from
    // dropping out of the check unnoticed.
    EXPECT_EQ(std::size(kConstants), 16u);
    for (const ConstantCase& c : kConstants) {
        uint32_t lanes[8];
        std::memcpy(lanes, c.global, sizeof lanes);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(lanes[i], c.laneBits) << c.name << " lane " << i;
    }
}

TEST(VectorConstants, NearestValuesAreTheDocumentedFloats) {
    const Lanes epsilon = lanesOf(simd::VecSaturationEpsilon);
    const Lanes scale = lanesOf(simd::VecRangeExpandScale);
    const Lanes offset = lanesOf(simd::VecRangeExpandOffset);
    const Lanes inputMax = lanesOf(simd::VecLut3DInputMax);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(epsilon.get<float>(i), 9.99999975e-05f);
        EXPECT_EQ(scale.get<float>(i), 1.16894972f);
        EXPECT_EQ(offset.get<float>(i), -0.0730593577f);
        EXPECT_EQ(inputMax.get<float>(i), 0.999899983f);
    }
    // Each is the float nearest to its number: the neighbours are farther.
    const struct {
        // The target is held as a double, whose own rounding error is tiny beside the spacing of
        // neighbouring floats, so the distances compared below are meaningful.
        float value;
        double exact;
    } nearest[] = {{scale.get<float>(0), 256.0 / 219.0},
                   {offset.get<float>(0), -16.0 / 219.0},
                   {epsilon.get<float>(0), 0.0001},
                   {inputMax.get<float>(0), 0.9999}};
    for (const auto& n : nearest) {
        const double error = std::fabs(double(n.value) - n.exact);
        // All four values lie between -10 and 10, so stepping towards those bounds gives the
        // adjacent float above and below. Both must be strictly farther from the target; a tie
        // would fail.
        EXPECT_GT(std::fabs(double(std::nextafter(n.value, 10.0f)) - n.exact), error) << n.value;
        EXPECT_GT(std::fabs(double(std::nextafter(n.value, -10.0f)) - n.exact), error) << n.value;
    }
}

// An int32_t is negative exactly when its top bit is set: 0xff000000 reads as -16777216.
TEST(VectorConstants, GatherAllSetsEverySignBit) {
    const Lanes all = lanesOf(simd::VecGatherAll);
    for (int i = 0; i < 8; ++i) EXPECT_LT(all.get<int32_t>(i), 0) << i;
}

}  // namespace
}  // namespace vantorix::test
