// mulFixed16 against a second route: the exact product split into its whole
// and fractional 16.16 parts, rounded up on a fraction of one half or more.
#include <gtest/gtest.h>

#include <random>

#include "decoder/FixedPoint.h"

namespace vantorix::decoder {
namespace {

// floor(p / 2^16) by division with the remainder moved into [0, 2^16), then
// the half-up rounding decided on that remainder.
int64_t roundedFixedProduct(int32_t a, int32_t b) {
    const int64_t p = int64_t(a) * int64_t(b);
    int64_t whole = p / 65536;
    int64_t fraction = p % 65536;
    if (fraction < 0) fraction += 65536, whole -= 1;
    return whole + (fraction >= 32768 ? 1 : 0);
}

TEST(FixedPoint, MulFixed16RoundsTiesUpwards) {
    const struct {
        int32_t a, b;
        int64_t expected;
    } cases[] = {
        {0x18000, 3, 5},             // 1.5 × 3 = 4.5
        {0x14000, 3, 4},             // 1.25 × 3 = 3.75
        {-0x18000, 3, -4},           // −4.5 rounds up to −4
        {-0x14000, 3, -4},           // −3.75
        {0x10000, 12345, 12345},     // 1.0 × x
        {0x8000, 1, 1},              // 0.5
        {0x7fff, 1, 0},              // just below 0.5
        {-0x8000, 1, 0},             // −0.5 rounds up to 0
        {-0x8001, 1, -1},
        {INT32_MIN, INT32_MIN, int64_t(1) << 46},
        {INT32_MAX, INT32_MIN, -(int64_t(INT32_MAX) << 15)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mulFixed16(c.a, c.b), c.expected) << c.a << " × " << c.b;
        EXPECT_EQ(roundedFixedProduct(c.a, c.b), c.expected) << "reference " << c.a << " × " << c.b;
    }
    static_assert(mulFixed16(0x18000, 3) == 5, "usable in constant expressions");
}

TEST(FixedPoint, MulFixed16MatchesTheSplitProductAndItsLow16BitsIgnoreSignedness) {
    std::mt19937 engine(51);
    for (int n = 0; n < 200000; ++n) {
        const int32_t a = int32_t(engine()) >> (engine() % 32), b = int32_t(engine()) >> (engine() % 32);
        const int64_t result = mulFixed16(a, b);
        ASSERT_EQ(result, roundedFixedProduct(a, b)) << a << " × " << b;
        // The same operands read as unsigned 32-bit values.
        const uint64_t unsignedResult = (uint64_t(uint32_t(a)) * uint64_t(uint32_t(b)) + 0x8000u) >> 16;
        ASSERT_EQ(uint16_t(result), uint16_t(unsignedResult)) << a << " × " << b;
    }
}

}  // namespace
}  // namespace vantorix::decoder
