#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "reconstruction/LumaRatioReconstruction.h"
#include "reconstruction/ReconstructionParams.h"
#include "tests/colour/ScalarKnee.h"
#include "tests/reconstruction/ChromaPlanes.h"
#include "tests/reconstruction/LumaRatioReference.h"

namespace vantorix::reconstruction {
namespace {

using test::BlockLanes;
using test::Pattern;
using test::Plane;
using test::RowExtent;
using test::expectSameBlock;
using test::randomCurve;
using test::reference::kneeChroma;
using test::reference::kneeLuma;
using test::sameFloat;

using namespace reference;
using Call = test::BlockCall;

CellBlock runPlain(const Call& k, int16_t black, int16_t floor) {
    return upsampleChromaRatio(k.posY, k.posC, k.y, k.c1, k.c2, k.strideY, k.strideC,
                               simd::broadcast16<simd::Int256>(black), simd::broadcast16<simd::Int256>(floor));
}

CellBlock runCurve(const Call& k, const KneeCurve& knee, float black, float floor) {
    const colour::KneeCurveParams curve = colour::makeKneeCurveParams(knee);
    return upsampleChromaRatioCurve(k.posY, k.posC, k.y, k.c1, k.c2, k.strideY, k.strideC, curve,
                                    simd::broadcast<simd::Float8>(black), simd::broadcast<simd::Float8>(floor));
}

// Planes with room for a block anywhere inside their borders. The C planes are
// as large as Y so that Y and C positions can be drawn independently.
struct Planes : test::BlockPlanes {
    Planes() : BlockPlanes(14, 72, 14, 72, {1, 2, 1, 17}, {1, 1, 1, 15}) {}
};

// A curve whose luma form is the identity on Y and whose chroma form doubles.
constexpr KneeCurve kIdentityCurve{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};

// ---------------------------------------------------------------------------

TEST(LumaRatio, PlainKernelMatchesScalarStatement) {
    std::mt19937 rng(101);
    Planes planes;
    const int16_t floors[] = {1, 1, 4, 64, 0, -3, 32767, -32768};
    for (int trial = 0; trial < 400; ++trial) {
        planes.fill(rng);
        const Call k = planes.randomCall(rng);
        const int16_t black = trial % 7 == 0 ? int16_t(rng()) : int16_t(rng() % 4096);
        const int16_t floor = floors[rng() % 8];
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " black " << black << " floor " << floor);
        expectSameBlock(test::lanesOf(runPlain(k, black, floor)), lumaRatioPlain(k, black, floor), "plain");
    }
}

TEST(LumaRatio, CurveKernelMatchesScalarStatement) {
    std::mt19937 rng(202);
    Planes planes;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int trial = 0; trial < 400; ++trial) {
        planes.fill(rng);
        const Call k = planes.randomCall(rng);
        KneeCurve knee = trial % 5 == 0 ? kIdentityCurve : randomCurve(rng);
        float black = float(rng() % 4096) + 0.25f * float(rng() % 4);
        float floor = 0.5f + float(rng() % 64);
        switch (trial % 9) {
            case 1:
                black = nan;
                break;  // K - black is NaN: the floor wins
            case 2:
                floor = nan;
                break;  // NaN floor: every luma term NaN
            case 3:
                floor = 0.0f;
                break;  // zero sums may divide by zero
            case 4:     // signed zeros: Y = 0 bends to -0, and -0 - 0 meets floor +0
                knee.threshold = 1.0e9f;
                knee.lowSlope = -1.0f;
                knee.lowOffset = -0.0f;
                black = 0.0f;
                floor = 0.0f;
                break;
            default:
                break;
        }
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " black " << black << " floor " << floor);
        expectSameBlock(test::lanesOf(runCurve(k, knee, black, floor)), lumaRatioCurve(k, knee, black, floor), "curve");
    }
}

// Positions of a block that sits in the middle of Planes, with C at the cells of Y.
constexpr int32_t kR = 4, kX = 20, kr = 2, kx = 10;

