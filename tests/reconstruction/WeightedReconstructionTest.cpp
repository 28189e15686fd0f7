/*
 * Checks the plain and the curve form of the weighted luma-ratio chroma kernel, mostly against a
 * scalar statement of the same arithmetic. A test fills the planes, picks a call position, and
 * hands the same call and settings to run, which packs them for the kernel, and to weightedBlock,
 * which works lane by lane. Other tests need no reference: they use inputs whose result follows
 * from the formula, compare the kernel with itself after changing one sample, or check the
 * cell-loading helpers directly. The last tests run both kernels on planes with limited readable
 * extents. Random tests start from fixed seeds, so a failing trial can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "reconstruction/WeightedReconstruction.h"
#include "tests/colour/ScalarKnee.h"
#include "tests/reconstruction/ChromaPlanes.h"
#include "tests/reconstruction/WeightedReference.h"

namespace vantorix::reconstruction {
namespace {

using test::BlockLanes;
using test::Plane;
using test::RowExtent;
using test::expectSameBlock;
using test::randomCurve;
using test::reference::kneeChroma;
using test::reference::kneeLuma;
using test::sameFloat;

using Call = test::BlockCall;

using namespace reference;

// Runs one kernel on plain settings. A null curve selects the plain kernel, any other the curve
// kernel; w1 belongs to the C1 plane and w2 to the C2 plane, as in weightedBlock.
CellBlock run(const Call& k, const KneeCurve* curve, float black, float floor, const ChromaWeights& w1,
              const ChromaWeights& w2) {
    const ChromaWeightParams p1 = makeChromaWeightParams(w1), p2 = makeChromaWeightParams(w2);
    const simd::Float8 b = simd::broadcast<simd::Float8>(black), f = simd::broadcast<simd::Float8>(floor);
    // Returning here keeps the null curve from being dereferenced below.
    if (!curve) return upsampleChromaWeighted(k.posY, k.posC, k.y, k.c1, k.c2, k.strideY, k.strideC, b, f, p1, p2);
    const colour::KneeCurveParams params = colour::makeKneeCurveParams(*curve);
    return upsampleChromaWeightedCurve(k.posY, k.posC, k.y, k.c1, k.c2, k.strideY, k.strideC, params, b, f, p1, p2);
}

// Positive weights are drawn from 0 to 1, the others from -0.5 to 1. With negative weights the
// weighted luma sum can change sign or come close to zero.
ChromaWeights randomWeights(std::mt19937& rng, bool positive) {
    std::uniform_real_distribution<float> u(positive ? 0.0f : -0.5f, 1.0f);
    ChromaWeights w;
    for (auto& row : w.pixelWeights)
        for (float& v : row) v = u(rng);
    for (float& v : w.siteWeights) v = u(rng);
    // The distribution hardly ever yields an exact zero, so about one set in four gets one at a
    // random place.
    if (rng() % 4 == 0) w.pixelWeights[rng() % 4][rng() % 4] = 0.0f;
    return w;
}

// The two offset lists agree with the extents in checkReadExtents: Y rows 0 to 3 and columns 0 to
// 17, chroma rows 0 and 1 and columns 0 to 15. Change them together.
struct Planes : test::BlockPlanes {
    Planes() : BlockPlanes(14, 72, 10, 40, {0, 3, 0, 17}, {0, 1, 0, 15}) {}
};

// ---------------------------------------------------------------------------

TEST(WeightedLumaRatio, PlainKernelMatchesScalarStatement) {
    std::mt19937 rng(11);
    Planes planes;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int trial = 0; trial < 300; ++trial) {
        planes.fill(rng);
        const Call k = planes.randomCall(rng);
        // Trials with remainder 0 give C1 signed weights, remainder 1 gives them to C2, and
        // remainder 2 keeps both positive, so the two planes never share one weight set by
        // accident of the call.
        const ChromaWeights w1 = randomWeights(rng, trial % 3 != 0), w2 = randomWeights(rng, trial % 3 != 1);
        float black = float(rng() % 4096) + 0.5f * float(rng() % 2), floor = 0.25f + float(rng() % 40);
        if (trial % 7 == 1) black = nan;  // v - black NaN: max(floor, NaN) keeps the NaN
        // With a zero floor, luma terms can vanish and the weighted luma sum with them, so
        // quotients by zero can occur and must match the reference as well.
        if (trial % 7 == 2) floor = 0.0f, black = float(planes.y.at(0, 0));  // zero terms, +0 and -0
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " black " << black << " floor " << floor);
        expectSameBlock(test::lanesOf(run(k, nullptr, black, floor, w1, w2)),
                        weightedBlock(k, nullptr, black, floor, w1, w2), "plain");
    }
}

TEST(WeightedLumaRatio, CurveKernelMatchesScalarStatement) {
    std::mt19937 rng(22);
    Planes planes;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int trial = 0; trial < 300; ++trial) {
        planes.fill(rng);
        const Call k = planes.randomCall(rng);
        KneeCurve knee = randomCurve(rng);
        const ChromaWeights w1 = randomWeights(rng, true), w2 = randomWeights(rng, trial % 2 == 0);
        float black = float(rng() % 4096), floor = 0.5f + float(rng() % 40);
        switch (trial % 6) {
            case 1:
                black = nan;
                break;
            case 2:  // Y = 0 bends to -0; -0 - (+0) is -0, which max(floor +0, -0) keeps
                // The threshold 1e9 is far above 65535, the largest Y sample, so no sample reaches
                // it.
                knee.threshold = 1.0e9f, knee.lowSlope = -1.0f, knee.lowOffset = -0.0f;
                black = 0.0f, floor = 0.0f;
                break;
            default:
                break;
        }
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " black " << black << " floor " << floor);
        expectSameBlock(test::lanesOf(run(k, &knee, black, floor, w1, w2)),
                        weightedBlock(k, &knee, black, floor, w1, w2), "curve");
    }
}

// With equal samples every luma term is the same N, so a cell's luma is N · siteSum. The quotient
// is c / (N · siteSum), the pixel weights cancel, and multiplying by N leaves c / siteSum. For c =
// 100, N = 800 and a site sum of 1: 100 / 800 · 800 = 100.
TEST(WeightedLumaRatio, FlatInputGivesChromaOverSiteWeightSum) {
    std::mt19937 rng(33);
    Planes planes;
    for (int trial = 0; trial < 30; ++trial) {
        const int16_t c = int16_t(int(rng() % 4096) - 2048);
        std::fill(planes.y.samples.begin(), planes.y.samples.end(), uint16_t(rng() % 4096));
        std::fill(planes.c1.samples.begin(), planes.c1.samples.end(), c);
        std::fill(planes.c2.samples.begin(), planes.c2.samples.end(), int16_t(-c));
        ChromaWeights w = randomWeights(rng, true);
        // An all-zero row would make the quotient 0 / 0.
        for (auto& row : w.pixelWeights) row[rng() % 4] += 0.5f;  // no all-zero row
        if (trial % 2) {                                          // site weights summing to 1: the result is c itself
            w.siteWeights[0] = 0.125f, w.siteWeights[1] = 0.25f, w.siteWeights[2] = 0.5f, w.siteWeights[3] = 0.125f;
        }
        // Added in the same order as the reference adds its site terms, so this sum rounds in a
        // comparable way.
        const float siteSum = ((w.siteWeights[0] + w.siteWeights[1]) + w.siteWeights[2]) + w.siteWeights[3];
        // The floor of 1 keeps N positive when the random black lies above the sample; N cancels,
        // so black does not affect the expected value.
        const BlockLanes got = test::lanesOf(run(planes.randomCall(rng), nullptr, float(rng() % 4096), 1.0f, w, w));
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < 8; ++i) {
                // Each group g has its Y, C1 and C2 channels at 3g, 3g + 1 and 3g + 2. The
                // relative term allows for a few roundings, and the absolute term covers results
                // near zero.
                EXPECT_NEAR(got.v[3 * g + 1][i], c / siteSum, 8e-7 * std::fabs(c / siteSum) + 1e-6);
                EXPECT_NEAR(got.v[3 * g + 2][i], -c / siteSum, 8e-7 * std::fabs(c / siteSum) + 1e-6);
            }
    }
}

// A weight row (0, 0, 0, 1) makes a pixel's value the upper-left cell's C over
// its luma times the pixel's luma term; site weights (0, 0, 0, 1) make a
// cell's luma its upper-left site's term alone.
TEST(WeightedLumaRatio, UnitWeightRowsSelectOneCellOrSite) {
    std::mt19937 rng(44);
    Planes planes;
    const float black = 100.0f, floor = 2.0f;
    // std::max returns its first operand on a tie or NaN, unlike the kernels' rule. With a finite
    // black and a floor of 2 neither NaN nor a zero result arises, so both rules agree here.
    const auto n = [&](float v) { return std::max(floor, v - black); };
    for (int trial = 0; trial < 20; ++trial) {
        planes.fill(rng);
        for (uint16_t& v : planes.y.samples) v &= 4095;
        const Call k = planes.randomCall(rng);
        const int32_t R = test::positionRow(k.posY), X = test::positionColumn(k.posY);
        const int32_t r = test::positionRow(k.posC), x = test::positionColumn(k.posC);
        ChromaWeights w = randomWeights(rng, true);
        const int q = int(rng() % 4);
        for (int c = 0; c < 4; ++c) w.pixelWeights[q][c] = c == 3 ? 1.0f : 0.0f;
        for (int s = 0; s < 4; ++s) w.siteWeights[s] = s == 3 ? 1.0f : 0.0f;
        const BlockLanes got = test::lanesOf(run(k, nullptr, black, floor, w, w));
        // Pixel q: group, and its Y site as (row, column) offsets for junction i.
        const int group[4] = {3, 2, 0, 1}, dr[4] = {1, 1, 2, 2}, dc[4] = {1, 2, 1, 2};
        // Pixel q lies at row R + dr[q], column X + 2i + dc[q]. For q = 1 and i = 2 that is row R
        // + 1, column X + 6, found in lane 2 of group 2.
        for (int i = 0; i < 8; ++i) {
            const float ownLuma = n(float(planes.y.at(R + dr[q], X + 2 * i + dc[q])));
            const float cellLuma = n(float(planes.y.at(R, X + 2 * i)));  // upper-left site of cell (0, i)
            // Exact equality holds because the zero weights only add zeros, and the expected value
            // divides before multiplying as the kernel does. With C = 50, cell luma 300 - 100 =
            // 200 and own luma 500 - 100 = 400 the result is 50 / 200 · 400 = 100.
            EXPECT_EQ(got.v[3 * group[q] + 1][i], (float(planes.c1.at(r, x + i)) / cellLuma) * ownLuma);
            EXPECT_EQ(got.v[3 * group[q] + 2][i], (float(planes.c2.at(r, x + i)) / cellLuma) * ownLuma);
        }
    }
}

// The Y channel is the sample (or its luma form) as it is, while in the C
// arithmetic any Y up to black + floor counts as floor.
TEST(WeightedLumaRatio, YChannelIsTheSampleAndLowLumaActsAsFloor) {
    std::mt19937 rng(55);
    Planes planes;
    planes.fill(rng);
    // Samples of at least 500 stay above black + floor = 405, so only the site changed below is
    // clamped.
    for (uint16_t& v : planes.y.samples) v = uint16_t(500 + rng() % 3000);
    const Call k = planes.call(makePlanePosition(3, 10), makePlanePosition(2, 5));
    const ChromaWeights w1 = randomWeights(rng, true), w2 = randomWeights(rng, true);
    const float black = 400.0f, floor = 5.0f;
    // Rows 3 to 6 and columns 10 to 27 are the whole Y area of this call, R … R + 3 by X … X + 17.
    for (int row = 3; row <= 6; ++row)
        for (int column = 10; column <= 27; ++column) {
            uint16_t& site = planes.y.at(row, column);
            const uint16_t original = site;
            // At 405 the luma term is exactly the floor, 405 - 400 = 5. The lower values give 4, 0
            // or a negative difference, which all become 5 too, so chroma must not change.
            site = 405;
            const BlockLanes at = test::lanesOf(run(k, nullptr, black, floor, w1, w2));
            for (uint16_t low : {uint16_t(404), uint16_t(400), uint16_t(3), uint16_t(0)}) {
                site = low;
                BlockLanes got = test::lanesOf(run(k, nullptr, black, floor, w1, w2));
                // The four output pixels of lane i sit on rows 4 and 5, from column 11 + 2i on:
                // group 1 (lower right), lane 3 is the sample at row 5, column 18.
                for (int g = 0; g < 4; ++g)
                    for (int i = 0; i < 8; ++i) {
                        // The Y channel of pixel (group g, lane i) is its Y sample as is.
                        const int pr = g <= 1 ? 5 : 4, pc = 11 + 2 * i + (g == LowerRight || g == UpperRight);
                        EXPECT_EQ(got.v[3 * g][i], float(planes.y.at(pr, pc)));
                        // The Y channel has been checked and may rightly differ from the 405 run,
                        // so it is replaced and the block comparison covers chroma alone.
                        got.v[3 * g][i] = at.v[3 * g][i];
                    }
                SCOPED_TRACE(::testing::Message() << "site (" << row << ", " << column << ") Y " << low);
                expectSameBlock(got, at, "low luma");
            }
            // Put the sample back so that each round differs from the base plane in one site.
            site = original;
        }
}

TEST(WeightedLumaRatio, SiteAndQuadOperationsPlaceTheirLanes) {
    Plane<uint16_t> y(4, 24);
    Plane<int16_t> c(3, 20);
    // Values above 32767 would turn negative if the samples were widened as signed.
    for (int32_t i = 0; i < int32_t(y.samples.size()); ++i) y.samples[i] = uint16_t(60000 + i);
    // Negative values would come out as large positive ones, -30000 as 35536, if chroma were
    // widened as unsigned.
    for (int32_t i = 0; i < int32_t(c.samples.size()); ++i) c.samples[i] = int16_t(-30000 + 7 * i);
    float lanes[8];
    const QuadBlock sites = splitLumaCells(makePlanePosition(1, 3), y.stride, y.data());
    // Sites run lower left, lower right, upper right, upper left, and a lane step moves one cell,
    // two columns. Site 1, lane 2 is row 2, column 3 + 4 + 1 = 8.
    const int siteRow[4] = {2, 2, 1, 1}, siteColumn[4] = {0, 1, 1, 0};
    for (int s = 0; s < 4; ++s) {
        simd::store(lanes, sites.site[s]);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(lanes[i], float(y.at(siteRow[s], 3 + 2 * i + siteColumn[s])));
    }
    const QuadBlock quad = fetchChromaQuad(makePlanePosition(1, 2), c.stride, c.data());
    // Same site order, but here a lane step is one column, so lane i of site 1 equals lane i + 1
    // of site 0.
    const int quadRow[4] = {2, 2, 1, 1}, quadColumn[4] = {0, 1, 1, 0};
    for (int s = 0; s < 4; ++s) {
        simd::store(lanes, quad.site[s]);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(lanes[i], float(c.at(quadRow[s], 2 + i + quadColumn[s])));
    }
}

// Every row of each plane against a guard page right after (or before) its
// stated columns: Y rows R … R + 3 from X, C1 and C2 rows r, r + 1 from x.
template <class Run>
void checkReadExtents(Run runKernel) {
    std::mt19937 rng(66);
    Planes planes;
    planes.fill(rng);
    const int32_t R = 5, X = 12, r = 3, x = 6;
    std::vector<RowExtent> y;
    // The last column is inclusive. Lane 7 uses the cell to its right, whose right site is at X +
    // 2 · 8 + 1 = X + 17.
    for (int32_t row = R; row <= R + 3; ++row) y.push_back({row, X, X + 17});
    // The arithmetic needs chroma only up to x + 8, while the extent allows sixteen samples per
    // row.
    const std::vector<RowExtent> c = {{r, x, x + 15}, {r + 1, x, x + 15}};
    test::expectReadsWithinExtents(planes, planes.call(makePlanePosition(R, X), makePlanePosition(r, x)), y, c, c,
                                   runKernel);
}

const ChromaWeights kWeights = {
    {{0.1f, 0.2f, 0.3f, 0.4f}, {0.4f, 0.3f, 0.2f, 0.1f}, {0.25f, 0.25f, 0.25f, 0.25f}, {0.5f, 0.0f, 0.5f, 0.0f}},
    {0.25f, 0.25f, 0.25f, 0.25f}};

TEST(WeightedLumaRatio, PlainKernelReadsStayWithinStatedExtents) {
    checkReadExtents([](const Call& k) { return run(k, nullptr, 200.0f, 3.0f, kWeights, kWeights); });
}

TEST(WeightedLumaRatio, CurveKernelReadsStayWithinStatedExtents) {
    const KneeCurve knee{0.9f, 12.0f, -4.0e-5f, 1.1f, -40.0f, 3000.0f, 6.0f};
    checkReadExtents([&](const Call& k) { return run(k, &knee, 200.0f, 3.0f, kWeights, kWeights); });
}

}  // namespace
}  // namespace vantorix::reconstruction
