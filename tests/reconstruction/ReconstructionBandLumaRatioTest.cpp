#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "reconstruction/LumaRatioReconstruction.h"
#include "reconstruction/ReconstructionBands.h"
#include "tests/colour/ScalarKnee.h"
#include "tests/reconstruction/BandPlanes.h"

namespace vantorix::reconstruction {
namespace {

using test::BandInputs;
using test::BandOutputs;
using test::Pattern;
using test::roundSample;

struct Chunk {
    int32_t yColumn;
    int32_t cColumn;
};

// Chunk 0 at (0, 0); chunk k ≥ 1 at Y column w0 + 16(k − 1), C column
// w0 / chromaStepX + 8(k − 1), while the Y column is below width.
std::vector<Chunk> lumaRatioChunks(int32_t width, int32_t stepX) {
    const int32_t w0 = width % 16 == 0 ? 16 : width % 16;
    std::vector<Chunk> chunks{{0, 0}};
    for (int32_t k = 1; w0 + 16 * (k - 1) < width; ++k) chunks.push_back({w0 + 16 * (k - 1), w0 / stepX + 8 * (k - 1)});
    return chunks;
}

// The band from the kernels, block by block at the positions the band
// function uses, each result rounded by the stated store; yOut the Y sample
// itself (plain kernel) or the rounded Y channel (curve kernel).
void bandFromLumaRatioKernels(BandOutputs& out, const BandInputs& in, const ProcessingState& s,
                        const std::vector<Chunk>& chunks, int32_t firstRow, int32_t rowCount) {
    using namespace simd;
    const int32_t width = out.width;
    const int32_t strideC = width / s.chromaStepX;
    const bool curve = (s.flags & KneeCurveOnPlanes) != 0;
    const colour::KneeCurveParams knee = colour::makeKneeCurveParams(s.knee);
    const Float8 black = broadcast<Float8>(s.blackLevel), floor = broadcast<Float8>(s.lumaFloor);
    const Int256 black16 = broadcast16<Int256>(int16_t(int32_t(s.blackLevel)));
    const Int256 floor16 = broadcast16<Int256>(int16_t(int32_t(s.lumaFloor)));
    for (int32_t r = firstRow; r < firstRow + rowCount; r += 2)
        for (const Chunk& k : chunks) {
            const PlanePosition posY = makePlanePosition(r, k.yColumn);
            const PlanePosition posC = makePlanePosition(r / s.chromaStepY, k.cColumn);
            const test::BlockLanes lanes = test::lanesOf(
                curve ? upsampleChromaRatioCurve(posY, posC, in.y.origin(), in.c1.origin(), in.c2.origin(), width,
                                                 strideC, knee, black, floor)
                      : upsampleChromaRatio(posY, posC, in.y.origin(), in.c1.origin(), in.c2.origin(), width, strideC,
                                            black16, floor16));
            // Upper row: pixel 2i from group 3, 2i + 1 from group 2; lower row from groups 0 and 1.
            const int group[2][2] = {{3, 2}, {0, 1}};
            for (int half = 0; half < 2; ++half)
                for (int i = 0; i < 8; ++i)
                    for (int odd = 0; odd < 2; ++odd) {
                        const int g = group[half][odd];
                        const int32_t row = r + half, column = k.yColumn + 2 * i + odd;
                        out.y(row, column) = curve ? roundSample<uint16_t>(lanes.v[3 * g][i]) : in.y.at(row, column);
                        out.c1(row, column) = roundSample<int16_t>(lanes.v[3 * g + 1][i]);
                        out.c2(row, column) = roundSample<int16_t>(lanes.v[3 * g + 2][i]);
                    }
        }
}

TEST(ReconstructionBandLumaRatio, MatchesBlockByBlockKernelCalls) {
    std::mt19937 rng(902);
    const std::pair<int32_t, int32_t> sizes[] = {{16, 8}, {40, 10}, {64, 8}, {86, 12}};
    const std::pair<float, float> blackAndFloor[] = {{0.0f, 1.0f}, {64.0f, 8.5f}, {100.6f, 2.7f}};
    for (const auto& [width, rows] : sizes)
        for (const uint32_t flags : {0u, uint32_t(KneeCurveOnPlanes)})
            for (const Pattern pattern : test::kPatterns) {
                SCOPED_TRACE(testing::Message() << "width " << width << ", flags " << flags << ", pattern "
                                                << int(pattern));
                const BandInputs in = test::cellInputs(width, rows, pattern, pattern, rng);
                auto state = test::makeBandState();
                state->flags = flags;
                state->knee = test::bendingKnee();
                std::tie(state->blackLevel, state->lumaFloor) = blackAndFloor[rng() % 3];
                BandOutputs got(width, rows, 0x77), want(width, rows, 0x77);
                const int32_t split = 2 * int32_t(rng() % uint32_t(rows / 2));
                for (const auto& [first, count] : {std::pair{0, split}, std::pair{split, rows - split}}) {
                    test::runBand(reconstructBandLumaRatio, got, in, *state, first, count);
                    bandFromLumaRatioKernels(want, in, *state, lumaRatioChunks(width, 2), first, count);
                }
                ASSERT_TRUE(test::sameBandOutputs(got, want));
            }
}

// Width 40: chunks at Y columns 0, 8 and 24, C columns 0, 4 and 12; the band
// writes exactly its rows, columns 0 … 39, of all three outputs.
TEST(ReconstructionBandLumaRatio, Width40CoversTheRowWithChunksAtZeroEightAndTwentyFour) {
    std::mt19937 rng(40);
    const std::vector<Chunk> chunks = lumaRatioChunks(40, 2);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1].yColumn, 8);
    EXPECT_EQ(chunks[1].cColumn, 4);
    EXPECT_EQ(chunks[2].yColumn, 24);
    EXPECT_EQ(chunks[2].cColumn, 12);
    const BandInputs in = test::cellInputs(40, 10, Pattern::Edges, Pattern::Noise, rng);
    for (const uint32_t flags : {0u, uint32_t(KneeCurveOnPlanes)}) {
        auto state = test::makeBandState();
        state->flags = flags;
        state->knee = test::bendingKnee();
        state->lumaFloor = 4.0f;
        BandOutputs got(40, 10, 0x12), want(40, 10, 0x12);
        test::runBand(reconstructBandLumaRatio, got, in, *state, 2, 6);
        bandFromLumaRatioKernels(want, in, *state, {{0, 0}, {8, 4}, {24, 12}}, 2, 6);
        EXPECT_TRUE(test::sameBandOutputs(got, want));
        const auto mask = test::writtenByBand(reconstructBandLumaRatio, 40, 10, in, *state, 2, 6);
        test::expectWrittenRect(mask, mask.y, 2, 7, 0, 39, "Y");
        test::expectWrittenRect(mask, mask.c1, 2, 7, 0, 39, "C1");
        test::expectWrittenRect(mask, mask.c2, 2, 7, 0, 39, "C2");
    }
}