TEST(LumaRatio, FlatChromaOverEqualLumaIsFlat) {
    std::mt19937 rng(303);
    Planes planes;
    for (int trial = 0; trial < 20; ++trial) {
        const int16_t c = int16_t(int(rng() % 4096) - 2048);
        const uint16_t yValue = uint16_t(rng() % 4096);
        std::fill(planes.y.samples.begin(), planes.y.samples.end(), yValue);
        std::fill(planes.c1.samples.begin(), planes.c1.samples.end(), c);
        std::fill(planes.c2.samples.begin(), planes.c2.samples.end(), c);
        const int16_t black = int16_t(rng() % 4096);
        const BlockLanes got =
            test::lanesOf(runPlain(planes.call(makePlanePosition(kR, kX), makePlanePosition(kr, kx)), black, 1));
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(got.v[3 * g + 1][i], float(c)) << "C1 group " << g << " lane " << i;
                EXPECT_EQ(got.v[3 * g + 2][i], float(c)) << "C2 group " << g << " lane " << i;
            }
    }
}

TEST(LumaRatio, OwnSitesPassThroughWhateverTheLuma) {
    std::mt19937 rng(404);
    Planes planes;
    const KneeCurve knee = randomCurve(rng);
    for (int trial = 0; trial < 20; ++trial) {
        planes.fill(rng);
        const Call k = planes.call(makePlanePosition(kR, kX), makePlanePosition(kr, kx));
        const BlockLanes plain = test::lanesOf(runPlain(k, int16_t(rng() % 4096), 1));
        const BlockLanes curve = test::lanesOf(runCurve(k, knee, float(rng() % 4096), 1.0f));
        for (int i = 0; i < 8; ++i) {
            // Plain: C2 sits upper-left (group 3), C1 lower-right (group 1).
            EXPECT_EQ(plain.v[3 * UpperLeft + 2][i], float(planes.c2.at(kr, kx + i)));
            EXPECT_EQ(plain.v[3 * LowerRight + 1][i], float(planes.c1.at(kr, kx + i)));
            // Curve: C1 sits upper-left, C2 lower-right, as their chroma forms.
            EXPECT_TRUE(sameFloat(curve.v[3 * UpperLeft + 1][i], test::reference::kneeChroma(planes.c1.at(kr, kx + i), knee)));
            EXPECT_TRUE(sameFloat(curve.v[3 * LowerRight + 2][i], test::reference::kneeChroma(planes.c2.at(kr, kx + i), knee)));
        }
    }
}

TEST(LumaRatio, LumaAtOrBelowBlackPlusFloorContributesExactlyFloor) {
    std::mt19937 rng(505);
    Planes planes;
    planes.fill(rng);
    std::fill(planes.y.samples.begin(), planes.y.samples.end(), uint16_t(2000));
    const int16_t black = 300, floor = 7;
    const Call k = planes.call(makePlanePosition(kR, kX), makePlanePosition(kr, kx));
    // Every Y site that a block reads, one at a time: at black + floor, just
    // below, at black and at 0 the outputs equal those at black + floor, except
    // that site's own Y channel.
    for (int dr = -1; dr <= 2; ++dr)
        for (int dc = -1; dc <= 17; ++dc) {
            uint16_t& site = planes.y.at(kR + dr, kX + dc);
            site = uint16_t(black + floor);
            BlockLanes plainAt = test::lanesOf(runPlain(k, black, floor));
            BlockLanes curveAt = test::lanesOf(runCurve(k, kIdentityCurve, black, floor));
            for (uint16_t below : {uint16_t(black + floor - 1), uint16_t(black), uint16_t(0)}) {
                site = below;
                BlockLanes plain = test::lanesOf(runPlain(k, black, floor));
                BlockLanes curve = test::lanesOf(runCurve(k, kIdentityCurve, black, floor));
                for (int g = 0; g < 4; ++g)  // the site's own Y channel differs: compare C only
                    for (int i = 0; i < 8; ++i) {
                        plain.v[3 * g][i] = plainAt.v[3 * g][i];
                        curve.v[3 * g][i] = curveAt.v[3 * g][i];
                    }
                SCOPED_TRACE(::testing::Message() << "site (" << dr << ", " << dc << ") Y " << below);
                expectSameBlock(plain, plainAt, "plain");
                expectSameBlock(curve, curveAt, "curve");
            }
            site = 2000;
        }
}

