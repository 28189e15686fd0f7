#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "reconstruction/GuidedReconstruction.h"
#include "reconstruction/ReconstructionParams.h"
#include "tests/reconstruction/ChromaPlanes.h"
#include "tests/reconstruction/GuidedReference.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::reconstruction {
namespace {

using test::GuardedBuffer;
using test::Plane;
using test::RowExtent;
using test::RowGuardedPlane;
using namespace reference;

// ---------------------------------------------------------------------------

struct Outputs {
    int16_t c1[32], c2[32];
};

// One kernel call on outputs of 32 samples with 0x5a5a sentinels around them
// (against a guard page after), which must stay untouched; the outputs are
// returned as they are, sentinels where nothing was written.
Outputs run(const Chunk& k, int16_t floor, uint32_t phase) {
    test::PaddedOutput c1(1, sizeof(Outputs::c1), 0x5a), c2(1, sizeof(Outputs::c2), 0x5a);
    reconstructChromaChunk(c1.as<int16_t>(), c2.as<int16_t>(), k.yRow, k.c1Row, k.c2Row, k.stride, k.row,
                           simd::broadcast16<simd::Int256>(floor), CellPhase(phase));
    EXPECT_TRUE(c1.paddingIntact()) << "C1";
    EXPECT_TRUE(c2.paddingIntact()) << "C2";
    Outputs out;
    std::memcpy(out.c1, c1.data(), sizeof out.c1);
    std::memcpy(out.c2, c2.data(), sizeof out.c2);
    return out;
}

// Y of 6 rows × 96 columns with 2 columns of border; C planes of half the size.
struct Planes {
    static constexpr int32_t kStride = 96;
    Planes() : y(6, kStride), c1(3, kStride / 2), c2(3, kStride / 2) {}
    // The chunk at Y (row, x), x even, row 1 … 4.
    Chunk chunk(int32_t row, int32_t x) const {
        return {y.data() + ptrdiff_t(row) * kStride + x, c1.data() + ptrdiff_t(row / 2) * (kStride / 2) + x / 2,
                c2.data() + ptrdiff_t(row / 2) * (kStride / 2) + x / 2, kStride, row};
    }
    Plane<uint16_t> y;
    Plane<int16_t> c1, c2;
};

// Runs every phase and both row parities; check(route of C1, of C2, outputs,
// phase, row) sees each result.
template <class Check>
void forEveryPhaseAndRow(const Planes& planes, int16_t floor, Check check, std::vector<int32_t> rows = {2, 3}) {
    for (uint32_t phase = 0; phase < 4; ++phase)
        for (int32_t row : rows) {
            const Chunk k = planes.chunk(row, 32);
            const Outputs out = run(k, floor, phase);
            SCOPED_TRACE(::testing::Message() << "phase " << phase << " row " << row);
            check(route(k, 1, phase), route(k, 2, phase), out);
        }
}

// Every output of both planes takes the value fixed by the case at hand;
// returns how many outputs were fixed (and checked).
int expectExactOutputs(const Planes& planes, int16_t floor, std::vector<int32_t> rows = {2, 3}) {
    int fixed = 0;
    forEveryPhaseAndRow(
        planes, floor,
        [&](const std::vector<Output>& r1, const std::vector<Output>& r2, const Outputs& out) {
            for (int i = 0; i < 32; ++i)
                for (int plane = 1; plane <= 2; ++plane) {
                    const std::optional<int16_t> want = exactValue(plane == 1 ? r1[i] : r2[i], floor);
                    if (!want) continue;
                    ++fixed;
                    EXPECT_EQ(plane == 1 ? out.c1[i] : out.c2[i], *want) << "C" << plane << " column " << i;
                }
        },
        rows);
    return fixed;
}

void fillChroma(Planes& planes, std::mt19937& rng, int spread) {
    for (auto* p : {&planes.c1, &planes.c2})
        for (int16_t& v : p->samples) v = int16_t(int(rng() % (2 * spread + 1)) - spread);
}

TEST(GuidedReconstruction, MatchesScalarStatementWithinReciprocalBound) {
    std::mt19937 rng(1234);
    Planes planes;
    const int16_t floors[] = {1, 2, 16, 100, 600, 0, -5, int16_t(4464)};
    long exact = 0, total = 0;
    for (int trial = 0; trial < 60; ++trial) {
        test::fillLuma(planes.y, test::kPatterns[trial % 5], rng);
        test::fillChroma(planes.c1, test::kPatterns[rng() % 5], rng);
        test::fillChroma(planes.c2, test::kPatterns[rng() % 5], rng);
        const int16_t floor = floors[trial % 8];
        for (uint32_t phase = 0; phase < 4; ++phase)
            for (int32_t row = 1; row <= 4; ++row)
                for (int32_t x : {2, 32, 62}) {
                    const Chunk k = planes.chunk(row, x);
                    const Outputs out = run(k, floor, phase);
                    const std::vector<Output> routes[2] = {route(k, 1, phase), route(k, 2, phase)};
                    for (int plane = 0; plane < 2; ++plane)
                        for (int i = 0; i < 32; ++i) {
                            const std::vector<int16_t> allowed = guidedValues(routes[plane][i], floor);
                            const int16_t got = plane == 0 ? out.c1[i] : out.c2[i];
                            const bool one =
                                std::all_of(allowed.begin(), allowed.end(), [&](int16_t v) { return v == allowed[0]; });
                            exact += one;
                            ++total;
                            if (std::find(allowed.begin(), allowed.end(), got) == allowed.end())
                                ADD_FAILURE() << "trial " << trial << " phase " << phase << " row " << row << " x " << x
                                              << " C" << plane + 1 << " column " << i << ": " << got << ", stated "
                                              << allowed.front() << " … " << allowed.back();
                        }
                }
    }
    // Most outputs are fixed exactly (own samples, flat or exact cases); the
    // rest differ from the exact division by the reciprocal's error at most.
    EXPECT_GT(exact, total / 2);
}

// The pair form on an even row gives, for both rows, what the one-row form
// gives (which the test above holds to the statement), over every phase,
// random planes of every pattern and the floors above, at chunk columns
// away from and near the planes' edges; every phase above 3 writes nothing.
TEST(GuidedReconstruction, RowPairsGiveWhatSingleRowsGive) {
    std::mt19937 rng(4321);
    Planes planes;
    const int16_t floors[] = {1, 16, 600, 0, -5};
    for (int trial = 0; trial < 30; ++trial) {
        test::fillLuma(planes.y, test::kPatterns[trial % 5], rng);
        test::fillChroma(planes.c1, test::kPatterns[rng() % 5], rng);
        test::fillChroma(planes.c2, test::kPatterns[rng() % 5], rng);
        const int16_t floor = floors[trial % 5];
        for (uint32_t phase = 0; phase < 6; ++phase)
            for (int32_t row : {2}) {
                for (int32_t x : {2, 32, 62}) {
                    SCOPED_TRACE(::testing::Message() << "phase " << phase << " x " << x << " trial " << trial);
                    const Chunk even = planes.chunk(row, x), odd = planes.chunk(row + 1, x);
                    const Outputs want0 = run(even, floor, phase), want1 = run(odd, floor, phase);
                    test::PaddedOutput c10(1, 64, 0x5a), c20(1, 64, 0x5a), c11(1, 64, 0x5a), c21(1, 64, 0x5a);
                    reconstructChromaChunkPair(c10.as<int16_t>(), c20.as<int16_t>(), c11.as<int16_t>(),
                                               c21.as<int16_t>(), even.yRow, even.c1Row, even.c2Row, even.stride,
                                               simd::broadcast16<simd::Int256>(floor), CellPhase(phase));
                    for (const test::PaddedOutput* o : {&c10, &c20, &c11, &c21}) EXPECT_TRUE(o->paddingIntact());
                    EXPECT_EQ(std::memcmp(c10.data(), want0.c1, 64), 0) << "C1, even row";
                    EXPECT_EQ(std::memcmp(c20.data(), want0.c2, 64), 0) << "C2, even row";
                    EXPECT_EQ(std::memcmp(c11.data(), want1.c1, 64), 0) << "C1, odd row";
                    EXPECT_EQ(std::memcmp(c21.data(), want1.c2, 64), 0) << "C2, odd row";
                    if (HasFailure()) return;
                }
            }
    }
}

TEST(GuidedReconstruction, FlatPlanesGiveTheirValueWhateverTheLuma) {
    std::mt19937 rng(1);
    Planes planes;
    for (int16_t floor : {int16_t(1), int16_t(7), int16_t(300)}) {
        test::fillLuma(planes.y, test::Pattern::Noise, rng);
        std::fill(planes.c1.samples.begin(), planes.c1.samples.end(), int16_t(-1234));
        std::fill(planes.c2.samples.begin(), planes.c2.samples.end(), int16_t(2047));
        forEveryPhaseAndRow(planes, floor, [&](const auto&, const auto&, const Outputs& out) {
            for (int i = 0; i < 32; ++i) {
                EXPECT_EQ(out.c1[i], -1234) << i;
                EXPECT_EQ(out.c2[i], 2047) << i;
            }
        });
    }
}

// Y flat except in the checked row, and flat there at every other column:
// the vertical and diagonal directions have span 0 at every target, and so
// does the horizontal one wherever the sample plane's columns are the flat
// ones, so those estimates are the rounded mean whatever Y is at the targets.
TEST(GuidedReconstruction, ZeroSpanGivesTheRoundedMean) {
    std::mt19937 rng(2);
    Planes planes;
    fillChroma(planes, rng, 2047);
    for (int32_t row : {2, 3})
        for (int flatColumns = 0; flatColumns < 2; ++flatColumns) {
            for (int32_t r = 0; r < planes.y.rows; ++r)
                for (int32_t c = 0; c < Planes::kStride; ++c)
                    planes.y.at(r, c) = (r != row || c % 2 == flatColumns) ? 1000 : uint16_t(rng() % 4096);
            // Per phase: the missing plane's 32 and the sample plane's 16 own
            // values, and its 16 interpolated ones in the two phases whose
            // sample columns are the flat ones.
            for (int16_t floor : {int16_t(1), int16_t(50)})
                EXPECT_GE(expectExactOutputs(planes, floor, {row}), 4 * 48 + 2 * 16);
        }
}

TEST(GuidedReconstruction, LumaRampsGiveTheRoundedMean) {
    std::mt19937 rng(3);
    Planes planes;
    fillChroma(planes, rng, 2047);
    for (int slopes = 0; slopes < 8; ++slopes) {
        const int gx = int(rng() % 41) - 20, gy = int(rng() % 41) - 20;
        for (int32_t r = 0; r < planes.y.rows; ++r)
            for (int32_t c = 0; c < Planes::kStride; ++c) planes.y.at(r, c) = uint16_t(2048 + gx * c + gy * r);
        // Every target is midway in every direction: all outputs are fixed.
        EXPECT_EQ(expectExactOutputs(planes, 1), 4 * 2 * 2 * 32);
    }
}

// A luma step with the target's Y equal to one end's, span at least the
// floor and |b - a| <= 600, gives that end's value exactly; a target beyond
// both ends takes the value of the end whose Y is nearer.
TEST(GuidedReconstruction, StepsAndTargetsBeyondTheEndsTakeAnEndsValue) {
    std::mt19937 rng(4);
    Planes planes;
    for (int trial = 0; trial < 40; ++trial) {
        // Neighbouring C values within 600 of each other.
        for (auto* p : {&planes.c1, &planes.c2})
            for (int16_t& v : p->samples) v = int16_t(int(rng() % 601) - 300);
        // Y from few levels far apart, so that many targets sit on an end or
        // beyond both.
        const uint16_t levels[] = {200, 200, 900, 1700, 3900};
        for (uint16_t& v : planes.y.samples) v = levels[rng() % 5];
        const int16_t floor = int16_t(1 + rng() % 600);
        EXPECT_GT(expectExactOutputs(planes, floor), 0);
    }
}

// With span d below the floor e the deviation from the mean shrinks to d/e of
// its value for a floor at or below d.
TEST(GuidedReconstruction, SpanBelowTheFloorShrinksTheSteering) {
    Planes planes;
    // C alternating -1000 / 1000 along rows, equal down columns; Y a sawtooth
    // of period 2 rising 40 per column pair: every horizontal end pair spans
    // 40 with the target 30 above the first end.
    for (auto* p : {&planes.c1, &planes.c2})
        for (int32_t r = 0; r < p->rows; ++r)
            for (int32_t c = 0; c < p->stride; ++c) p->at(r, c) = c % 2 ? 1000 : -1000;
    for (int32_t r = 0; r < planes.y.rows; ++r)
        for (int32_t c = 0; c < Planes::kStride; ++c) planes.y.at(r, c) = uint16_t(1000 + (c / 2) * 40 + (c % 2) * 30);
    for (uint32_t phase = 0; phase < 4; ++phase)
        for (int32_t row : {2, 3}) {
            const Chunk k = planes.chunk(row, 32);
            const Outputs steered = run(k, 1, phase), damped = run(k, 80, phase);
            const std::vector<Output> routes[2] = {route(k, 1, phase), route(k, 2, phase)};
            for (int plane = 0; plane < 2; ++plane)
                for (int i = 0; i < 32; ++i) {
                    const Output& o = routes[plane][i];
                    if (o.kind != Output::One || measure(o.e[0]).span >= 80) continue;
                    const double span = measure(o.e[0]).span;
                    const double mean = (o.e[0].a + o.e[0].b) / 2.0;
                    const double full = (plane ? steered.c2 : steered.c1)[i] - mean;
                    const double got = (plane ? damped.c2 : damped.c1)[i] - mean;
                    EXPECT_NEAR(got, full * span / 80.0, 1.5)
                        << "phase " << phase << " row " << row << " C" << plane + 1 << " column " << i;
                }
        }
}

TEST(GuidedReconstruction, OwnSamplesPassThroughAtTheirSites) {
    std::mt19937 rng(5);
    Planes planes;
    test::fillLuma(planes.y, test::Pattern::Noise, rng);
    test::fillChroma(planes.c1, test::Pattern::Extremes16, rng);
    test::fillChroma(planes.c2, test::Pattern::Extremes16, rng);
    int own = 0;
    forEveryPhaseAndRow(planes, 3,
                        [&](const std::vector<Output>& r1, const std::vector<Output>& r2, const Outputs& out) {
                            for (int i = 0; i < 32; ++i) {
                                if (r1[i].kind == Output::Own) {
                                    EXPECT_EQ(out.c1[i], r1[i].own) << i;
                                    ++own;
                                }
                                if (r2[i].kind == Output::Own) {
                                    EXPECT_EQ(out.c2[i], r2[i].own) << i;
                                    ++own;
                                }
                            }
                        });
    EXPECT_EQ(own, 4 * 2 * 16);  // one plane per row, every other column
}

TEST(GuidedReconstruction, RowParityAloneChoosesTheSampleRowPlane) {
    std::mt19937 rng(6);
    Planes planes;
    test::fillLuma(planes.y, test::Pattern::Noise, rng);
    fillChroma(planes, rng, 2047);
    for (uint32_t phase = 0; phase < 4; ++phase) {
        Chunk even = planes.chunk(2, 32);
        Chunk odd = even;
        odd.row = 3;  // the same pointers
        const Outputs a = run(even, 4, phase), b = run(odd, 4, phase);
        EXPECT_NE(0, std::memcmp(a.c1, b.c1, sizeof a.c1)) << "phase " << phase;
        EXPECT_NE(0, std::memcmp(a.c2, b.c2, sizeof a.c2)) << "phase " << phase;
        // Negative rows count by their lowest bit too.
        odd.row = -1;
        const Outputs c = run(odd, 4, phase);
        EXPECT_EQ(0, std::memcmp(b.c1, c.c1, sizeof b.c1)) << "phase " << phase;
    }
}

TEST(GuidedReconstruction, PhaseAboveThreeWritesNothing) {
    std::mt19937 rng(7);
    Planes planes;
    test::fillLuma(planes.y, test::Pattern::Noise, rng);
    fillChroma(planes, rng, 2047);
    for (uint32_t phase : {4u, 5u, 0x80000000u, 0xffffffffu}) {
        const Outputs out = run(planes.chunk(2, 32), 1, phase);
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ(out.c1[i], int16_t(0x5a5a));
            EXPECT_EQ(out.c2[i], int16_t(0x5a5a));
        }
    }
}

