/*
 * Checks against tabled numbers how the de-squeeze ratio is packed, how a length is scaled by it
 * and how Size lies in memory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vantorix/Geometry.h"

namespace vantorix {
namespace {

TEST(Desqueeze, RatioTable) {
    // mode, den, num
    const uint32_t table[][3] = {{0, 1, 1}, {1, 4, 3}, {2, 3, 2}, {3, 8, 5}, {4, 5, 3},
                                 {5, 9, 5}, {6, 2, 1}, {7, 1, 1}, {0xffffffffu, 1, 1}};
    for (const auto& row : table) {
        // The divisor sits in the low 32 bits and the multiplier in the high 32. Modes 7 and
        // 0xffffffff expect 1 / 1, the same as mode 0.
        const uint64_t packed = desqueezeRatio(static_cast<DesqueezeMode>(row[0]));
        EXPECT_EQ(uint32_t(packed), row[1]) << "mode " << row[0];
        EXPECT_EQ(uint32_t(packed >> 32), row[2]) << "mode " << row[0];
    }
    EXPECT_EQ(desqueezeRatio(DesqueezeMode::Factor200), (uint64_t{1} << 32) | 2u);
}

TEST(Desqueeze, LengthDividesFirst) {
    struct Case {
        int32_t length;
        uint32_t mode;
        int32_t expected;
    };
    // Length 7 in mode 3 shows the order: 7 / 8 * 5 is 0, where 7 * 5 / 8 would give 4.
    const Case cases[] = {
        {1080, 6, 540}, {1080, 0, 1080}, {1081, 2, 720}, {1001, 1, 750}, {2160, 5, 1200},
        {7, 3, 0},      {8, 3, 5},       {-9, 5, -5},    {1081, 7, 1081}, {1081, 0, 1081},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desqueezedLength(c.length, static_cast<DesqueezeMode>(c.mode)), c.expected)
            << c.length << " mode " << c.mode;
}

TEST(Size, TravelsWidthInTheLowHalf) {
    const Size size{3840, 2160};
    uint64_t bits;
    std::memcpy(&bits, &size, sizeof bits);
    EXPECT_EQ(uint32_t(bits), 3840u);
    EXPECT_EQ(uint32_t(bits >> 32), 2160u);
}

}  // namespace
}  // namespace vantorix
