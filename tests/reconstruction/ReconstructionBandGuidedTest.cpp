/*
 * Checks the guided band function against direct calls of the chunk kernel, and checks which
 * output samples it writes. The expected planes come from walking the band's rows over a list of
 * chunk starts, into outputs that begin with the same fill as those of the band under test. Other
 * cases compare two runs of the band itself under states that differ in one respect, or look at
 * the mask of written samples. Seeds are fixed, so the order of the random draws decides the
 * inputs: an added draw changes all that follow it in that test.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "reconstruction/GuidedReconstruction.h"
#include "reconstruction/ReconstructionBands.h"
#include "tests/reconstruction/BandPlanes.h"

namespace vantorix::reconstruction {
namespace {

using test::BandInputs;
using test::BandOutputs;
using test::Pattern;

// Chunk starts of a row: 0, then w0, w0 + 32, … below width, w0 = width mod 32 or 32.
std::vector<int32_t> guidedChunkStarts(int32_t width) {
    // Chunks are 32 columns wide and the remainder is taken up at the left, so the last chunk ends
    // exactly at width. Width 70 gives w0 = 6 and starts 0, 6, 38: columns 6 … 31 are covered
    // twice and 38 + 32 = 70. Width 32 gives only start 0. A width below 32 would let the chunk at
    // 0 run past the row.
    const int32_t w0 = width % 32 == 0 ? 32 : width % 32;
    std::vector<int32_t> starts{0};
    for (int32_t x = w0; x < width; x += 32) starts.push_back(x);
    return starts;
}

// The band as the host would build it from the kernel: every row, every chunk,
// straight into the outputs, with the floor truncated toward zero.
void bandFromGuidedKernel(BandOutputs& out, const BandInputs& in, const ProcessingState& state,
                     const std::vector<int32_t>& starts, int32_t firstRow, int32_t rowCount) {
    const int32_t width = out.width;
    const simd::Int256 floor = simd::broadcast16<simd::Int256>(int16_t(int32_t(state.lumaFloor)));
    for (int32_t r = firstRow; r < firstRow + rowCount; ++r)
        for (const int32_t x : starts) {
            // Two luma rows share a chroma row of width / 2 samples. For width 70, row 5, column
            // 38 this is 2 * 35 + 19 = 89. An even width keeps every start even, so x / 2 loses
            // nothing.
            const ptrdiff_t c = ptrdiff_t(r / 2) * (width / 2) + x / 2;
            reconstructChromaChunk(&out.c1(r, x), &out.c2(r, x), in.y.origin() + ptrdiff_t(r) * width + x,
                                   in.c1.origin() + c, in.c2.origin() + c, width, r, floor,
                                   state.cellPhase);
        }
}

struct GuidedCase {
    int32_t width;
    int32_t rows;
};

TEST(ReconstructionBandGuided, MatchesChunkByChunkKernelCalls) {
    std::mt19937 rng(901);
    // One chunk, two overlapping chunks, a remainder of 6, and three chunks without overlap; 9
    // rows add an odd height.
    const GuidedCase cases[] = {{32, 10}, {48, 9}, {70, 12}, {96, 8}};
    const float floors[] = {1.0f, 3.7f, 40.0f};
    for (const GuidedCase& g : cases)
        for (uint32_t phase = 0; phase < 4; ++phase)
            for (const Pattern pattern : test::kPatterns) {
                SCOPED_TRACE(testing::Message() << "width " << g.width << ", phase " << phase << ", pattern "
                                                << int(pattern));
                const BandInputs in = test::cellInputs(g.width, g.rows, pattern, pattern, rng);
                auto state = test::makeBandState();
                state->cellPhase = CellPhase(phase);
                state->lumaFloor = floors[rng() % 3];
                BandOutputs got(g.width, g.rows, 0x77), want(g.width, g.rows, 0x77);
                // Bands of odd and even starts and counts, as the host may cut them.
                const int32_t split = 1 + int32_t(rng() % uint32_t(g.rows - 1));
                // split lies in 1 … rows - 1, so neither band is empty. Both write into the same
                // planes, which are compared once the two together cover all rows.
                for (const auto& [first, count] : {std::pair{0, split}, std::pair{split, g.rows - split}}) {
                    test::runBand(reconstructBandGuided, got, in, *state, first, count);
                    bandFromGuidedKernel(want, in, *state, guidedChunkStarts(g.width), first, count);
                }
                ASSERT_TRUE(test::sameBandOutputs(got, want));
            }
}

// Width 48: chunks at 0 and 16, columns 16 … 31 written twice with equal
// values; exactly the band's rows and columns of C1 and C2 are written.
TEST(ReconstructionBandGuided, Width48CoversTheRowWithChunksAtZeroAndSixteen) {
    std::mt19937 rng(48);
    ASSERT_EQ(guidedChunkStarts(48), (std::vector<int32_t>{0, 16}));
    const BandInputs in = test::cellInputs(48, 10, Pattern::Noise, Pattern::Edges, rng);
    auto state = test::makeBandState();
    state->cellPhase = CellPhase::Rggb;
    state->lumaFloor = 2.0f;
    BandOutputs got(48, 10, 0x12), want(48, 10, 0x12);
    test::runBand(reconstructBandGuided, got, in, *state, 3, 5);
    // The starts are written out here, so the expected planes don't depend on the helper checked
    // above.
    bandFromGuidedKernel(want, in, *state, {0, 16}, 3, 5);
    EXPECT_TRUE(test::sameBandOutputs(got, want));

    const auto mask = test::writtenByBand(reconstructBandGuided, 48, 10, in, *state, 3, 5);
    // Bounds are inclusive: first row 3 and 5 rows give rows 3 … 7. The last row -1 used for Y
    // describes an empty rectangle.
    test::expectWrittenRect(mask, mask.c1, 3, 7, 0, 47, "C1");
    test::expectWrittenRect(mask, mask.c2, 3, 7, 0, 47, "C2");
    test::expectWrittenRect(mask, mask.y, 0, -1, 0, -1, "Y");
}

TEST(ReconstructionBandGuided, IgnoresTheKneeFlagAndLeavesYOutAlone) {
    std::mt19937 rng(77);
    const BandInputs in = test::cellInputs(64, 8, Pattern::Ramp, Pattern::Noise, rng);
    auto plain = test::makeBandState();
    plain->cellPhase = CellPhase::Gbrg;
    plain->lumaFloor = 5.0f;
    // A copy, so that phase and floor stay equal and only the flag and the knee can cause a
    // difference.
    auto curved = std::make_unique<ProcessingState>(*plain);
    curved->flags = KneeCurveOnPlanes;
    curved->knee = test::bendingKnee();
    BandOutputs a(64, 8, 0x43), b(64, 8, 0x43);
    test::runBand(reconstructBandGuided, a, in, *plain, 0, 8);
    test::runBand(reconstructBandGuided, b, in, *curved, 0, 8);
    EXPECT_TRUE(test::sameBandOutputs(a, b));
    const auto mask = test::writtenByBand(reconstructBandGuided, 64, 8, in, *curved, 0, 8);
    test::expectWrittenRect(mask, mask.y, 0, -1, 0, -1, "Y");
}

// The 16-bit kernel gets lumaFloor truncated toward zero: 2.7 acts as 2 and
// −2.7 as −2, on luma whose spans (0 … 3) make the floor matter.
TEST(ReconstructionBandGuided, FractionalFloorActsTruncated) {
    std::mt19937 rng(27);
    BandInputs in(64, 10, 32, 6);
    in.fill(Pattern::Noise, Pattern::Noise, rng);
    // Replaces the luma noise with 1000 … 1003 and keeps the chroma noise, so luma differences
    // never exceed 3 and are of the size of the floors tried.
    for (uint16_t& v : in.y.plane.samples) v = uint16_t(1000 + rng() % 4);
    const auto run = [&](float floor) {
        auto state = test::makeBandState();
        state->cellPhase = CellPhase::Grbg;
        state->lumaFloor = floor;
        BandOutputs out(64, 10, 0);
        test::runBand(reconstructBandGuided, out, in, *state, 0, 10);
        return out;
    };
    EXPECT_TRUE(test::sameBandOutputs(run(2.7f), run(2.0f)));
    EXPECT_TRUE(test::sameBandOutputs(run(-2.7f), run(-2.0f)));
    // Keeps the first comparison from passing emptily: if 2.7 were rounded to 3, it would give
    // these different planes.
    EXPECT_FALSE(test::sameBandOutputs(run(2.7f), run(3.0f))) << "the floor must matter on this input";
}

TEST(ReconstructionBandGuided, RowCountZeroWritesNothing) {
    std::mt19937 rng(0);
    const BandInputs in = test::cellInputs(32, 8, Pattern::Noise, Pattern::Noise, rng);
    auto state = test::makeBandState();
    state->lumaFloor = 1.0f;
    // Row 4 lies inside the 8 rows, so the zero count alone is what keeps the outputs untouched.
    test::expectNothingWritten(test::writtenByBand(reconstructBandGuided, 32, 8, in, *state, 4, 0));
}

}  // namespace
}  // namespace vantorix::reconstruction
