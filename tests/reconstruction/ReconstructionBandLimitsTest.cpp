// Bands outside their limits are the host's error: debug builds assert,
// other builds read and write nothing. Each case runs on input planes whose
// readable samples are exactly what the band reads within its limits (chroma
// steps of 2, the case's own width, rows and geometry), against a guard page
// at their end and then at their start, so that a band that went ahead with
// the bad value and read past that memory faults; in builds without the
// assertion every output sample and sentinel row must keep its sentinel.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "reconstruction/ReconstructionBands.h"
#include "tests/reconstruction/BandPlanes.h"
#include "tests/support/BandExtents.h"

namespace vantorix::reconstruction {
namespace {

using test::BandOutputs;
using test::GuardedPlane;

struct LimitCase {
    const char* what;
    ReconstructionMethod method;
    int32_t width, firstRow, rowCount;
    std::function<void(ProcessingState&)> change;
};

ReconstructionBand bandOf(ReconstructionMethod method) {
    return method == Guided      ? reconstructBandGuided
           : method == LumaRatio ? reconstructBandLumaRatio
                                 : reconstructBandWeighted;
}

// A state within every limit for the cases' widths of 32 or more: steps 2,
// active area of 24 × 6 at (2, 2) inside the rows.
std::unique_ptr<ProcessingState> limitState() {
    auto state = test::makeBandState();
    state->lumaFloor = 1.0f;
    state->knee = test::bendingKnee();
    state->lumaGeometry = {24, 6, 2, 2};
    state->chromaGeometry = {12, 3, 1, 1};
    for (ChromaWeights* w : {&state->c1Weights, &state->c2Weights}) {
        for (auto& row : w->pixelWeights)
            for (float& v : row) v = 0.25f;
        for (float& v : w->siteWeights) v = 0.25f;
    }
    return state;
}

template <class T>
void fillNoise(GuardedPlane<T>& plane, std::mt19937& rng) {
    for (size_t i = 0; i < plane.count(); ++i) plane.samples()[i] = T(rng() % 4096);
}

void expectRefused(const LimitCase& c, std::mt19937& rng) {
    SCOPED_TRACE(c.what);
    auto state = limitState();
    const test::BandExtents reads = test::bandExtents(c.method, *state, c.width, c.firstRow, c.rowCount);
    c.change(*state);
    constexpr int32_t kOutputRows = 12;
    for (const auto placement :
         {test::GuardedBuffer::Placement::AgainstEnd, test::GuardedBuffer::Placement::AgainstStart}) {
        GuardedPlane<uint16_t> y(reads.yReads, placement);
        GuardedPlane<int16_t> c1(reads.cReads, placement), c2(reads.cReads, placement);
        fillNoise(y, rng);
        fillNoise(c1, rng);
        fillNoise(c2, rng);
        const auto run = [&](BandOutputs& o) {
            bandOf(c.method)(o.yOrigin(), o.c1Origin(), o.c2Origin(), y.origin(), c1.origin(), c2.origin(), state.get(),
                             uint16_t(c.width), uint16_t(c.firstRow), uint16_t(c.rowCount));
        };
        BandOutputs out(c.width, kOutputRows, 0);
        EXPECT_DEBUG_DEATH(run(out), "");
#ifdef NDEBUG
        test::expectNothingWritten(test::writtenBy(c.width, kOutputRows, run));
#endif
    }
}

const auto kNoChange = [](ProcessingState&) {};

const auto steps = [](int32_t x, int32_t y) {
    return [x, y](ProcessingState& s) {
        s.chromaStepX = x;
        s.chromaStepY = y;
    };
};

TEST(ReconstructionBandLimitsDeathTest, BandsBelowTheLimitsAreRefused) {
    const LimitCase cases[] = {
        {"guided, width below 32", Guided, 30, 0, 4, kNoChange},
        {"guided, odd width", Guided, 33, 0, 4, kNoChange},
        {"luma ratio, width below 16", LumaRatio, 14, 0, 4, kNoChange},
        {"luma ratio, odd width", LumaRatio, 33, 0, 4, kNoChange},
        {"luma ratio, odd first row", LumaRatio, 32, 1, 4, kNoChange},
        {"luma ratio, odd row count", LumaRatio, 32, 0, 3, kNoChange},
        {"weighted, active width + 2 below 16", WeightedLumaRatio, 32, 2, 4,
         [](ProcessingState& s) { s.lumaGeometry.activeWidth = 12; }},
        {"weighted, odd active width", WeightedLumaRatio, 32, 2, 4,
         [](ProcessingState& s) { s.lumaGeometry.activeWidth = 25; }},
        {"weighted, odd width", WeightedLumaRatio, 33, 2, 4, kNoChange},
        {"weighted, odd first row", WeightedLumaRatio, 32, 3, 4, kNoChange},
        {"weighted, odd row count", WeightedLumaRatio, 32, 2, 3, kNoChange},
        // The planes hold 2 · oy + ah = 10 rows.
        {"weighted, band 2 rows past the planes' rows", WeightedLumaRatio, 32, 2, 10, kNoChange},
        {"weighted, band far past the planes' rows", WeightedLumaRatio, 32, 8, 60000, kNoChange},
    };
    std::mt19937 rng(1);
    for (const LimitCase& c : cases) expectRefused(c, rng);
}

// The kernels work on 2x2 cells and the read extents hold for chroma steps
// of 2 only: any other step, zero and negative ones included, is refused.
TEST(ReconstructionBandLimitsDeathTest, ChromaStepsOtherThanTwoAreRefused) {
    const int32_t stepPairs[][2] = {{1, 2}, {2, 1},   {3, 2}, {2, 3}, {-2, 2}, {2, -2}, {1, 1},
                                    {3, 3}, {-2, -2}, {0, 2}, {2, 0}, {4, 2},  {2, 4}};
    std::mt19937 rng(2);
    for (const ReconstructionMethod method : {LumaRatio, WeightedLumaRatio})
        for (const auto& [x, y] : stepPairs) {
            const std::string what = std::string(method == LumaRatio ? "luma ratio" : "weighted") + ", steps " +
                                     std::to_string(x) + " × " + std::to_string(y);
            // Weighted: the band that ends the active area, one step more.
            expectRefused({what.c_str(), method, 32, 2, method == LumaRatio ? 8 : 6, steps(x, y)}, rng);
        }
}

// The weighted band's active area must lie inside the rows (0 ≤ ox,
// ox + aw ≤ width) with 0 ≤ oy; otherwise its margin columns (or rows) would
// fall outside the planes. Checked in every build, not only by an assertion.
TEST(ReconstructionBandLimitsDeathTest, WeightedAreaOutsideTheRowsIsRefused) {
    const auto area = [](int32_t aw, int32_t ah, int32_t ox, int32_t oy) {
        return [=](ProcessingState& s) { s.lumaGeometry = {aw, ah, ox, oy}; };
    };
    const LimitCase cases[] = {
        {"origin x −2", WeightedLumaRatio, 32, 2, 4, area(24, 6, -2, 2)},
        {"origin x −1", WeightedLumaRatio, 32, 2, 4, area(24, 6, -1, 2)},
        {"area 2 columns beyond the row", WeightedLumaRatio, 32, 2, 4, area(24, 6, 10, 2)},
        {"area as wide as the row, origin 2", WeightedLumaRatio, 32, 2, 4, area(32, 6, 2, 2)},
        {"origin y −2", WeightedLumaRatio, 32, 2, 4, area(24, 6, 2, -2)},
        {"origin x and width far beyond", WeightedLumaRatio, 32, 2, 4, area(0x7ffffffe, 6, 0x7ffffff0, 2)},
    };
    std::mt19937 rng(3);
    for (const LimitCase& c : cases) expectRefused(c, rng);
}

}  // namespace
}  // namespace vantorix::reconstruction