// A floor of 0 or below over luma flat along a direction gives a divisor of
// 0; the estimate is then the rounded mean (the numerator is 0 there), not
// the product of 0 and an infinite reciprocal.
TEST(GuidedReconstruction, ZeroDivisorGivesTheRoundedMean) {
    std::mt19937 rng(8);
    Planes planes;
    fillChroma(planes, rng, 2047);
    std::fill(planes.y.samples.begin(), planes.y.samples.end(), uint16_t(777));
    for (int16_t floor : {int16_t(0), int16_t(-1), int16_t(-32768)})
        EXPECT_EQ(expectExactOutputs(planes, floor), 4 * 2 * 2 * 32);
}

// Each plane in turn copied into memory where every row meets a guard page
// right after (or before) the columns that the chunk's stated read extent
// gives it for the phase and row, rows outside the extent inaccessible; the
// outputs placed against guard pages too.
TEST(GuidedReconstruction, ReadsAndWritesStayWithinStatedExtents) {
    std::mt19937 rng(9);
    Planes planes;
    test::fillLuma(planes.y, test::Pattern::Noise, rng);
    fillChroma(planes, rng, 2047);
    const int32_t x = 32;
    // Y rows lie 4 pages apart so that the C pitch (half the Y pitch) is 2 pages.
    constexpr int32_t kYPages = 4, kCPages = 2;
    const auto end = GuardedBuffer::Placement::AgainstEnd;
    for (uint32_t phase = 0; phase < 4; ++phase)
        for (int32_t row : {2, 3}) {
            SCOPED_TRACE(::testing::Message() << "phase " << phase << " row " << row);
            const int32_t k = row / 2;
            const Outputs want = run(planes.chunk(row, x), 3, phase);
            std::vector<RowExtent> y;
            for (int32_t r = row - 1; r <= row + 1; ++r) y.push_back({r, x - 1, x + 32});
            std::vector<RowExtent> c[2];
            for (int plane = 1; plane <= 2; ++plane) {
                const Site site = siteOf(plane, phase);
                const bool sampleRow = ((row & 1) != 0) == site.oddRow;
                const int32_t left = site.oddColumn ? x / 2 - 1 : x / 2;
                const int32_t first = sampleRow ? k : site.oddRow ? k - 1 : k;
                const int32_t last = sampleRow ? k : site.oddRow ? k : k + 1;
                for (int32_t r = first; r <= last; ++r) c[plane - 1].push_back({r, left, left + 16});
            }
            const RowGuardedPlane<uint16_t> yCopy(planes.y, row - 1, row + 1, x - 1, x + 32, {}, x, end, kYPages);
            const RowGuardedPlane<int16_t> c1Copy(planes.c1, c[0].front().row, c[0].back().row, x / 2 - 1,
                                                  x / 2 + 16, {}, x / 2, end, kCPages);
            const RowGuardedPlane<int16_t> c2Copy(planes.c2, c[1].front().row, c[1].back().row, x / 2 - 1,
                                                  x / 2 + 16, {}, x / 2, end, kCPages);
            const auto check = [&](const uint16_t* yPlane, const int16_t* c1Plane, const int16_t* c2Plane,
                                   int32_t stride) {
                for (auto placement : {GuardedBuffer::Placement::AgainstStart, end}) {
                    // No sentinel bytes: the outputs meet the guard page.
                    test::PaddedOutput out1(1, 64, 0, 0, 0, placement), out2(1, 64, 0, 0, 0, placement);
                    const int32_t pitch = stride >> 1;
                    reconstructChromaChunk(out1.as<int16_t>(), out2.as<int16_t>(),
                                           yPlane + ptrdiff_t(row) * stride + x, c1Plane + ptrdiff_t(k) * pitch + x / 2,
                                           c2Plane + ptrdiff_t(k) * pitch + x / 2, stride, row,
                                           simd::broadcast16<simd::Int256>(3), CellPhase(phase));
                    EXPECT_TRUE(test::samePaddedOutput(out1, want.c1, 0, 2)) << "C1";
                    EXPECT_TRUE(test::samePaddedOutput(out2, want.c2, 0, 2)) << "C2";
                }
            };
            test::forEachRowGuard(planes.y, y, kYPages, [&](const RowGuardedPlane<uint16_t>& guarded) {
                check(guarded.base(), c1Copy.base(), c2Copy.base(), guarded.stride());
            });
            test::forEachRowGuard(planes.c1, c[0], kCPages, [&](const RowGuardedPlane<int16_t>& guarded) {
                check(yCopy.base(), guarded.base(), c2Copy.base(), yCopy.stride());
            });
            test::forEachRowGuard(planes.c2, c[1], kCPages, [&](const RowGuardedPlane<int16_t>& guarded) {
                check(yCopy.base(), c1Copy.base(), guarded.base(), yCopy.stride());
            });
        }
}

}  // namespace
}  // namespace vantorix::reconstruction