// Flag clear: yOut is Y, the whole 16-bit range included. Flag set: yOut is
// the luma form of Y rounded to nearest even (0.5·Y − 20 below 2048, so odd Y
// rounds a tie) and saturated (negative below Y = 40, 0.01·Y² above 2560).
TEST(ReconstructionBandLumaRatio, YOutIsACopyOrTheRoundedLumaForm) {
    std::mt19937 rng(5);
    KneeCurve knee{};
    knee.lowSlope = 0.5f;
    knee.lowOffset = -20.0f;
    knee.threshold = 2048.0f;
    knee.highSquare = 0.01f;
    for (const Pattern pattern : {Pattern::Noise, Pattern::Extremes16}) {
        const BandInputs in = test::cellInputs(48, 8, pattern, Pattern::Noise, rng);
        for (const bool curve : {false, true}) {
            auto state = test::makeBandState();
            state->flags = curve ? uint32_t(KneeCurveOnPlanes) : 0u;
            state->knee = knee;
            state->lumaFloor = 1.0f;
            BandOutputs out(48, 8, 0);
            test::runBand(reconstructBandLumaRatio, out, in, *state, 0, 8);
            for (int32_t r = 0; r < 8; ++r)
                for (int32_t c = 0; c < 48; ++c) {
                    const uint16_t y = in.y.at(r, c);
                    const uint16_t want = curve ? roundSample<uint16_t>(test::reference::kneeLuma(float(y), knee)) : y;
                    ASSERT_EQ(out.y(r, c), want) << "row " << r << ", column " << c << ", curve " << curve;
                }
        }
    }
}

