// The small shared pieces of the chroma reconstruction kernels: packed plane
// positions, the 16-bit form of float settings, and the row interleave of a
// CellBlock's site groups.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reconstruction/CellBlock.h"
#include "reconstruction/PlanePosition.h"
#include "reconstruction/ReconstructionParams.h"

namespace vantorix::reconstruction {
namespace {

TEST(PlanePosition, PacksRowHighAndColumnLow) {
    const PlanePosition pos = makePlanePosition(3, 17);
    EXPECT_EQ(pos, (uint64_t{3} << 32) | 17u);
    EXPECT_EQ(positionRow(pos), 3);
    EXPECT_EQ(positionColumn(pos), 17);
    EXPECT_EQ(positionRow(makePlanePosition(-1, -2)), -1);
    EXPECT_EQ(positionColumn(makePlanePosition(-1, -2)), -2);
}

TEST(PlanePosition, StepsNeverCarryIntoTheOtherHalf) {
    // Column 0 minus one wraps inside the low half; the row is untouched.
    EXPECT_EQ(offsetColumns(makePlanePosition(5, 0), -1), makePlanePosition(5, -1));
    EXPECT_EQ(offsetColumns(makePlanePosition(5, -1), 1), makePlanePosition(5, 0));
    EXPECT_EQ(offsetRows(makePlanePosition(0, -1), -1), makePlanePosition(-1, -1));
    EXPECT_EQ(offsetRows(makePlanePosition(-1, 7), 2), makePlanePosition(1, 7));
}

TEST(PlanePosition, IndexIsFormedIn32BitsThenSignExtended) {
    EXPECT_EQ(sampleIndex(makePlanePosition(2, 5), 100), 205);
    EXPECT_EQ(sampleIndex(makePlanePosition(-1, 3), 100), -97);
    EXPECT_EQ(sampleIndex(makePlanePosition(0, -1), 100), -1);
    // Row 1 at a pitch of 2^31 - 1 plus column 1 is 2^31: it wraps to -2^31.
    EXPECT_EQ(sampleIndex(makePlanePosition(1, 1), 0x7fffffff), ptrdiff_t(INT32_MIN));
}

TEST(ReconstructionParams, SixteenBitFormTruncatesTowardZeroAndKeepsTheLowBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        int16_t expected;
    } cases[] = {{2.7f, 2},  {-2.7f, -2},      {3.7f, 3},      {-2.5f, -2},        {0.0f, 0},
                 {-0.0f, 0}, {70000.0f, 4464}, {65535.0f, -1}, {32768.0f, -32768}, {-32769.0f, 32767},
                 {nan, 0},   {inf, 0},         {-inf, 0},      {3.0e9f, 0},        {-2147483648.0f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(truncatedSample16(c.value), c.expected) << c.value;
        int16_t lanes[16];
        simd::store(lanes, broadcastTruncated16(c.value));
        for (int16_t lane : lanes) EXPECT_EQ(lane, c.expected) << c.value;
    }
}

TEST(CellBlock, InterleaveSitesAlternatesEvenAndOddPixels) {
    const simd::Float8 even = simd::bitCast<simd::Float8>(simd::setLanes32(0, 2, 4, 6, 8, 10, 12, 14));
    const simd::Float8 odd = simd::bitCast<simd::Float8>(simd::setLanes32(1, 3, 5, 7, 9, 11, 13, 15));
    simd::Float8 first8, last8;
    interleaveSites(even, odd, first8, last8);
    int32_t lanes[16];
    simd::store(lanes, first8);
    simd::store(lanes + 8, last8);
    for (int p = 0; p < 16; ++p) EXPECT_EQ(lanes[p], p);
}

}  // namespace
}  // namespace vantorix::reconstruction