TEST(LumaRatio, DoublingOneSitesLumaDoublesTheReconstructedValuesThere) {
    std::mt19937 rng(606);
    Planes planes;
    planes.fill(rng);
    for (uint16_t& v : planes.y.samples) v = uint16_t(100 + rng() % 1900);
    const Call k = planes.call(makePlanePosition(kR, kX), makePlanePosition(kr, kx));
    const int cell = 3;
    // Y offsets of cell 3's sites, by group.
    const int siteRow[4] = {1, 1, 0, 0}, siteColumn[4] = {2 * cell, 2 * cell + 1, 2 * cell + 1, 2 * cell};
    for (int g = 0; g < 4; ++g) {
        uint16_t& site = planes.y.at(kR + siteRow[g], kX + siteColumn[g]);
        const uint16_t original = site;
        const BlockLanes plainBefore = test::lanesOf(runPlain(k, 0, 1));
        const BlockLanes curveBefore = test::lanesOf(runCurve(k, kIdentityCurve, 0.0f, 1.0f));
        site = uint16_t(2 * original);
        const BlockLanes plainAfter = test::lanesOf(runPlain(k, 0, 1));
        const BlockLanes curveAfter = test::lanesOf(runCurve(k, kIdentityCurve, 0.0f, 1.0f));
        site = original;
        for (int channel = 1; channel <= 2; ++channel) {
            // Own values: plain C2 at upper-left and C1 at lower-right; curve the reverse.
            const bool plainOwn = (channel == 2 && g == UpperLeft) || (channel == 1 && g == LowerRight);
            const bool curveOwn = (channel == 1 && g == UpperLeft) || (channel == 2 && g == LowerRight);
            const int v = 3 * g + channel;
            EXPECT_EQ(plainAfter.v[v][cell], plainOwn ? plainBefore.v[v][cell] : 2 * plainBefore.v[v][cell])
                << "plain group " << g << " channel " << channel;
            EXPECT_EQ(curveAfter.v[v][cell], curveOwn ? curveBefore.v[v][cell] : 2 * curveBefore.v[v][cell])
                << "curve group " << g << " channel " << channel;
        }
    }
}

TEST(LumaRatio, CurveKernelMirrorsPlainKernelWithSwappedPlanes) {
    std::mt19937 rng(707);
    Planes planes;
    for (int trial = 0; trial < 50; ++trial) {
        planes.fill(rng);
        for (uint16_t& v : planes.y.samples) v &= 4095;
        const Call k = planes.randomCall(rng);
        Call swapped = k;
        std::swap(swapped.c1, swapped.c2);
        const int16_t black = int16_t(rng() % 4096), floor = int16_t(1 + rng() % 32);
        const BlockLanes curve = test::lanesOf(runCurve(k, kIdentityCurve, black, floor));
        const BlockLanes plain = test::lanesOf(runPlain(swapped, black, floor));
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < 8; ++i) {
                EXPECT_TRUE(sameFloat(curve.v[3 * g][i], plain.v[3 * g][i])) << "Y group " << g << " lane " << i;
                EXPECT_TRUE(sameFloat(curve.v[3 * g + 1][i], 2 * plain.v[3 * g + 2][i])) << "C1 group " << g;
                EXPECT_TRUE(sameFloat(curve.v[3 * g + 2][i], 2 * plain.v[3 * g + 1][i])) << "C2 group " << g;
            }
    }
}

