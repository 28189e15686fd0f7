// The small shared pieces of the chroma reconstruction kernels (packed plane
// positions, the 16-bit form of float settings, the row interleave of a
// CellBlock's site groups), and the kernels' reentrancy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "reconstruction/CellBlock.h"
#include "reconstruction/GuidedReconstruction.h"
#include "reconstruction/LumaRatioReconstruction.h"
#include "reconstruction/PlanePosition.h"
#include "reconstruction/ReconstructionParams.h"
#include "reconstruction/WeightedReconstruction.h"
#include "tests/reconstruction/ChromaPlanes.h"

namespace vantorix::reconstruction {
namespace {

TEST(PlanePosition, PacksRowHighAndColumnLow) {
    const PlanePosition pos = makePlanePosition(3, 17);
    EXPECT_EQ(pos, (uint64_t{3} << 32) | 17u);
    EXPECT_EQ(test::positionRow(pos), 3);
    EXPECT_EQ(test::positionColumn(pos), 17);
    // Row -1 and column -2 come back with their signs, so each 32-bit half reads as a two's
    // complement number.
    EXPECT_EQ(test::positionRow(makePlanePosition(-1, -2)), -1);
    EXPECT_EQ(test::positionColumn(makePlanePosition(-1, -2)), -2);
}

TEST(PlanePosition, StepsNeverCarryIntoTheOtherHalf) {
    // Column 0 minus one wraps inside the low half; the row is untouched.
    EXPECT_EQ(offsetColumns(makePlanePosition(5, 0), -1), makePlanePosition(5, -1));
    // The low half goes from 0xffffffff to 0 and the carry out of it is dropped; a plain 64-bit
    // add of 1 would turn row 5 into row 6.
    EXPECT_EQ(offsetColumns(makePlanePosition(5, -1), 1), makePlanePosition(5, 0));
    EXPECT_EQ(offsetRows(makePlanePosition(0, -1), -1), makePlanePosition(-1, -1));
    EXPECT_EQ(offsetRows(makePlanePosition(-1, 7), 2), makePlanePosition(1, 7));
}

TEST(PlanePosition, IndexIsFormedIn64BitsFromSignedRowAndColumn) {
    EXPECT_EQ(sampleIndex(makePlanePosition(2, 5), 100), 205);
    // A row above the plane's origin gives a negative index: -1 · 100 + 3 = -97.
    EXPECT_EQ(sampleIndex(makePlanePosition(-1, 3), 100), -97);
    EXPECT_EQ(sampleIndex(makePlanePosition(0, -1), 100), -1);
    // Row 1 at a pitch of 2^31 - 1 plus column 1 is 2^31, which does not wrap.
    EXPECT_EQ(sampleIndex(makePlanePosition(1, 1), 0x7fffffff), ptrdiff_t(1) << 31);
    // The product -3 · (2^31 - 1) - 2 is -6442450943, which only a signed 64-bit index can hold.
    EXPECT_EQ(sampleIndex(makePlanePosition(-3, -2), 0x7fffffff), -3 * ptrdiff_t(0x7fffffff) - 2);
}

TEST(ReconstructionParams, SixteenBitFormTruncatesTowardZeroAndKeepsTheLowBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Expected values are the low 16 bits of the truncated 32-bit integer: 70000 is 0x11170, whose
    // low half 0x1170 is 4464, and -32769 is 0xffff7fff, whose low half is 32767. NaN, infinities
    // and 3.0e9 don't fit an int32; x86 conversion gives 0x80000000 for them, so their low half is
    // 0.
    const struct {
        float value;
        int16_t expected;
    } cases[] = {{2.7f, 2},  {-2.7f, -2},      {3.7f, 3},      {-2.5f, -2},        {0.0f, 0},
                 {-0.0f, 0}, {70000.0f, 4464}, {65535.0f, -1}, {32768.0f, -32768}, {-32769.0f, 32767},
                 {nan, 0},   {inf, 0},         {-inf, 0},      {3.0e9f, 0},        {-2147483648.0f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(truncatedSample16(c.value), c.expected) << c.value;
        int16_t lanes[16];
        // The vector form must give the scalar result in all sixteen lanes, so settings may be
        // prepared by either route.
        simd::store(lanes, broadcastTruncated16(c.value));
        for (int16_t lane : lanes) EXPECT_EQ(lane, c.expected) << c.value;
    }
}

TEST(CellBlock, InterleaveSitesAlternatesEvenAndOddPixels) {
    // The lanes carry integer pixel numbers as raw bits. The interleave may only move lanes, and
    // pixel p must end up in lane p of first8 followed by last8.
    const simd::Float8 even = simd::bitCast<simd::Float8>(simd::setLanes32(0, 2, 4, 6, 8, 10, 12, 14));
    const simd::Float8 odd = simd::bitCast<simd::Float8>(simd::setLanes32(1, 3, 5, 7, 9, 11, 13, 15));
    simd::Float8 first8, last8;
    interleaveSites(even, odd, first8, last8);
    int32_t lanes[16];
    simd::store(lanes, first8);
    simd::store(lanes + 8, last8);
    for (int p = 0; p < 16; ++p) EXPECT_EQ(lanes[p], p);
}

TEST(CellBlock, SpreadGivesTheTwoRowsOfEveryChannel) {
    CellBlock block;
    // Lane i of site s, channel c holds 100·c + the pixel's column in its row,
    // plus 1000 in the lower row.
    const int column[4] = {0, 1, 1, 0}, lower[4] = {1, 1, 0, 0};
    // For example site 1, channel 2, lane 3 holds 200 + 6 + 1 + 1000 = 1207, which must come out
    // as below[0].channel[2] lane 7.
    for (int s = 0; s < 4; ++s) {
        float lanes[3][8];
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 8; ++i) lanes[c][i] = float(100 * c + 2 * i + column[s] + 1000 * lower[s]);
        block.site[s] = {simd::load<simd::Float8>(lanes[0]), simd::load<simd::Float8>(lanes[1]),
                         simd::load<simd::Float8>(lanes[2])};
    }
    colour::PixelBlock upper[2], below[2];
    // The upper row is made of sites 3 (even columns) and 2 (odd columns), the lower row of sites
    // 0 and 1; index 0 of each output holds columns 0 to 7 and index 1 columns 8 to 15.
    spreadCellBlock(block, upper, below);
    for (int half = 0; half < 2; ++half)
        for (int c = 0; c < 3; ++c) {
            float u[8], l[8];
            simd::store(u, upper[half].channel[c]);
            simd::store(l, below[half].channel[c]);
            for (int j = 0; j < 8; ++j) {
                EXPECT_EQ(u[j], float(100 * c + 8 * half + j));
                EXPECT_EQ(l[j], float(1000 + 100 * c + 8 * half + j));
            }
        }
}

// Threads running every kernel over the same input planes into their own
// outputs all get the single-threaded results: the kernels keep no state and
// only read their inputs and the load-time constants.
TEST(ChromaKernels, ConcurrentCallsOnSharedPlanesAgree) {
    constexpr int32_t kStride = 64, kRows = 12;
    std::vector<uint16_t> y(size_t(kStride) * kRows);
    std::vector<int16_t> c1(size_t(kStride / 2) * (kRows / 2)), c2(c1.size());
    // The shift binds tighter than the mask, so this keeps bits 20 to 31 of the product: a fixed
    // pattern of 12-bit samples that needs no generator.
    for (size_t i = 0; i < y.size(); ++i) y[i] = uint16_t((i * 2654435761u) >> 20 & 4095);
    // C1 lies in -2048 … 2047, and the complement -c - 1 maps that range onto itself, so C2 has
    // the same range without being equal to C1.
    for (size_t i = 0; i < c1.size(); ++i) c1[i] = int16_t(int((i * 40503u) & 4095) - 2048), c2[i] = int16_t(~c1[i]);
    const colour::KneeCurveParams curve = colour::makeKneeCurveParams({1.0f, 0.0f, -2.0e-5f, 1.2f, -180.0f, 3000.0f, 0.0f});
    const ChromaWeightParams weights = makeChromaWeightParams({{{0.1f, 0.2f, 0.3f, 0.4f}, {0.4f, 0.3f, 0.2f, 0.1f},
                                                                {0.25f, 0.25f, 0.25f, 0.25f}, {0.5f, 0, 0.5f, 0}},
                                                               {0.25f, 0.25f, 0.25f, 0.25f}});
    // The same two settings are needed in both forms: the plain ratio and guided kernels take
    // 16-bit lanes, the other three take float lanes.
    const simd::Float8 black = simd::broadcast<simd::Float8>(200.0f), floor = simd::broadcast<simd::Float8>(3.0f);
    const simd::Int256 black16 = broadcastTruncated16(200.0f), floor16 = broadcastTruncated16(3.0f);
    // One result record per thread: four CellBlocks and a guided chunk per
    // phase, for a few positions.
    struct Results {
        CellBlock blocks[3][4];
        int16_t guided[3][4][64];
    };
    const auto compute = [&](Results& out) {
        for (int step = 0; step < 3; ++step) {
            // Luma positions are twice the chroma ones, (R, X) = (2r, 2x): (2, 2), (4, 10) and (6,
            // 18) against (1, 1), (2, 5) and (3, 9).
            const int32_t R = 2 + 2 * step, X = 2 + 8 * step, r = 1 + step, x = 1 + 4 * step;
            const PlanePosition posY = makePlanePosition(R, X), posC = makePlanePosition(r, x);
            out.blocks[step][0] =
                upsampleChromaRatio(posY, posC, y.data(), c1.data(), c2.data(), kStride, kStride / 2, black16, floor16);
            out.blocks[step][1] = upsampleChromaRatioCurve(posY, posC, y.data(), c1.data(), c2.data(), kStride,
                                                           kStride / 2, curve, black, floor);
            out.blocks[step][2] = upsampleChromaWeighted(posY, posC, y.data(), c1.data(), c2.data(), kStride,
                                                         kStride / 2, black, floor, weights, weights);
            out.blocks[step][3] = upsampleChromaWeightedCurve(posY, posC, y.data(), c1.data(), c2.data(), kStride,
                                                              kStride / 2, curve, black, floor, weights, weights);
            // The literal 32 in the chroma pointers equals kStride / 2 and has to follow any
            // change of kStride. The two output pointers split the 64 values of a phase into
            // halves.
            for (uint32_t phase = 0; phase < 4; ++phase)
                reconstructChromaChunk(out.guided[step][phase], out.guided[step][phase] + 32,
                                       y.data() + ptrdiff_t(R + 1) * kStride + 2 * x, c1.data() + ptrdiff_t(r) * 32 + x,
                                       c2.data() + ptrdiff_t(r) * 32 + x, kStride, R + 1, floor16, CellPhase(phase));
        }
    };
    Results expected;
    compute(expected);
    // The vector has its final size before a thread starts, so the references the threads hold
    // stay valid. Capturing the loop's reference binds to the element itself, not to the loop
    // variable.
    std::vector<Results> results(4);
    std::vector<std::thread> threads;
    for (Results& result : results)
        threads.emplace_back([&] {
            // Repeating the work lets the threads overlap for longer. Each pass overwrites the
            // same record, so the comparison below sees the last one.
            for (int repeat = 0; repeat < 50; ++repeat) compute(result);
        });
    // All threads must have finished before their records are read.
    for (std::thread& thread : threads) thread.join();
    // Comparing bytes makes equal NaN patterns match and keeps +0 and -0 apart, which float
    // comparison would not.
    for (const Results& result : results) EXPECT_EQ(0, std::memcmp(&result, &expected, sizeof expected));
}

}  // namespace
}  // namespace vantorix::reconstruction
