/*
 * Checks the Guided pipeline family against reference::guidedWalk, which fills an Expectation with
 * the values each pixel may take. Most tests build a GuidedCase and a ProcessingState, run the
 * conversion into a Destination and a ProbeRecord, and compare both with the Expectation through
 * matchesExpectation. runGuidedBands does the running band by band on guarded plane copies.
 * guidedCallPixels instead logs where the blocks of a row are written and in which order. The
 * state handed to the walk and to the conversion must agree, except where a test changes one field
 * on purpose.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/pipelines/GuidedWalk.h"
#include "tests/pipelines/PipelineHarness.h"

namespace vantorix::test {
namespace {

// Holds references only, so the case and the state must outlive the run; callers build it in place
// as {g, *state, slot}.
struct GuidedRun {
    const GuidedCase& g;
    const ProcessingState& state;
    int slot;
};

// Runs bands [first, first + count) in the given order on guarded copies of
// the planes that end (or start) exactly at what each band may read.
void runGuidedBands(const GuidedRun& run, Destination& dst, ProbeRecord& record,
                    const std::vector<std::pair<uint32_t, uint32_t>>& bands, GuardedBuffer::Placement placement) {
    // All bands write into the same dst and record, so a comparison after the loop sees the whole
    // rectangle.
    for (const auto& [first, count] : bands) {
        // Copies are made anew for each band and span only that band's own ranges, so the range of
        // a neighbouring band cannot hide a stray read. C1 and C2 share one range.
        const GuardedPlanes copies(run.g.planes, run.g.yRange(first, count), run.g.cRange(first, count),
                                   run.g.cRange(first, count), placement);
        // base() takes the place that planes.y.data() has in the unguarded calls, so yAt and cAt
        // apply the same offsets to a partial copy as to a whole plane.
        const Call call{&run.state,
                        run.g.yAt(copies.yCopy.base()),
                        run.g.cAt(copies.c1Copy.base()),
                        run.g.cAt(copies.c2Copy.base()),
                        run.g.rect,
                        uint16_t(run.g.yStride),
                        uint16_t(first),
                        uint16_t(count)};
        runProbeFamily(PipelineFamily::Guided, run.slot, call, dst, &record);
    }
}

// Splits [0, height) into bands at random cut points, in random order.
std::vector<std::pair<uint32_t, uint32_t>> randomBands(uint32_t height, std::mt19937& rng) {
    std::vector<std::pair<uint32_t, uint32_t>> bands;
    // The bands cover each row exactly once. With height 9 and drawn lengths 3, 5 and 4 they are
    // {0, 3}, {3, 5} and {8, 1}, the last one cut to the remaining row. Height 0 gives no band.
    for (uint32_t start = 0; start < height;) {
        const uint32_t count = std::min(height - start, 1 + uint32_t(rng() % 5));
        bands.push_back({start, count});
        start += count;
    }
    // A band must not rely on an earlier one having run, hence the shuffle. It also advances rng,
    // so the draws of later cases depend on it.
    std::shuffle(bands.begin(), bands.end(), rng);
    return bands;
}

TEST(GuidedPipeline, FullResolutionWalkGivesEveryPixelItsStatedValues) {
    std::mt19937 rng(1501);
    // All widths are even and at least 32. Some are multiples of 16, the others leave remainders
    // such as 2 (34, 66, 194), 8 (40) and 14 (62), which make blocks overlap.
    const uint32_t widths[] = {32, 34, 40, 62, 64, 66, 96, 100, 194};
    // Includes fractional floors, a negative one and one above the 16-bit range (70000).
    const float floors[] = {4.0f, 3.7f, -2.5f, 70000.0f, 1.0f, 300.0f};
    const uint8_t layouts[] = {0, 1};
    int cases = 0;
    for (uint8_t layout : layouts)
        for (uint32_t width : widths)
            for (int variant = 0; variant < 6; ++variant) {
                const bool perCell = layout != 0;
                // x is 0 for odd variants and 2, 4 or 6 for even ones, so it stays even; y may be
                // odd, and the height is 1 to 9.
                const SourceRect rect{variant % 2 ? 0u : 2u * uint32_t(1 + rng() % 3), variant % 3 == 0 ? 0u : uint32_t(rng() % 5),
                                      width, 1 + uint32_t(rng() % 9)};
                GuidedCase g(rect, perCell);
                g.planes.fill(rng);
                auto state = makePipelineState();
                state->chromaLayout = ChromaLayout(layout);
                state->cellPhase = CellPhase(rng() % 4);
                state->lumaFloor = floors[rng() % 6];
                // Variants 2 and 3 run bottom-up. Half of the cases also set the bits of 0x1fe,
                // with BottomUpRows masked out so that the variant alone decides the row order.
                state->flags = (variant & 2 ? BottomUpRows : 0u) | (variant == 5 ? KneeCurveOnPlanes : 0u) |
                               uint32_t(rng() % 2 ? 0x1feu & ~BottomUpRows : 0u);
                const int slot = int(rng() % 10);
                SCOPED_TRACE(::testing::Message() << "layout " << int(layout) << " width " << width << " rect ("
                                                  << rect.x << ", " << rect.y << ") height " << rect.height
                                                  << " phase " << uint32_t(state->cellPhase) << " slot " << slot
                                                  << " flags 0x" << std::hex << state->flags);
                Expectation want(width, rect.height);
                reference::guidedWalk(want, g, *state, 0, rect.height);
                // The expectation is computed once for the whole height; each placement then gets
                // a fresh destination, record and band split and must still match it.
                for (auto placement : kPlacements) {
                    Destination dst(slot, width, rect.height);
                    ProbeRecord record(width, rect.height);
                    runGuidedBands({g, *state, slot}, dst, record, randomBands(rect.height, rng), placement);
                    EXPECT_TRUE(matchesExpectation(dst, record, want));
                }
                ++cases;
            }
    EXPECT_EQ(cases, 2 * 9 * 6);
}

// Where the reconstruction's quotient cannot be moved by the reciprocal
// estimate (luma ramps: every target midway in every direction), the
// values are fixed: one allowed value for every pixel.
TEST(GuidedPipeline, PerCellValuesAreExactWhereTheEstimateCannotMoveThem) {
    std::mt19937 rng(1502);
    const SourceRect rect{2, 1, 72, 6};
    GuidedCase g(rect, true);
    g.planes.fill(rng, Pattern::Noise, Pattern::Noise);
    // Replaces the luma noise by a ramp while the chroma keeps its noise. Each sample is the mean
    // of its opposite neighbours: 1007 lies midway between 1000 and 1014 in a row, 1011 between
    // 1000 and 1022 in a column.
    for (int32_t r = 0; r < g.planes.y.rows; ++r)
        for (int32_t c = 0; c < g.planes.y.stride; ++c) g.planes.y.at(r, c) = uint16_t(1000 + 7 * c + 11 * r);
    auto state = makePipelineState();
    state->chromaLayout = ChromaLayout::PerCell;
    for (uint32_t phase = 0; phase < 4; ++phase) {
        state->cellPhase = CellPhase(phase);
        Expectation want(rect.width, rect.height);
        reference::guidedWalk(want, g, *state, 0, rect.height);
        // Checks the reference first: if it allowed several chroma values, a match below would not
        // prove exactness.
        for (const auto& p : want.pixels) {
            ASSERT_TRUE(p.has_value());
            ASSERT_EQ(p->c1.size(), 1u);
            ASSERT_EQ(p->c2.size(), 1u);
        }
        Destination dst(0, rect.width, rect.height);
        ProbeRecord record(rect.width, rect.height);
        runGuidedBands({g, *state, 0}, dst, record, {{0, rect.height}}, GuardedBuffer::Placement::AgainstEnd);
        EXPECT_TRUE(matchesExpectation(dst, record, want)) << "phase " << phase;
    }
}

// Returns the start of each logged run as a pixel index, memory row × width + column, in call
// order. Slot is a template parameter because convertBandWith needs it at compile time.
template <int Slot>
std::vector<ptrdiff_t> guidedCallPixels(const GuidedCase& g, const ProcessingState& state, uint32_t bandStart,
                                        uint32_t bandRows) {
    Destination dst(Slot, g.rect.width, g.rect.height);
    std::vector<ptrdiff_t> pixels;
    const pipelines::BandArguments args{dst.data(),  &state, g.yAt(g.planes.y.data()), g.cAt(g.planes.c1.data()),
                                        g.cAt(g.planes.c2.data()), &g.rect, uint16_t(g.yStride), uint16_t(bandStart),
                                        uint16_t(bandRows), nullptr, 0};
    pipelines::convertBandWith<PipelineFamily::Guided, Slot>(args, CallLog{&dst, &pixels});
    return pixels;
}

TEST(GuidedPipeline, ChunksOfARowSitAtTheTabledColumns) {
    struct Row {
        uint32_t width;
        std::vector<ptrdiff_t> pixels;  // finishBlock runs of one row, in call order
    };
    // Runs of 16 come in pairs. The first pair starts at 0, the second at width mod 32 (or 32 if
    // that is 0), and later ones every 32. Width 70 gives 0, 16, then 6, 22, then 38, 54, ending
    // at 54 + 16 = 70; columns 6 to 31 are covered twice.
    const Row rows[] = {
        {32, {0, 16}},
        {40, {0, 16, 8, 24}},
        {64, {0, 16, 32, 48}},
        {70, {0, 16, 6, 22, 38, 54}},
    };
    for (const Row& row : rows) {
        // The planes are left unfilled, since only positions are compared.
        GuidedCase g(SourceRect{0, 0, row.width, 1}, false);
        auto state = makePipelineState();
        EXPECT_EQ(guidedCallPixels<0>(g, *state, 0, 1), row.pixels) << "width " << row.width;
        EXPECT_EQ(guidedCallPixels<6>(g, *state, 0, 1), row.pixels) << "width " << row.width;
    }
}

TEST(GuidedPipeline, BottomUpRowsMirrorWholeRows) {
    // Source row 100 of a rectangle at y = 100, 1080 rows high, goes to the
    // last memory row; bandStart 5 to memory row 1074.
    GuidedCase g(SourceRect{0, 100, 32, 1080}, false);
    auto state = makePipelineState();
    state->flags = BottomUpRows;
    // The memory row is height − 1 − bandStart, so 1079 and 1074. Columns are not mirrored: the
    // run at 0 still comes before the one at 16.
    EXPECT_EQ(guidedCallPixels<2>(g, *state, 0, 1), (std::vector<ptrdiff_t>{1079 * 32, 1079 * 32 + 16}));
    EXPECT_EQ(guidedCallPixels<2>(g, *state, 5, 1), (std::vector<ptrdiff_t>{1074 * 32, 1074 * 32 + 16}));
    state->flags = 0;
    EXPECT_EQ(guidedCallPixels<2>(g, *state, 5, 1), (std::vector<ptrdiff_t>{5 * 32, 5 * 32 + 16}));
}

// Stride 4096, rectangle at (64, 10): on source row 13 the chunk starting at
// column 64 reads C row 6 (pitch 2048) from column 32. With phase Bggr,
// C1's samples sit upper-left, so in an odd row C2's own samples (lower-
// right) pass through at the odd columns: pixel 2j + 1 is C2[6][32 + j].
TEST(GuidedPipeline, PerCellRowsStartAtTheCellRowOfThePlaneRow) {
    const uint32_t stride = 4096;
    Plane<uint16_t> y(16, int32_t(stride));
    Plane<int16_t> c1(8, int32_t(stride / 2)), c2(8, int32_t(stride / 2));
    std::fill(y.samples.begin(), y.samples.end(), uint16_t(2000));
    // Up to index 30010 each sample holds its own index, so a wrong row or column shows up as a
    // wrong value; the modulus keeps values within int16_t.
    for (size_t i = 0; i < c2.samples.size(); ++i) c2.samples[i] = int16_t(i % 30011);
    auto state = makePipelineState();
    state->chromaLayout = ChromaLayout::PerCell;
    state->cellPhase = CellPhase::Bggr;
    const SourceRect rect{64, 10, 32, 6};
    Destination dst(0, 32, 6);
    ProbeRecord record(32, 6);
    // The pointers are the plane starts, so the call itself has to apply the rectangle's offset:
    // row 10 + 3 = 13 gives C row 13 / 2 = 6, column 64 gives 64 / 2 = 32. Only the Y stride is
    // passed; the C pitch is half of it.
    const Call call{state.get(), y.data(), c1.data(), c2.data(), rect, uint16_t(stride), 3, 1};
    runProbe<PipelineFamily::Guided, 0>(call, dst, &record);
    // For j = 0 this is pixel 1 of output row 3, expected to be 6 × 2048 + 32 = 12320.
    for (uint32_t j = 0; j < 16; ++j) {
        const auto& p = record.written[3 * 32 + 2 * j + 1];
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->v[2], float(c2.samples[6 * 2048 + 32 + j])) << j;
    }
}

// Limits where the call writes nothing at all.
TEST(GuidedPipeline, CallsOutsideTheLimitsWriteNothing) {
    std::mt19937 rng(1503);
    struct Limit {
        const char* what;
        uint32_t width;
        uint8_t layout;
        uint32_t phase;
        uint16_t bandRows;
    };
    // Each entry breaks one limit and keeps the rest valid. Width 31 is one below the smallest
    // width converted elsewhere in these tests, and the phase entries use layouts 1 and 2, where
    // the phase matters.
    const Limit limits[] = {
        {"width 31", 31, 0, 0, 4},          {"width 16", 16, 1, 0, 4},
        {"width 0", 0, 0, 0, 4},            {"per-cell phase 4", 64, 1, 4, 4},
        {"phase 0xffffffff", 64, 2, 0xffffffffu, 4}, {"bandRows 0", 64, 1, 0, 0},
    };
    for (const Limit& l : limits) {
        // The case is built at least 2 wide so that its planes have content even for width 0; the
        // width under test is set only afterwards.
        GuidedCase g(SourceRect{2, 1, std::max(l.width, 2u), 4}, l.layout != 0);
        g.rect.width = l.width;
        g.planes.fill(rng);
        auto state = makePipelineState();
        state->chromaLayout = ChromaLayout(l.layout);
        state->cellPhase = CellPhase(l.phase);
        Destination dst(3, std::max(l.width, 1u), 4);
        ProbeRecord record(std::max(l.width, 1u), 4);
        const Call call{state.get(), g.yAt(g.planes.y.data()), g.cAt(g.planes.c1.data()), g.cAt(g.planes.c2.data()),
                        g.rect, uint16_t(g.yStride), 0, l.bandRows};
        runProbe<PipelineFamily::Guided, 3>(call, dst, &record);
        // An Expectation with no pixel set matches only an untouched destination.
        EXPECT_TRUE(matchesExpectation(dst, record, Expectation(std::max(l.width, 1u), 4))) << l.what;
    }
}

// A phase above 3 matters only where cells are rebuilt.
TEST(GuidedPipeline, PhaseIsNotReadForFullResolutionChroma) {
    std::mt19937 rng(1504);
    GuidedCase g(SourceRect{0, 0, 48, 3}, false);
    g.planes.fill(rng);
    auto state = makePipelineState();
    // With per-cell chroma this phase would make the call write nothing, so a full match shows
    // that it is ignored here.
    state->cellPhase = CellPhase(9);
    Expectation want(48, 3);
    reference::guidedWalk(want, g, *state, 0, 3);
    Destination dst(1, 48, 3);
    ProbeRecord record(48, 3);
    runGuidedBands({g, *state, 1}, dst, record, {{0, 3}}, GuardedBuffer::Placement::AgainstEnd);
    EXPECT_TRUE(matchesExpectation(dst, record, want));
}

// chromaLayout 2 and above are taken as PerCell: the same bytes as 1.
TEST(GuidedPipeline, LayoutsAboveOneConvertAsPerCell) {
    std::mt19937 rng(1505);
    GuidedCase g(SourceRect{4, 2, 70, 5}, true);
    g.planes.fill(rng);
    auto state = makePipelineState();
    state->cellPhase = CellPhase::Rggb;
    state->chromaLayout = ChromaLayout::PerCell;
    Expectation want(70, 5);
    // The walk runs while the layout is still PerCell, so the expected values do not depend on how
    // the reference treats 2, 3 or 255.
    reference::guidedWalk(want, g, *state, 0, 5);
    for (uint8_t layout : {2, 3, 255}) {
        state->chromaLayout = ChromaLayout(layout);
        Destination dst(8, 70, 5);
        ProbeRecord record(70, 5);
        runGuidedBands({g, *state, 8}, dst, record, {{0, 2}, {2, 3}}, GuardedBuffer::Placement::AgainstStart);
        EXPECT_TRUE(matchesExpectation(dst, record, want)) << "layout " << int(layout);
    }
}

}  // namespace
}  // namespace vantorix::test
