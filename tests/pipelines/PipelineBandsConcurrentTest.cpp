/*
 * Checks that an image cut into bands, all running at once on threads of their own, matches the
 * walk's statement for the whole rectangle. Each test fills random planes, has the reference walk
 * state the expected pixels, and turns a list of bands into calls that differ only in their source
 * rows. The threads share one destination and one probe record without a lock, which relies on no
 * two bands writing the same row. Both are read only after the threads are joined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "tests/pipelines/DesqueezeWalk.h"
#include "tests/pipelines/GuidedWalk.h"
#include "tests/pipelines/PipelineHarness.h"

namespace vantorix::test {
namespace {

using Bands = std::vector<std::pair<uint32_t, uint32_t>>;

// Runs every band on a thread of its own, all at once, into one destination.
void runConcurrently(PipelineFamily family, int slot, const std::vector<Call>& calls, Destination& dst,
                     ProbeRecord& record) {
    std::vector<std::thread> threads;
    // Each thread holds its own copy of the call; the other captures are references and stay valid
    // because the join comes before the return.
    for (const Call& call : calls)
        threads.emplace_back([&, call] { runProbeFamily(family, slot, call, dst, &record); });
    for (std::thread& t : threads) t.join();
}

std::vector<Call> callsOf(const Call& whole, const Bands& bands) {
    std::vector<Call> calls;
    for (const auto& [first, count] : bands) {
        Call c = whole;
        c.bandStart = uint16_t(first);
        c.bandRows = uint16_t(count);
        calls.push_back(c);
    }
    return calls;
}

TEST(PipelineBandsConcurrent, GuidedBandsOnThreadsGiveTheStatedImage) {
    std::mt19937 rng(1521);
    // 72 mod 32 is 8, so the chunks start at columns 2, 10 and 42, and the second rewrites 24
    // pixels of the first.
    const SourceRect rect{2, 1, 72, 24};
    GuidedCase g(rect, true);
    g.planes.fill(rng);
    auto state = makePipelineState();
    state->chromaLayout = ChromaLayout::PerCell;
    state->cellPhase = CellPhase::Gbrg;
    state->flags = BottomUpRows;
    Expectation want(rect.width, rect.height);
    reference::guidedWalk(want, g, *state, 0, rect.height);
    const Call whole{state.get(), g.yAt(g.planes.y.data()), g.cAt(g.planes.c1.data()), g.cAt(g.planes.c2.data()),
                     rect, uint16_t(g.yStride), 0, 0};
    for (int trial = 0; trial < 4; ++trial) {
        Bands bands;
        for (uint32_t start = 0; start < rect.height;) {
            const uint32_t count = std::min(rect.height - start, 1 + uint32_t(rng() % 6));
            bands.push_back({start, count});
            start += count;
        }
        // A fresh image and record per trial, so that a row one trial misses is not hidden by an
        // earlier trial's bytes.
        Destination dst(3, rect.width, rect.height);
        ProbeRecord record(rect.width, rect.height);
        runConcurrently(PipelineFamily::Guided, 3, callsOf(whole, bands), dst, record);
        EXPECT_TRUE(matchesExpectation(dst, record, want)) << "trial " << trial;
    }
}

TEST(PipelineBandsConcurrent, DesqueezeBandsOnThreadsGiveTheStatedImage) {
    std::mt19937 rng(1522);
    const SourceRect rect{1, 2, 40, 37};
    DesqueezeCase d(rect);
    d.planes.fill(rng);
    for (PipelineFamily family : {PipelineFamily::Guided, PipelineFamily::WeightedLumaRatio}) {
        auto state = makePipelineState();
        state->desqueeze = DesqueezeMode::Factor150;
        state->flags = KneeCurveOnPlanes;
        const uint32_t height = outputHeight(rect, 2);
        Expectation want(rect.width, height);
        reference::desqueezeWalk(want, d, *state, family, 0, rect.height);
        const Call whole{state.get(), d.at(d.planes.y.data()), d.at(d.planes.c1.data()), d.at(d.planes.c2.data()),
                         rect, uint16_t(d.stride), 0, 0};
        Bands bands;
        // The image has 37 / 3 * 2 = 24 rows, 4 for each of the six full bands; the seventh, {36,
        // 6}, asks for more than the one row left and must write nothing the expectation lacks.
        for (uint32_t start = 0; start < rect.height; start += 6) bands.push_back({start, 6});
        Destination dst(7, rect.width, height);
        ProbeRecord record(rect.width, height);
        runConcurrently(family, 7, callsOf(whole, bands), dst, record);
        EXPECT_TRUE(matchesExpectation(dst, record, want)) << "family " << int(family);
    }
}

}  // namespace
}  // namespace vantorix::test
