/*
 * Tests the luma-ratio and weighted luma-ratio families, which convert steps of two rows in chunks
 * of 16 columns, mostly at full resolution. In the randomised shape tests a reference walk runs
 * first: it fills the expected pixels and notes the samples it reads, and those notes bound the
 * guarded plane copies that the bands then run on. Bands start on even rows and may run in any
 * order or on threads, since their output rows do not overlap. Tabled tests log the chunk calls to
 * pin rows and columns, and others pin the inputs for which nothing is written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "tests/pipelines/FloatFamilyWalks.h"
#include "tests/pipelines/PipelineHarness.h"

namespace vantorix::test {
namespace {

using Bands = std::vector<std::pair<uint32_t, uint32_t>>;

ChromaWeights randomWeights(std::mt19937& rng) {
    // At least 0.05, so that each weight leaves its mark on the result and no sum of them comes to
    // zero.
    std::uniform_real_distribution<float> u(0.05f, 1.0f);
    ChromaWeights w;
    for (auto& row : w.pixelWeights)
        for (float& v : row) v = u(rng);
    for (float& v : w.siteWeights) v = u(rng);
    return w;
}

// Even cuts of [0, rows) in random order.
Bands evenBands(uint32_t rows, std::mt19937& rng) {
    Bands bands;
    for (uint32_t start = 0; start < rows;) {
        // For 10 rows, two draws of 2 give the counts 6 and min(4, 6) = 4. Starts are always even;
        // the counts are too as long as rows is even, which the callers see to.
        const uint32_t count = std::min(rows - start, 2 * (1 + uint32_t(rng() % 3)));
        bands.push_back({start, count});
        start += count;
    }
    std::shuffle(bands.begin(), bands.end(), rng);
    return bands;
}

Call callOf(const FloatCase& f, const ProcessingState& s, const uint16_t* y, const int16_t* c1, const int16_t* c2,
            uint32_t first, uint32_t count) {
    // The planes come as arguments so that a case can run on its own planes or on guarded copies.
    // The call holds a pointer to the state, which has to outlive it.
    return {&s, y, c1, c2, f.rect, uint16_t(f.yStride), uint16_t(first), uint16_t(count)};
}

// Runs the bands in the given order on copies of the planes that end (or
// start) exactly at what the whole walk reads.
void runBands(PipelineFamily family, int slot, const FloatCase& f, const ProcessingState& s, const Reads& reads,
              const Bands& bands, GuardedBuffer::Placement placement, Destination& dst, ProbeRecord& record) {
    // C1 and C2 share one range. The bounds cover the reads of the whole walk, not of a single
    // band, so the reference walk has to fill reads before this runs.
    const GuardedPlanes copies(f.planes, reads.yRange(), reads.cRange(), reads.cRange(), placement);
    for (const auto& [first, count] : bands)
        runProbeFamily(family, slot, callOf(f, s, copies.yCopy.base(), copies.c1Copy.base(), copies.c2Copy.base(), first, count),
                       dst, &record);
}

struct Shape {
    uint32_t width, height;
    int32_t ox, oy, cox, coy;
};

TEST(LumaRatioPipeline, FullResolutionWalkGivesEveryPixelItsStatedValues) {
    std::mt19937 rng(1601);
    const Shape shapes[] = {{16, 8, 0, 0, 0, 0},  {18, 4, 3, 2, 2, 1},   {40, 6, 2, 2, 1, 1},  {48, 8, 4, 6, 3, 3},
                            {64, 2, 1, 1, 1, 1},  {98, 10, 5, 3, 4, 2},  {190, 6, 2, 4, 2, 2}, {40, 9, 2, 2, 1, 1}};
    int cases = 0;
    for (const Shape& shape : shapes)
        for (uint8_t layout : {0, 1, 2, 3})
            for (int variant = 0; variant < 4; ++variant) {
                // Any layout other than 0 counts as per cell, the value 3 included.
                const bool perCell = layout != 0;
                if (perCell && (shape.ox == 0 || shape.oy == 0)) continue;  // per-cell needs a border
                const int32_t step = perCell && variant == 3 ? 1 : 2;
                FloatCase f(shape.width, shape.height, shape.ox, shape.oy, shape.cox, shape.coy, step, step, perCell);
                f.planes.fill(rng);
                auto s = makePipelineState();
                f.apply(*s);
                s->chromaLayout = ChromaLayout(layout);
                // Bit 0 of variant switches the knee curve and bit 1 the bottom-up order, so the
                // four variants cover each pairing. Variant 3 has both, and per cell also the
                // chroma step of 1.
                s->flags = (variant & 1 ? KneeCurveOnPlanes : 0u) | (variant & 2 ? BottomUpRows : 0u);
                s->knee = randomCurve(rng);
                s->blackLevel = float(rng() % 300) + 0.5f;
                s->lumaFloor = 1.0f + float(rng() % 40);
                // Set after f.apply, so that nothing apply writes can replace the zeros.
                if (!perCell && variant == 2) s->chromaStepX = s->chromaStepY = 0;  // not read without cells
                const int slot = int(rng() % 10);
                // Height 9 gives the bands 8 rows while the expectation still spans 9, so a write
                // to row 8 would fail the comparison.
                const uint32_t rows = shape.height & ~1u;  // an odd height leaves its last row to nobody
                SCOPED_TRACE(::testing::Message() << "width " << shape.width << " height " << shape.height << " layout "
                                                  << int(layout) << " variant " << variant << " slot " << slot);
                Expectation want(shape.width, shape.height);
                Reads reads;
                reference::lumaRatioWalk(want, f, *s, 0, rows, reads);
                for (auto placement : kPlacements) {
                    Destination dst(slot, shape.width, shape.height);
                    ProbeRecord record(shape.width, shape.height);
                    // evenBands draws anew for each placement, so the runs meet different cuts and
                    // orders of the same image.
                    runBands(PipelineFamily::LumaRatio, slot, f, *s, reads, evenBands(rows, rng), placement, dst, record);
                    EXPECT_TRUE(matchesExpectation(dst, record, want));
                }
                ++cases;
            }
    // The first shape has zero offsets and runs only with layout 0, so the count is 8 * 4 * 4 - 3
    // * 4 = 116. The bound catches a skip condition that starts to swallow more than that.
    EXPECT_GT(cases, 90);
}

TEST(WeightedPipeline, FullResolutionWalkGivesEveryPixelItsStatedValues) {
    std::mt19937 rng(1602);
    // Every width is even and at least 18, since this family writes nothing at 16 or at odd
    // widths. The heights are even too, which evenBands needs to cut even counts.
    const Shape shapes[] = {{18, 8, 2, 2, 1, 1},  {40, 6, 2, 2, 1, 1},  {48, 8, 4, 4, 2, 2}, {64, 2, 2, 2, 1, 1},
                            {98, 10, 3, 2, 2, 1}, {190, 4, 2, 6, 3, 3}, {34, 12, 2, 2, 1, 1}};
    int cases = 0;
    for (const Shape& shape : shapes)
        for (int variant = 0; variant < 6; ++variant) {
            FloatCase f(shape.width, shape.height, shape.ox, shape.oy, shape.cox, shape.coy, 2, 2, true);
            f.planes.fill(rng);
            auto s = makePipelineState();
            f.apply(*s);
            s->chromaLayout = ChromaLayout(variant % 3);  // not read
            s->flags = (variant & 1 ? KneeCurveOnPlanes : 0u) | (variant & 2 ? BottomUpRows : 0u);
            s->knee = randomCurve(rng);
            s->c1Weights = randomWeights(rng);
            s->c2Weights = randomWeights(rng);
            s->blackLevel = float(rng() % 300) + 0.25f;
            s->lumaFloor = 1.0f + float(rng() % 40);
            const int slot = int(rng() % 10);
            SCOPED_TRACE(::testing::Message() << "width " << shape.width << " height " << shape.height << " variant "
                                              << variant << " slot " << slot);
            Expectation want(shape.width, shape.height);
            Reads reads;
            // One band over the full height. The check that follows guards the reference itself: a
            // pixel left unset here would demand a gap from the pipeline.
            reference::weightedWalk(want, f, *s, 0, shape.height, reads);
            // Every pixel of the image is written.
            for (const auto& p : want.pixels) ASSERT_TRUE(p.has_value());
            for (auto placement : kPlacements) {
                Destination dst(slot, shape.width, shape.height);
                ProbeRecord record(shape.width, shape.height);
                // Each band writes rows shifted up by one against its own, yet together they have
                // to fill the image whatever their order.
                runBands(PipelineFamily::WeightedLumaRatio, slot, f, *s, reads, evenBands(shape.height, rng), placement,
                         dst, record);
                EXPECT_TRUE(matchesExpectation(dst, record, want));
            }
            ++cases;
        }
    EXPECT_EQ(cases, 7 * 6);
}

// Bands of the weighted walk write the rows one behind them.
TEST(WeightedPipeline, BandsWriteTheRowsOneBehindThem) {
    std::mt19937 rng(1603);
    FloatCase f(40, 8, 2, 2, 1, 1, 2, 2, true);
    f.planes.fill(rng);
    auto s = makePipelineState();
    f.apply(*s);
    struct Row {
        uint32_t bandStart, bandRows;
        bool bottomUp;
        std::vector<uint32_t> memoryRows;
    };
    // A step at row r writes rows r - 1 and r, and the step at 0 has only row 0 to write. A band
    // that ends at the height, 8, adds the last row: {6, 2} writes 5 and 6 and then 7, and {8, 0}
    // writes 7 although it has no rows of its own. {4, 0} ends earlier and writes nothing.
    // Bottom-up turns row o into 7 - o, so rows 1 and 2 become 6 and 5.
    const Row rows[] = {
        {0, 2, false, {0}},       {2, 2, false, {1, 2}}, {4, 2, false, {3, 4}}, {6, 2, false, {5, 6, 7}},
        {2, 2, true, {5, 6}},     {8, 0, false, {7}},    {4, 0, false, {}},     {0, 8, false, {0, 1, 2, 3, 4, 5, 6, 7}},
        {0, 2, true, {7}},
    };
    for (const Row& row : rows) {
        s->flags = row.bottomUp ? BottomUpRows : 0u;
        Destination dst(0, 40, 8);
        ProbeRecord record(40, 8);
        runProbe<PipelineFamily::WeightedLumaRatio, 0>(
            callOf(f, *s, f.planes.y.data(), f.planes.c1.data(), f.planes.c2.data(), row.bandStart, row.bandRows), dst,
            &record);
        std::vector<uint32_t> written;
        for (uint32_t r = 0; r < 8; ++r) {
            // A row is listed as soon as one of its pixels is written, and then all 40 have to be,
            // so a half-written row fails instead of passing as present.
            uint32_t n = 0;
            for (uint32_t c = 0; c < 40; ++c) n += record.written[size_t(r) * 40 + c].has_value();
            if (n == 0) continue;
            written.push_back(r);
            EXPECT_EQ(n, 40u) << "row " << r;
        }
        EXPECT_EQ(written, row.memoryRows) << "band " << row.bandStart << " + " << row.bandRows;
    }
}

TEST(LumaRatioPipeline, BottomUpRowsOfAStep) {
    FloatCase f(16, 8, 0, 0, 0, 0, 2, 2, false);
    auto s = makePipelineState();
    f.apply(*s);
    s->flags = BottomUpRows;
    Destination dst(1, 16, 8);
    std::vector<ptrdiff_t> log;
    const pipelines::BandArguments args{dst.data(), s.get(), f.planes.y.data(), f.planes.c1.data(), f.planes.c2.data(),
                                        &f.rect, uint16_t(f.yStride), 2, 2, nullptr, 0};
    // Width 16 is a single chunk, so the step makes two calls. The log keeps call order, which
    // pins that row r comes before row r + 1 even though it lies lower in memory.
    pipelines::convertBandWith<PipelineFamily::LumaRatio, 1>(args, CallLog{&dst, &log});
    // Step r = 2: row r to output row 5, row r + 1 to output row 4.
    EXPECT_EQ(log, (std::vector<ptrdiff_t>{5 * 16, 4 * 16}));
}

// finishBlock runs of one step, as (memory row, column) in call order.
template <PipelineFamily Family>
std::vector<std::pair<ptrdiff_t, ptrdiff_t>> stepRuns(uint32_t width, uint32_t bandStart) {
    FloatCase f(width, 8, 2, 2, 1, 1, 2, 2, true);
    auto s = makePipelineState();
    f.apply(*s);
    s->chromaLayout = ChromaLayout::PerCell;
    Destination dst(0, width, 8);
    std::vector<ptrdiff_t> log;
    // Two band rows make exactly one step. The planes are left unfilled, as the log takes
    // positions and not values.
    const pipelines::BandArguments args{dst.data(), s.get(), f.planes.y.data(), f.planes.c1.data(), f.planes.c2.data(),
                                        &f.rect, uint16_t(f.yStride), uint16_t(bandStart), 2, nullptr, 0};
    pipelines::convertBandWith<Family, 0>(args, CallLog{&dst, &log});
    std::vector<std::pair<ptrdiff_t, ptrdiff_t>> runs;
    // A logged value is a pixel offset from the start of the image: at width 40, offset 87 is row
    // 2, column 7.
    for (ptrdiff_t p : log) runs.push_back({p / width, p % width});
    return runs;
}

TEST(FloatFamilies, ChunksOfAStepSitAtTheTabledColumns) {
    using Runs = std::vector<std::pair<ptrdiff_t, ptrdiff_t>>;
    EXPECT_EQ(stepRuns<PipelineFamily::LumaRatio>(16, 2), (Runs{{2, 0}, {3, 0}}));
    // 40 % 16 is 8, so the second chunk starts at column 8 and writes columns 8 to 15 again. Both
    // rows of a chunk are finished before the next chunk begins.
    EXPECT_EQ(stepRuns<PipelineFamily::LumaRatio>(40, 2), (Runs{{2, 0}, {3, 0}, {2, 8}, {3, 8}, {2, 24}, {3, 24}}));
    EXPECT_EQ(stepRuns<PipelineFamily::LumaRatio>(64, 2),
              (Runs{{2, 0}, {3, 0}, {2, 16}, {3, 16}, {2, 32}, {3, 32}, {2, 48}, {3, 48}}));
    // Weighted: first chunk, interior and last chunks one column left, right edge.
    EXPECT_EQ(stepRuns<PipelineFamily::WeightedLumaRatio>(40, 2),
              (Runs{{1, 0}, {2, 0}, {1, 7}, {2, 7}, {1, 23}, {2, 23}, {1, 24}, {2, 24}}));
    // 48 % 16 is 0, so the first chunk counts as 16 wide and the next starts one column left of
    // that, at 15. The chunk at 31 ends at column 46, and the right-edge block at 48 - 16 = 32
    // supplies column 47.
    EXPECT_EQ(stepRuns<PipelineFamily::WeightedLumaRatio>(48, 2),
              (Runs{{1, 0}, {2, 0}, {1, 15}, {2, 15}, {1, 31}, {2, 31}, {1, 32}, {2, 32}}));
    // The smallest width that converts: the chunk at 2 - 1 = 1 reaches column 16, and the
    // right-edge block at 18 - 16 = 2 brings column 17.
    EXPECT_EQ(stepRuns<PipelineFamily::WeightedLumaRatio>(18, 2), (Runs{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    // The first step writes only its lower row.
    EXPECT_EQ(stepRuns<PipelineFamily::WeightedLumaRatio>(18, 0), (Runs{{0, 0}, {0, 1}, {0, 2}}));
}

// Column 15 ends up holding the second chunk's block pixel 16 − f, never the
// first chunk's filler; the right edge's last pixel is block pixel 14 of the
// extra block. Checked through the walk statement on a row where the filler
// differs from every other value.
TEST(WeightedPipeline, FillerIsOverwrittenByTheSecondChunk) {
    std::mt19937 rng(1604);
    // f is width % 16, or 16 where that is 0, so these widths give 2, 10, 8 and 16. The second
    // chunk starts at f - 1, which makes its overlap with the first 15, 7, 9 and 1 columns; at
    // width 48 only column 15 itself is written twice.
    for (uint32_t width : {18u, 26u, 40u, 48u}) {
        FloatCase f(width, 4, 2, 2, 1, 1, 2, 2, true);
        f.planes.fill(rng, Pattern::Noise, Pattern::Noise);
        auto s = makePipelineState();
        f.apply(*s);
        Expectation want(width, 4);
        Reads reads;
        reference::weightedWalk(want, f, *s, 0, 4, reads);
        Destination dst(0, width, 4);
        ProbeRecord record(width, 4);
        runProbe<PipelineFamily::WeightedLumaRatio, 0>(
            callOf(f, *s, f.planes.y.data(), f.planes.c1.data(), f.planes.c2.data(), 0, 4), dst, &record);
        EXPECT_TRUE(matchesExpectation(dst, record, want)) << "width " << width;
        // Pixel 15 of row 1 is the reconstruction at Y column originX + 15
        // (the second chunk's block pixel 16 − f), as is every pixel.
        const BlockCall at15{reconstruction::makePlanePosition(2 - 2 + 2, 2 - 2 + int32_t(width % 16 ? width % 16 : 16)),
                             reconstruction::makePlanePosition(1 - 1 + 1, 1 - 1 + int32_t(width % 16 ? width % 16 : 16) / 2),
                             f.planes.y.data(), f.planes.c1.data(), f.planes.c2.data(), f.yStride, f.cPitch};
        // The block belongs to the step at row 2, which writes output rows 1 and 2, so its row 0
        // is output row 1.
        const BlockRows second = rowsOf(reconstruction::reference::weightedBlock(at15, nullptr, s->blackLevel, s->lumaFloor,
                                                                                  s->c1Weights, s->c2Weights));
        // The second chunk starts at column f0 - 1, so column 15 is its pixel 15 - (f0 - 1) = 16 -
        // f0: pixel 14 at width 18, pixel 0 at width 48.
        const uint32_t f0 = width % 16 ? width % 16 : 16;
        // Asserted and not merely expected, because the next line dereferences the value.
        ASSERT_TRUE(record.written[1 * width + 15].has_value());
        EXPECT_TRUE(sameFloat(record.written[1 * width + 15]->v[1], second.row[0][16 - f0].v[1])) << "width " << width;
    }
}

// Limits where a call writes nothing.
TEST(FloatFamilies, CallsOutsideTheLimitsWriteNothing) {
    std::mt19937 rng(1605);
    struct Limit {
        const char* what;
        PipelineFamily family;
        uint32_t width;
        uint8_t layout;
        int32_t stepX, stepY;
    };
    // The luma-ratio rows with a zero step use layouts 1 and 2, since with layout 0 that family
    // converts without reading the steps. The weighted family refuses a zero step under layout 0
    // as well. Its width limits are two separate rules: 14 and 16 are too narrow although even,
    // while 41 is wide enough but odd.
    const Limit limits[] = {
        {"luma-ratio width 15", PipelineFamily::LumaRatio, 15, 0, 2, 2},
        {"luma-ratio width 8 per cell", PipelineFamily::LumaRatio, 8, 1, 2, 2},
        {"luma-ratio per cell, step x 0", PipelineFamily::LumaRatio, 40, 1, 0, 2},
        {"luma-ratio per cell, step y 0", PipelineFamily::LumaRatio, 40, 2, 2, 0},
        {"weighted width 16", PipelineFamily::WeightedLumaRatio, 16, 1, 2, 2},
        {"weighted width 14", PipelineFamily::WeightedLumaRatio, 14, 1, 2, 2},
        {"weighted odd width 41", PipelineFamily::WeightedLumaRatio, 41, 1, 2, 2},
        {"weighted odd width 17", PipelineFamily::WeightedLumaRatio, 17, 1, 2, 2},
        {"weighted step x 0", PipelineFamily::WeightedLumaRatio, 40, 0, 0, 2},
        {"weighted step y 0", PipelineFamily::WeightedLumaRatio, 40, 1, 2, 0},
    };
    for (const Limit& l : limits) {
        // The case is built with steps of 2 even where the table says 0. The tabled layout and
        // steps go into the state afterwards, so the limit under test is the one the call sees.
        FloatCase f(l.width, 4, 2, 2, 1, 1, 2, 2, true);
        f.planes.fill(rng);
        auto s = makePipelineState();
        f.apply(*s);
        s->chromaLayout = ChromaLayout(l.layout);
        s->chromaStepX = l.stepX;
        s->chromaStepY = l.stepY;
        Destination dst(6, l.width, 4);
        ProbeRecord record(l.width, 4);
        runProbeFamily(l.family, 6, callOf(f, *s, f.planes.y.data(), f.planes.c1.data(), f.planes.c2.data(), 0, 4), dst,
                       &record);
        // An expectation with no pixel set: a single written pixel fails the row.
        EXPECT_TRUE(matchesExpectation(dst, record, Expectation(l.width, 4))) << l.what;
    }
}

// Chroma steps of 0 are not read where nothing divides by them: the
// de-squeeze path of both families converts as usual.
TEST(FloatFamilies, StepZeroIsNotReadOnTheDesqueezePath) {
    std::mt19937 rng(1606);
    FloatCase f(32, 8, 2, 2, 2, 2, 2, 2, false);
    f.planes.fill(rng);
    auto s = makePipelineState();
    f.apply(*s);
    // Factor200 turns the 8 source rows into 4 output rows, hence the height of the destination
    // and record.
    s->desqueeze = DesqueezeMode::Factor200;
    for (PipelineFamily family : {PipelineFamily::LumaRatio, PipelineFamily::WeightedLumaRatio}) {
        const auto run = [&](int32_t step) {
            // The step is the only thing that differs between two runs of a family, so unequal
            // images would mean that it was read.
            s->chromaStepX = s->chromaStepY = step;
            Destination dst(2, 32, 4);
            ProbeRecord record(32, 4);
            runProbeFamily(family, 2, callOf(f, *s, f.planes.y.data(), f.planes.c1.data(), f.planes.c2.data(), 0, 8), dst,
                           &record);
            return dst.image.image();
        };
        const std::string withSteps = run(2);
        // Two runs that wrote nothing would also be equal, so the image is first shown to differ
        // from one filled with 0xa5.
        EXPECT_NE(withSteps, std::string(withSteps.size(), char(0xa5)));
        EXPECT_EQ(run(0), withSteps);
    }
}

TEST(FloatFamiliesConcurrent, BandsOnThreadsGiveTheStatedImage) {
    std::mt19937 rng(1607);
    for (PipelineFamily family : {PipelineFamily::LumaRatio, PipelineFamily::WeightedLumaRatio}) {
        // 66 % 16 is 2, so the second chunk overlaps nearly all of the first. That rewriting stays
        // within one band's rows and so within one thread.
        FloatCase f(66, 24, 2, 2, 1, 1, 2, 2, true);
        f.planes.fill(rng);
        auto s = makePipelineState();
        f.apply(*s);
        s->chromaLayout = ChromaLayout::PerCell;
        s->flags = BottomUpRows | KneeCurveOnPlanes;
        s->c1Weights = randomWeights(rng);
        s->c2Weights = randomWeights(rng);
        Expectation want(66, 24);
        Reads reads;
        if (family == PipelineFamily::LumaRatio)
            reference::lumaRatioWalk(want, f, *s, 0, 24, reads);
        else
            reference::weightedWalk(want, f, *s, 0, 24, reads);
        // All threads share this destination and record without a lock. That works because no two
        // bands write the same row, also in the weighted family, where each band is shifted up by
        // one row.
        Destination dst(5, 66, 24);
        ProbeRecord record(66, 24);
        std::vector<std::thread> threads;
        for (const auto& [first, count] : evenBands(24, rng))
            threads.emplace_back([&, first = first, count = count] {
                runProbeFamily(family, 5,
                               callOf(f, *s, f.planes.y.data(), f.planes.c1.data(), f.planes.c2.data(), first, count),
                               dst, &record);
            });
        // Joined before the comparison, which reads what the threads write.
        for (std::thread& t : threads) t.join();
        EXPECT_TRUE(matchesExpectation(dst, record, want)) << "family " << int(family);
    }
}

}  // namespace
}  // namespace vantorix::test
