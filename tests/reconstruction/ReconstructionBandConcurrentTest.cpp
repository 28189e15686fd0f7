// Bands of one frame run on threads of their own, all at once, and give the
// planes of one call over the whole height.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "reconstruction/ReconstructionBands.h"
#include "tests/reconstruction/BandPlanes.h"

namespace vantorix::reconstruction {
namespace {

using test::BandInputs;
using test::BandOutputs;
using test::Pattern;

struct BandSetup {
    const char* name;
    ReconstructionBand band;
    uint32_t flags;
};

TEST(ReconstructionBandConcurrent, BandsOnThreadsGiveThePlanesOfOneCall) {
    constexpr int32_t kWidth = 128, kRows = 52;
    // Weighted: the active area is rows 2 … 49, columns 4 … 123.
    constexpr int32_t kOy = 2, kAh = 48;
    std::mt19937 rng(52);
    // One chroma row more than kRows / 2: the luma ratio also reads the chroma row below its
    // block, so the last block, luma rows 50 and 51 on chroma row 25, needs row 26.
    BandInputs in(kWidth, kRows, kWidth / 2, kRows / 2 + 1);
    in.fill(Pattern::Noise, Pattern::Noise, rng);
    auto state = test::makeBandState();
    state->knee = test::bendingKnee();
    state->blackLevel = 32.0f;
    state->lumaFloor = 6.0f;
    state->cellPhase = CellPhase::Bggr;
    state->lumaGeometry = {kWidth - 8, kAh, 4, kOy};
    state->chromaGeometry = {(kWidth - 8) / 2, kAh / 2, 2, kOy / 2};
    for (ChromaWeights* w : {&state->c1Weights, &state->c2Weights}) {
        for (auto& row : w->pixelWeights)
            for (float& v : row) v = 0.25f + float(rng() % 8) / 16.0f;
        for (float& v : w->siteWeights) v = 0.25f;
    }

    const BandSetup setups[] = {{"guided", reconstructBandGuided, 0},
                            {"luma ratio", reconstructBandLumaRatio, 0},
                            {"luma ratio, curve", reconstructBandLumaRatio, KneeCurveOnPlanes},
                            {"weighted", reconstructBandWeighted, 0},
                            {"weighted, curve", reconstructBandWeighted, KneeCurveOnPlanes}};
    for (const BandSetup& s : setups) {
        SCOPED_TRACE(s.name);
        state->flags = s.flags;
        const bool weighted = s.band == reconstructBandWeighted;
        const int32_t first = weighted ? kOy : 0, end = weighted ? kOy + kAh : kRows;
        // Both sets start from the same fill, so samples that neither run writes, such as rows
        // outside the weighted range, compare equal.
        BandOutputs whole(kWidth, kRows, 0x66), banded(kWidth, kRows, 0x66);
        test::runBand(s.band, whole, in, *state, first, end - first);

        // Uneven bands of even starts and counts, each on its own thread.
        std::vector<std::pair<int32_t, int32_t>> bands;
        // Counts grow by 2 and the last is cut to fit: rows 0 … 51 give starts 0, 2, 6, 12, 20,
        // 30, 42 with 10 rows left for the last; the weighted rows 2 … 49 end with 6 rows from 44.
        for (int32_t row = first, count = 2; row < end; row += count, count += 2)
            bands.push_back({row, std::min(count, end - row)});
        std::vector<std::thread> threads;
        // The threads share banded, in and state without a lock, which holds only while each band
        // writes no rows but its own. row and count are copied because the bindings end with each
        // turn of the loop.
        for (const auto& [row, count] : bands)
            threads.emplace_back(
                [&, row = row, count = count] { test::runBand(s.band, banded, in, *state, row, count); });
        // Every band must have finished before banded is read.
        for (std::thread& t : threads) t.join();
        EXPECT_TRUE(test::sameBandOutputs(banded, whole));
    }
}

}  // namespace
}  // namespace vantorix::reconstruction