// Which lanes of which groups change when one C sample changes: the block
// reaches C column x - 1 through Q (cell 0, lower-left and upper-left) and
// x + 8 through P (cell 7, upper-right and lower-right), and nothing further.
TEST(LumaRatio, BlockReachesOneChromaColumnBeyondItsCellsOnEachSide) {
    std::mt19937 rng(808);
    Planes planes;
    planes.fill(rng);
    for (uint16_t& v : planes.y.samples) v = uint16_t(100 + rng() % 3000);
    for (int16_t& v : planes.c1.samples) v = int16_t(int(rng() % 2000) - 1000);
    for (int16_t& v : planes.c2.samples) v = int16_t(int(rng() % 2000) - 1000);
    const Call k = planes.call(makePlanePosition(kR, kX), makePlanePosition(kr, kx));
    struct Probe {
        bool curve;
        Plane<int16_t>* plane;
        int row, column;
        int lane;       // the one cell that must change, or -1 for none
        int groups[2];  // the groups that change there
        int channel;    // 1 for C1, 2 for C2
    };
    // Plain: P = C2 (rows r, r + 1), Q = C1 (rows r - 1, r). Curve: the reverse.
    const Probe probes[] = {
        {false, &planes.c1, kr, kx - 1, 0, {LowerLeft, UpperLeft}, 1},
        {false, &planes.c1, kr - 1, kx - 1, 0, {UpperLeft, UpperLeft}, 1},
        {false, &planes.c2, kr, kx + 8, 7, {UpperRight, LowerRight}, 2},
        {false, &planes.c2, kr + 1, kx + 8, 7, {LowerRight, LowerRight}, 2},
        {true, &planes.c2, kr, kx - 1, 0, {LowerLeft, UpperLeft}, 2},
        {true, &planes.c1, kr + 1, kx + 8, 7, {LowerRight, LowerRight}, 1},
        {false, &planes.c1, kr, kx + 8, -1, {}, 1},       // Q never reaches x + 8
        {false, &planes.c2, kr, kx - 1, -1, {}, 2},       // P never reaches x - 1
        {false, &planes.c2, kr + 1, kx + 12, -1, {}, 2},  // read, never used
        {true, &planes.c1, kr, kx + 15, -1, {}, 1},
    };
    for (const Probe& probe : probes) {
        const auto run = [&] {
            return test::lanesOf(probe.curve ? runCurve(k, kIdentityCurve, 50.0f, 1.0f) : runPlain(k, 50, 1));
        };
        const BlockLanes before = run();
        int16_t& sample = probe.plane->at(probe.row, probe.column);
        const int16_t original = sample;
        sample = int16_t(original + 777);
        const BlockLanes after = run();
        sample = original;
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < 8; ++i) {
                const bool expectChange = i == probe.lane && (g == probe.groups[0] || g == probe.groups[1]);
                const int v = 3 * g + probe.channel;
                EXPECT_EQ(after.v[v][i] != before.v[v][i], expectChange)
                    << (probe.curve ? "curve" : "plain") << " sample (" << probe.row << ", " << probe.column
                    << ") group " << g << " lane " << i;
            }
    }
}

// Every row of each plane against a guard page right after (or before) the
// columns that the stated read extent gives it: Y rows R − 1 … R + 2, P rows
// r, r + 1 from x, Q rows r − 1, r from x − 1.
template <class Run>
void checkReadExtents(bool pIsC1, Run run) {
    std::mt19937 rng(909);
    Planes planes;
    planes.fill(rng);
    const std::vector<RowExtent> y = {
        {kR - 1, kX - 1, kX + 16}, {kR, kX, kX + 17}, {kR + 1, kX - 1, kX + 16}, {kR + 2, kX, kX + 17}};
    const std::vector<RowExtent> p = {{kr, kx, kx + 15}, {kr + 1, kx, kx + 15}};
    const std::vector<RowExtent> q = {{kr - 1, kx - 1, kx + 14}, {kr, kx - 1, kx + 14}};
    test::expectReadsWithinExtents(planes, planes.call(makePlanePosition(kR, kX), makePlanePosition(kr, kx)), y,
                                   pIsC1 ? p : q, pIsC1 ? q : p, run);
}

TEST(LumaRatio, PlainKernelReadsStayWithinStatedExtents) {
    checkReadExtents(false, [](const Call& k) { return runPlain(k, 200, 3); });
}

TEST(LumaRatio, CurveKernelReadsStayWithinStatedExtents) {
    const KneeCurve knee{0.9f, 12.0f, -4.0e-5f, 1.1f, -40.0f, 3000.0f, 6.0f};
    checkReadExtents(true, [&](const Call& k) { return runCurve(k, knee, 200.0f, 3.0f); });
}

}  // namespace
}  // namespace vantorix::reconstruction