// The plain kernel gets blackLevel and lumaFloor truncated toward zero; the
// curve kernel gets them unchanged. Luma around the black level makes both
// matter.
TEST(ReconstructionBandLumaRatio, FractionalBlackAndFloorTruncatedOnlyOnThePlainPath) {
    std::mt19937 rng(31);
    BandInputs in(48, 8, 24, 5);
    in.fill(Pattern::Noise, Pattern::Noise, rng);
    for (uint16_t& v : in.y.plane.samples) v = uint16_t(95 + rng() % 20);
    const auto run = [&](uint32_t flags, float black, float floor) {
        auto state = test::makeBandState();
        state->flags = flags;
        state->knee = KneeCurve{1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 4096.0f, 0.0f};  // luma form: Y itself below 4096
        state->blackLevel = black;
        state->lumaFloor = floor;
        BandOutputs out(48, 8, 0);
        test::runBand(reconstructBandLumaRatio, out, in, *state, 0, 8);
        return out;
    };
    EXPECT_TRUE(test::sameBandOutputs(run(0, 100.6f, 2.7f), run(0, 100.0f, 2.0f)));
    EXPECT_FALSE(test::sameBandOutputs(run(0, 100.6f, 2.7f), run(0, 101.0f, 3.0f))) << "black level and floor must matter here";
    EXPECT_FALSE(test::sameBandOutputs(run(KneeCurveOnPlanes, 100.6f, 2.7f), run(KneeCurveOnPlanes, 100.0f, 2.0f)));
}

// Results far beyond the sample range, beyond the 32-bit range too, store the
// nearer end: a luma slope of 1e10 sends every Y ≥ 1 above 2^31 and the chroma
// form sends C to ±5e11 with the sign of the samples.
TEST(ReconstructionBandLumaRatio, ResultsBeyondTheSampleRangeSaturate) {
    std::mt19937 rng(6);
    KneeCurve knee{};
    knee.lowSlope = 1e10f;
    knee.threshold = 1e6f;
    knee.highSquare = 1.0f;
    for (const int sign : {1, -1}) {
        BandInputs in(32, 4, 16, 3);
        for (uint16_t& v : in.y.plane.samples) v = uint16_t(1 + rng() % 4095);
        for (auto* plane : {&in.c1.plane, &in.c2.plane})
            for (int16_t& v : plane->samples) v = int16_t(sign * int(1 + rng() % 2047));
        auto state = test::makeBandState();
        state->flags = KneeCurveOnPlanes;
        state->knee = knee;
        state->lumaFloor = 1.0f;
        BandOutputs out(32, 4, 0);
        test::runBand(reconstructBandLumaRatio, out, in, *state, 0, 4);
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 32; ++c) {
                ASSERT_EQ(out.y(r, c), 65535);
                ASSERT_EQ(out.c1(r, c), sign > 0 ? 32767 : -32768) << "row " << r << ", column " << c;
                ASSERT_EQ(out.c2(r, c), sign > 0 ? 32767 : -32768) << "row " << r << ", column " << c;
            }
    }
}

TEST(ReconstructionBandLumaRatio, RowCountZeroWritesNothing) {
    std::mt19937 rng(0);
    const BandInputs in = test::cellInputs(32, 8, Pattern::Noise, Pattern::Noise, rng);
    for (const uint32_t flags : {0u, uint32_t(KneeCurveOnPlanes)}) {
        auto state = test::makeBandState();
        state->flags = flags;
        state->lumaFloor = 1.0f;
        test::expectNothingWritten(test::writtenByBand(reconstructBandLumaRatio, 32, 8, in, *state, 4, 0));
    }
}

}  // namespace
}  // namespace vantorix::reconstruction
