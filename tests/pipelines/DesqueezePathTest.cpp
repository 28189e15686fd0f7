/*
 * Drives the de-squeeze path of the three pipeline families and compares what it writes with a
 * plain reference walk. A case owns planes with a border around the source rectangle; the band
 * runner copies them into guarded buffers and converts band after band into one destination and
 * one record, which the test then checks together. Bands have to start at multiples of the mode's
 * den, because a band's first output row is bandStart / den * num. Smaller tabled tests pin output
 * rows, strip columns, the width limit and modes above 6.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/pipelines/DesqueezeWalk.h"
#include "tests/pipelines/PipelineHarness.h"

namespace vantorix::test {
namespace {

constexpr PipelineFamily kFamilies[] = {PipelineFamily::Guided, PipelineFamily::LumaRatio,
                                        PipelineFamily::WeightedLumaRatio};

// Runs the bands in the given order, each on copies of the planes that end
// (or start) exactly at the rectangle.
void runDesqueezeBands(PipelineFamily family, int slot, const DesqueezeCase& d, const ProcessingState& state,
                       Destination& dst, ProbeRecord* record, const std::vector<std::pair<uint32_t, uint32_t>>& bands,
                       GuardedBuffer::Placement placement) {
    // One set of copies serves all bands. at() steps 3 rows and 3 columns in from each base, so
    // the offsets stay those of the full bordered planes.
    const GuardedPlanes copies(d.planes, d.range(), d.range(), d.range(), placement);
    for (const auto& [first, count] : bands) {
        const Call call{&state, d.at(copies.yCopy.base()), d.at(copies.c1Copy.base()), d.at(copies.c2Copy.base()),
                        d.rect, uint16_t(d.stride), uint16_t(first), uint16_t(count)};
        runProbeFamily(family, slot, call, dst, record);
    }
}

// Bands cut at random multiples of den, the last one reaching to the next
// multiple of den at or above the height; in random order.
std::vector<std::pair<uint32_t, uint32_t>> denBands(uint32_t height, uint32_t den, std::mt19937& rng) {
    std::vector<std::pair<uint32_t, uint32_t>> bands;
    for (uint32_t start = 0; start < height;) {
        // With den 4 and height 10, draws of 0 and 1 give the bands {0, 4} and {4, 8}. The second
        // ends at 12, past the height, but its group at row 8 would begin at output row 6, which
        // is already the output height, so that group writes nothing.
        const uint32_t count = den * (1 + uint32_t(rng() % 3));
        bands.push_back({start, count});
        start += count;
    }
    // Shuffled because the image must not depend on the order in which bands are converted.
    std::shuffle(bands.begin(), bands.end(), rng);
    return bands;
}

TEST(DesqueezePath, EveryFamilyGivesEveryOutputPixelItsResampledValues) {
    std::mt19937 rng(1511);
    // Width 16 is a single strip and 48 is three that meet exactly; at the other widths the first
    // two strips overlap.
    const uint32_t widths[] = {16, 17, 40, 48, 63, 130};
    int cases = 0;
    for (PipelineFamily family : kFamilies)
        for (uint32_t mode = 1; mode <= 6; ++mode)
            for (uint32_t width : widths) {
                // The height is one to four whole groups plus a remainder below den, so tails too
                // short for a group turn up as well: mode 5 gives 9 to 44 rows.
                const SourceRect rect{rng() % 2 ? 0u : uint32_t(1 + rng() % 7), rng() % 2 ? 0u : uint32_t(1 + rng() % 5),
                                      width, kDen[mode] * (1 + uint32_t(rng() % 4)) + uint32_t(rng() % kDen[mode])};
                DesqueezeCase d(rect);
                d.planes.fill(rng);
                auto state = makePipelineState();
                state->desqueeze = DesqueezeMode(mode);
                // The reference applies the knee curve only to a float family with full-resolution
                // layout and KneeCurveOnPlanes set. Layout and flag are drawn separately, so
                // combinations where the curve must stay out are met too.
                state->chromaLayout = ChromaLayout(rng() % 3);
                state->flags = (rng() % 2 ? BottomUpRows : 0u) | (rng() % 2 ? KneeCurveOnPlanes : 0u);
                state->knee = randomCurve(rng);
                const int slot = int(rng() % 10);
                const uint32_t height = outputHeight(rect, mode);
                SCOPED_TRACE(::testing::Message() << "family " << int(family) << " mode " << mode << " width " << width
                                                  << " rect (" << rect.x << ", " << rect.y << ") height "
                                                  << rect.height << " layout " << int(state->chromaLayout)
                                                  << " flags 0x" << std::hex << state->flags << " slot " << slot);
                Expectation want(width, height);
                // The walk takes the whole height as one band while the pipeline gets it cut up,
                // so equality also shows that the cuts leave no trace.
                reference::desqueezeWalk(want, d, *state, family, 0, rect.height);
                for (auto placement : kPlacements) {
                    // A fresh destination and record for each placement, so that pixels from one
                    // run cannot hide gaps in the next.
                    Destination dst(slot, width, height);
                    ProbeRecord record(width, height);
                    runDesqueezeBands(family, slot, d, *state, dst, &record, denBands(rect.height, kDen[mode], rng),
                                      placement);
                    EXPECT_TRUE(matchesExpectation(dst, record, want));
                }
                ++cases;
            }
    EXPECT_EQ(cases, 3 * 6 * 6);
}

// Which output rows one band writes, for the tabled cases.
std::vector<uint32_t> rowsWritten(const ProbeRecord& record) {
    std::vector<uint32_t> rows;
    // Column 0 stands for its whole row: the images passed in are 16 wide, a single strip starting
    // there. Rows come out in ascending memory order, whatever order they were written in.
    for (uint32_t r = 0; r < record.height; ++r)
        if (record.written[size_t(r) * record.width]) rows.push_back(r);
    return rows;
}

TEST(DesqueezePath, GroupsOfABandWriteTheTabledRows) {
    struct Row {
        uint32_t mode, height, bandStart, bandRows;
        bool bottomUp;
        std::vector<uint32_t> memoryRows;
    };
    // Factor180 has den 9 and num 5, so the band at 9 begins at output row 9 / 9 * 5 = 5 and its
    // one group fills rows 5 to 9. The bottom-up case of mode 3 covers all ten rows, so mirroring
    // leaves its list unchanged.
    const Row rows[] = {
        {1, 24, 8, 8, false, {6, 7, 8, 9, 10, 11}},          // Factor133: groups at +8 and +12
        {1, 24, 8, 8, true, {6, 7, 8, 9, 10, 11}},           // H = 18: rows 6…11 mirror to 11…6
        {1, 25, 24, 1, false, {}},                           // the group at row 24 of a 25-row image: o = 18 = H
        {6, 24, 4, 6, false, {2, 3, 4}},                     // Factor200: one row per group
        {5, 18, 9, 9, false, {5, 6, 7, 8, 9}},               // Factor180
        {3, 16, 0, 16, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, 9, 3, 0, false, {}},                             // bandRows 0
    };
    std::mt19937 rng(1512);
    for (const Row& row : rows)
        for (PipelineFamily family : kFamilies) {
            const SourceRect rect{2, 1, 16, row.height};
            DesqueezeCase d(rect);
            d.planes.fill(rng);
            auto state = makePipelineState();
            state->desqueeze = DesqueezeMode(row.mode);
            state->flags = row.bottomUp ? BottomUpRows : 0u;
            const uint32_t height = outputHeight(rect, row.mode);
            Destination dst(4, 16, height);
            ProbeRecord record(16, height);
            runDesqueezeBands(family, 4, d, *state, dst, &record, {{row.bandStart, row.bandRows}},
                              GuardedBuffer::Placement::AgainstEnd);
            EXPECT_EQ(rowsWritten(record), row.memoryRows) << "mode " << row.mode << " band " << row.bandStart;
        }
}

// Strips of a row: width 40 gives strips at 0, 8 and 24; width 16 one strip.
TEST(DesqueezePath, StripsOfARowSitAtTheTabledColumns) {
    const std::pair<uint32_t, std::vector<ptrdiff_t>> cases[] = {{16, {0}}, {40, {0, 8, 24}}, {48, {0, 16, 32}}};
    for (const auto& [width, pixels] : cases) {
        const SourceRect rect{0, 0, width, 2};
        DesqueezeCase d(rect);
        auto state = makePipelineState();
        state->desqueeze = DesqueezeMode::Factor200;
        Destination dst(9, width, 1);
        std::vector<ptrdiff_t> log;
        const pipelines::BandArguments args{dst.data(), state.get(), d.at(d.planes.y.data()), d.at(d.planes.c1.data()),
                                            d.at(d.planes.c2.data()), &rect, uint16_t(d.stride), 0, 2, nullptr, 0};
        // The planes stay unfilled because only positions are logged. Two source rows give one
        // output row, so a logged pixel offset is directly the strip's column.
        pipelines::convertBandWith<PipelineFamily::LumaRatio, 9>(args, CallLog{&dst, &log});
        EXPECT_EQ(log, pixels) << "width " << width;
    }
}

TEST(DesqueezePath, WidthsBelowTheStripWriteNothing) {
    std::mt19937 rng(1513);
    for (PipelineFamily family : kFamilies)
        for (uint32_t width : {15u, 8u, 1u}) {
            // No 16-column strip fits into these widths, so the expectation stays empty and the
            // six output rows (8 / 4 * 3) must be left alone.
            const SourceRect rect{1, 1, width, 8};
            DesqueezeCase d(rect);
            d.planes.fill(rng);
            auto state = makePipelineState();
            state->desqueeze = DesqueezeMode::Factor133;
            Destination dst(0, width, 6);
            ProbeRecord record(width, 6);
            runDesqueezeBands(family, 0, d, *state, dst, &record, {{0, 8}}, GuardedBuffer::Placement::AgainstEnd);
            EXPECT_TRUE(matchesExpectation(dst, record, Expectation(width, 6))) << "width " << width;
        }
}

// A mode above 6 converts as Disabled: the full-resolution path's bytes.
TEST(DesqueezePath, ModesAboveSixConvertAtFullResolution) {
    std::mt19937 rng(1514);
    const SourceRect rect{0, 0, 48, 6};
    DesqueezeCase d(rect);
    d.planes.fill(rng);
    auto state = makePipelineState();
    const auto run = [&](uint32_t mode) {
        // Only the mode changes between runs; planes and the rest of the state are shared, so a
        // difference in the image can come from nothing else.
        state->desqueeze = DesqueezeMode(mode);
        Destination dst(6, 48, 6);
        ProbeRecord record(48, 6);
        runDesqueezeBands(PipelineFamily::Guided, 6, d, *state, dst, &record, {{0, 6}},
                          GuardedBuffer::Placement::AgainstEnd);
        return dst.image.image();
    };
    const std::string fullResolution = run(0);
    // The last two modes have the top bit set and would look like values below 6 if the mode were
    // compared as a signed number.
    for (uint32_t mode : {7u, 8u, 0x80000000u, 0xffffffffu}) EXPECT_EQ(run(mode), fullResolution) << "mode " << mode;
}

}  // namespace
}  // namespace vantorix::test
