#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "reconstruction/ReconstructionBands.h"
#include "reconstruction/WeightedReconstruction.h"
#include "tests/colour/ScalarKnee.h"
#include "tests/reconstruction/BandPlanes.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::reconstruction {
namespace {

using test::BandInputs;
using test::BandOutputs;
using test::PaddedOutput;
using test::Pattern;
using test::roundSample;

// Active area of Y (ox, oy, aw, ah), the pitch, and the C origin column cx.
struct Geometry {
    int32_t ox, oy, aw, ah, width, cx;
    int32_t planeRows() const { return ah + 2 * oy; }  // oy border rows above and below
};

struct Chunk {
    int32_t yOffset;  // from ox − 1
    int32_t cOffset;  // from cx − 1
};

// aw + 2 columns: chunk 0, then (aw + 2 − w0) / 16 chunks at w0 + 16(k − 1),
// C offsets w0 / chromaStepX + 8(k − 1); w0 = (aw + 2) mod 16, or 16.
std::vector<Chunk> weightedChunks(int32_t aw, int32_t stepX) {
    const int32_t w0 = (aw + 2) % 16 == 0 ? 16 : (aw + 2) % 16;
    std::vector<Chunk> chunks{{0, 0}};
    for (int32_t k = 1; k <= (aw + 2 - w0) / 16; ++k) chunks.push_back({w0 + 16 * (k - 1), w0 / stepX + 8 * (k - 1)});
    return chunks;
}

// The band from the kernels, step by step at the lagged positions: the step
// at r calls the kernel at Y (r − 2, ox − 2 + offset) and C (r / stepY − 1,
// cx − 1 + offset) and its block goes to rows r − 1 and r from column
// ox − 1 + offset; the band that ends the area takes one step more. Margins
// outside the planes are skipped: rows below 0, the row below the area when
// oy is 0, columns outside 0 … width − 1.
void bandFromWeightedKernels(BandOutputs& out, const BandInputs& in, const ProcessingState& s,
                       const std::vector<Chunk>& chunks, int32_t firstRow, int32_t rowCount) {
    using namespace simd;
    const PlaneGeometry& g = s.lumaGeometry;
    const int32_t width = out.width, strideC = width / s.chromaStepX, cx = s.chromaGeometry.originX;
    const bool curve = (s.flags & KneeCurveOnPlanes) != 0;
    const colour::KneeCurveParams knee = colour::makeKneeCurveParams(s.knee);
    const Float8 black = broadcast<Float8>(s.blackLevel), floor = broadcast<Float8>(s.lumaFloor);
    const ChromaWeightParams w1 = makeChromaWeightParams(s.c1Weights), w2 = makeChromaWeightParams(s.c2Weights);
    const int32_t areaEnd = g.originY + g.activeHeight;
    const int32_t loopEnd = firstRow + rowCount + (firstRow + rowCount == areaEnd ? 2 : 0);
    const auto inside = [&](int32_t row, int32_t column) {
        return row >= 0 && column >= 0 && column < width && !(g.originY == 0 && row == areaEnd);
    };
    for (int32_t r = firstRow; r < loopEnd; r += 2)
        for (const Chunk& k : chunks) {
            const PlanePosition posY = makePlanePosition(r - 2, g.originX - 2 + k.yOffset);
            const PlanePosition posC = makePlanePosition(r / s.chromaStepY - 1, cx - 1 + k.cOffset);
            const test::BlockLanes lanes = test::lanesOf(
                curve ? upsampleChromaWeightedCurve(posY, posC, in.y.origin(), in.c1.origin(), in.c2.origin(), width,
                                                    strideC, knee, black, floor, w1, w2)
                      : upsampleChromaWeighted(posY, posC, in.y.origin(), in.c1.origin(), in.c2.origin(), width,
                                               strideC, black, floor, w1, w2));
            const int group[2][2] = {{3, 2}, {0, 1}};
            for (int half = 0; half < 2; ++half)
                for (int i = 0; i < 8; ++i)
                    for (int odd = 0; odd < 2; ++odd) {
                        const int g3 = 3 * group[half][odd];
                        const int32_t row = r - 1 + half, column = g.originX - 1 + k.yOffset + 2 * i + odd;
                        if (!inside(row, column)) continue;
                        out.y(row, column) = curve ? roundSample<uint16_t>(lanes.v[g3][i]) : in.y.at(row, column);
                        out.c1(row, column) = roundSample<int16_t>(lanes.v[g3 + 1][i]);
                        out.c2(row, column) = roundSample<int16_t>(lanes.v[g3 + 2][i]);
                    }
        }
}

ChromaWeights randomWeights(std::mt19937& rng) {
    std::uniform_real_distribution<float> weight(0.05f, 1.0f);
    ChromaWeights w{};
    for (auto& row : w.pixelWeights)
        for (float& v : row) v = weight(rng);
    for (float& v : w.siteWeights) v = weight(rng);
    return w;
}

std::unique_ptr<ProcessingState> weightedState(const Geometry& g, uint32_t flags, std::mt19937& rng) {
    auto state = test::makeBandState();
    state->flags = flags;
    state->knee = test::bendingKnee();
    state->blackLevel = 64.0f;
    state->lumaFloor = 8.5f;
    state->c1Weights = randomWeights(rng);
    state->c2Weights = randomWeights(rng);
    state->lumaGeometry = {g.aw, g.ah, g.ox, g.oy};
    state->chromaGeometry = {g.aw / 2, g.ah / 2, g.cx, g.oy / 2};
    return state;
}

BandInputs weightedInputs(const Geometry& g, Pattern luma, Pattern chroma, std::mt19937& rng) {
    BandInputs in(g.width, g.planeRows(), g.width / 2, g.planeRows() / 2 + 1);
    in.fill(luma, chroma, rng);
    return in;
}

// Bands of `step` rows from oy to the end of the area, the last one shorter.
std::vector<std::pair<int32_t, int32_t>> tilingBands(const Geometry& g, int32_t step) {
    std::vector<std::pair<int32_t, int32_t>> bands;
    for (int32_t first = g.oy; first < g.oy + g.ah; first += step)
        bands.push_back({first, std::min(step, g.oy + g.ah - first)});
    return bands;
}

const Geometry kGeometries[] = {
    {4, 2, 30, 8, 38, 2},   // w0 16: two chunks
    {2, 2, 40, 10, 44, 1},  // w0 10: three chunks, the first two overlapping
    {3, 4, 14, 6, 20, 1},   // one chunk, odd origin
    {0, 2, 46, 8, 50, 0},   // no left border: the left margin column is outside the rows
    {0, 0, 32, 8, 32, 0},   // no borders: no margin row above or below, no margin column
    {6, 0, 20, 6, 26, 3},   // no border rows
};

TEST(ReconstructionBandWeighted, MatchesBlockByBlockKernelCalls) {
    std::mt19937 rng(903);
    for (const Geometry& g : kGeometries)
        for (const uint32_t flags : {0u, uint32_t(KneeCurveOnPlanes)})
            for (const Pattern pattern : test::kPatterns) {
                SCOPED_TRACE(testing::Message() << "ox " << g.ox << ", oy " << g.oy << ", aw " << g.aw << ", flags "
                                                << flags << ", pattern " << int(pattern));
                const BandInputs in = weightedInputs(g, pattern, pattern, rng);
                auto state = weightedState(g, flags, rng);
                BandOutputs got(g.width, g.planeRows(), 0x77), want(g.width, g.planeRows(), 0x77);
                for (const auto& [first, count] : tilingBands(g, 4)) {
                    test::runBand(reconstructBandWeighted, got, in, *state, first, count);
                    bandFromWeightedKernels(want, in, *state, weightedChunks(g.aw, 2), first, count);
                }
                ASSERT_TRUE(test::sameBandOutputs(got, want));
            }
}

// ox 4, aw 30: columns 3 … 34 in chunks at 3 and 19 (w0 = 16); rows oy − 1 …
// oy + ah, the active rows and a margin row on each side.
TEST(ReconstructionBandWeighted, Width30AtOrigin4WritesColumns3To34InChunksAt3And19) {
    std::mt19937 rng(30);
    const Geometry g{4, 2, 30, 8, 40, 2};
    const std::vector<Chunk> chunks = weightedChunks(30, 2);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(g.ox - 1 + chunks[1].yOffset, 19);
    EXPECT_EQ(chunks[1].cOffset, 8);
    const BandInputs in = weightedInputs(g, Pattern::Noise, Pattern::Noise, rng);
    for (const uint32_t flags : {0u, uint32_t(KneeCurveOnPlanes)}) {
        auto state = weightedState(g, flags, rng);
        BandOutputs got(g.width, g.planeRows(), 0x12), want(g.width, g.planeRows(), 0x12);
        test::runBand(reconstructBandWeighted, got, in, *state, g.oy, g.ah);
        bandFromWeightedKernels(want, in, *state, {{0, 0}, {16, 8}}, g.oy, g.ah);
        EXPECT_TRUE(test::sameBandOutputs(got, want));
        const auto mask = test::writtenByBand(reconstructBandWeighted, g.width, g.planeRows(), in, *state, g.oy, g.ah);
        test::expectWrittenRect(mask, mask.y, 1, 10, 3, 34, "Y");
        test::expectWrittenRect(mask, mask.c1, 1, 10, 3, 34, "C1");
        test::expectWrittenRect(mask, mask.c2, 1, 10, 3, 34, "C2");
    }
}

// Rows firstRow − 1 … firstRow + rowCount − 2 are written; a band ending at
// oy + ah adds a step that writes oy + ah − 1 and the margin row oy + ah. A
// band of no rows writes nothing.
TEST(ReconstructionBandWeighted, LastBandOfTheAreaWritesTheMarginRowBelow) {
    std::mt19937 rng(14);
    const Geometry g{2, 2, 30, 12, 34, 1};
    const BandInputs in = weightedInputs(g, Pattern::Ramp, Pattern::Noise, rng);
    auto state = weightedState(g, 0, rng);
    struct Band {
        int32_t first, count, rowFirst, rowLast;
    };
    // The planes hold 2 · oy + ah = 16 rows: a band may end there (not being
    // the area's last, it takes no extra step); one past them is refused
    // (ReconstructionBandLimitsTest).
    const Band bands[] = {{2, 4, 1, 4}, {6, 4, 5, 8}, {10, 4, 9, 14}, {6, 0, 0, -1}, {12, 2, 11, 14}, {10, 6, 9, 14}};
    for (const Band& b : bands) {
        SCOPED_TRACE(testing::Message() << "band " << b.first << " + " << b.count);
        const auto mask =
            test::writtenByBand(reconstructBandWeighted, g.width, g.planeRows(), in, *state, b.first, b.count);
        const int32_t columnFirst = b.rowFirst <= b.rowLast ? 1 : 0, columnLast = b.rowFirst <= b.rowLast ? 32 : -1;
        test::expectWrittenRect(mask, mask.y, b.rowFirst, b.rowLast, columnFirst, columnLast, "Y");
        test::expectWrittenRect(mask, mask.c1, b.rowFirst, b.rowLast, columnFirst, columnLast, "C1");
        test::expectWrittenRect(mask, mask.c2, b.rowFirst, b.rowLast, columnFirst, columnLast, "C2");
    }
}

// Flag clear: yOut is Y wherever the band writes; flag set: the luma form of
// Y rounded to nearest even and saturated.
TEST(ReconstructionBandWeighted, YOutIsACopyOrTheRoundedLumaForm) {
    std::mt19937 rng(8);
    const Geometry g{2, 2, 30, 8, 34, 1};
    KneeCurve knee{};
    knee.lowSlope = 0.5f;
    knee.lowOffset = -20.0f;
    knee.threshold = 2048.0f;
    knee.highSquare = 0.01f;
    const BandInputs in = weightedInputs(g, Pattern::Extremes16, Pattern::Noise, rng);
    for (const bool curve : {false, true}) {
        auto state = weightedState(g, curve ? uint32_t(KneeCurveOnPlanes) : 0u, rng);
        state->knee = knee;
        BandOutputs out(g.width, g.planeRows(), 0);
        test::runBand(reconstructBandWeighted, out, in, *state, g.oy, g.ah);
        for (int32_t r = g.oy - 1; r <= g.oy + g.ah; ++r)
            for (int32_t c = g.ox - 1; c <= g.ox + g.aw; ++c) {
                const uint16_t y = in.y.at(r, c);
                const uint16_t want = curve ? roundSample<uint16_t>(test::reference::kneeLuma(float(y), knee)) : y;
                ASSERT_EQ(out.y(r, c), want) << "row " << r << ", column " << c << ", curve " << curve;
            }
    }
}

// Both kernels are float kernels: a fractional black level and floor act
// unchanged, on luma around the black level where both matter.
TEST(ReconstructionBandWeighted, FractionalBlackAndFloorActUnchanged) {
    std::mt19937 rng(32);
    const Geometry g{2, 2, 30, 8, 34, 1};
    BandInputs in = weightedInputs(g, Pattern::Noise, Pattern::Noise, rng);
    for (uint16_t& v : in.y.plane.samples) v = uint16_t(95 + rng() % 20);
    for (const uint32_t flags : {0u, uint32_t(KneeCurveOnPlanes)}) {
        auto state = weightedState(g, flags, rng);
        state->knee = KneeCurve{1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 4096.0f, 0.0f};  // luma form: Y itself below 4096
        const auto run = [&](float black, float floor) {
            state->blackLevel = black;
            state->lumaFloor = floor;
            BandOutputs out(g.width, g.planeRows(), 0);
            test::runBand(reconstructBandWeighted, out, in, *state, g.oy, g.ah);
            return out;
        };
        EXPECT_FALSE(test::sameBandOutputs(run(100.6f, 2.7f), run(100.0f, 2.0f))) << "flags " << flags;
    }
}

// Origin 0 and no border: the outputs are exactly the active area, each
// against a guard page at its start and then at its end, so a write to row
// −1, the column left of row 0, the row below the area or the column right of
// its last row faults. Inside, the values are the reference's.
TEST(ReconstructionBandWeighted, OriginZeroWritesNothingOutsideThePlanes) {
    std::mt19937 rng(0);
    const Geometry g{0, 0, 48, 8, 48, 0};
    const BandInputs in = weightedInputs(g, Pattern::Noise, Pattern::Edges, rng);
    const size_t rowBytes = size_t(g.width) * 2;
    for (const uint32_t flags : {0u, uint32_t(KneeCurveOnPlanes)}) {
        auto state = weightedState(g, flags, rng);
        BandOutputs want(g.width, g.ah, 0);
        for (const auto& [first, count] : tilingBands(g, 4))
            bandFromWeightedKernels(want, in, *state, weightedChunks(g.aw, 2), first, count);
        for (const auto placement : {PaddedOutput::Placement::AgainstStart, PaddedOutput::Placement::AgainstEnd}) {
            // No sentinel rows or columns: the planes meet the guard page.
            PaddedOutput y(g.ah, rowBytes, 0, 0, 0, placement), c1(g.ah, rowBytes, 0, 0, 0, placement),
                c2(g.ah, rowBytes, 0, 0, 0, placement);
            for (const auto& [first, count] : tilingBands(g, 4))
                reconstructBandWeighted(y.as<uint16_t>(), c1.as<int16_t>(), c2.as<int16_t>(), in.y.origin(),
                                        in.c1.origin(), in.c2.origin(), state.get(), uint16_t(g.width),
                                        uint16_t(first), uint16_t(count));
            EXPECT_TRUE(test::samePaddedOutput(y, want.yPlane, 2)) << "Y";
            EXPECT_TRUE(test::samePaddedOutput(c1, want.c1Plane, 2)) << "C1";
            EXPECT_TRUE(test::samePaddedOutput(c2, want.c2Plane, 2)) << "C2";
        }
    }
}

}  // namespace
}  // namespace vantorix::reconstruction
