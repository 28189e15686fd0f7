#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "reconstruction/BandPlanes.h"
#include "reconstruction/BandSelection.h"
#include "reconstruction/ReconstructionBands.h"
#include "support/ModuleLoader.h"

namespace vantorix::reconstruction {
namespace {

using test::BandInputs;
using test::BandOutputs;
using test::Pattern;

TEST(ReconstructionBandSelection, MethodsOneToThreeGiveTheBandFunctionsAndEveryOtherValueNull) {
    for (int method = 0; method < 256; ++method) {
        const ReconstructionBand want = method == Guided              ? reconstructBandGuided
                                        : method == LumaRatio         ? reconstructBandLumaRatio
                                        : method == WeightedLumaRatio ? reconstructBandWeighted
                                                                      : nullptr;
        EXPECT_EQ(selectReconstructionBand(uint8_t(method)), want) << "method " << method;
    }
}

// Through the shipped module as a host loads it: non-null for 1, 2, 3, null
// for 0, 4 and 255, and each band function gives the planes of the one
// linked into the tests.
TEST(ReconstructionBandSelection, SharedModuleHandsOutTheBandFunctions) {
    test::LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    Vantorix* services = module.services();
    ASSERT_NE(services, nullptr);
    for (const uint8_t method : {0, 4, 255}) EXPECT_EQ(services->selectReconstructionBand(method), nullptr);

    std::mt19937 rng(3);
    BandInputs in(48, 12, 24, 7);
    in.fill(Pattern::Noise, Pattern::Noise, rng);
    auto state = test::makeBandState();
    state->lumaFloor = 4.0f;
    state->lumaGeometry = {40, 8, 4, 2};
    state->chromaGeometry = {20, 4, 2, 1};
    state->c1Weights.siteWeights[0] = state->c2Weights.siteWeights[3] = 1.0f;
    for (auto& row : state->c1Weights.pixelWeights) row[1] = 1.0f;
    for (auto& row : state->c2Weights.pixelWeights) row[2] = 1.0f;
    const ReconstructionBand linked[] = {reconstructBandGuided, reconstructBandLumaRatio, reconstructBandWeighted};
    for (const uint8_t method : {1, 2, 3}) {
        const ReconstructionBand band = services->selectReconstructionBand(method);
        ASSERT_NE(band, nullptr) << "method " << int(method);
        BandOutputs got(48, 12, 0x11), want(48, 12, 0x11);
        test::runBand(band, got, in, *state, 2, 8);
        test::runBand(linked[method - 1], want, in, *state, 2, 8);
        EXPECT_TRUE(test::sameBandOutputs(got, want)) << "method " << int(method);
    }
}

// Bands below the limits are the host's error: debug builds assert, other
// builds refuse them and write nothing.
TEST(ReconstructionBandLimitsDeathTest, BandsBelowTheLimitsAreRefused) {
    struct Case {
        const char* what;
        ReconstructionBand band;
        int32_t width, firstRow, rowCount;
        std::function<void(ProcessingState&)> change;
    };
    const auto none = [](ProcessingState&) {};
    const Case cases[] = {
        {"guided, width below 32", reconstructBandGuided, 30, 0, 4, none},
        {"guided, odd width", reconstructBandGuided, 33, 0, 4, none},
        {"luma ratio, width below 16", reconstructBandLumaRatio, 14, 0, 4, none},
        {"luma ratio, odd width", reconstructBandLumaRatio, 33, 0, 4, none},
        {"luma ratio, odd first row", reconstructBandLumaRatio, 32, 1, 4, none},
        {"luma ratio, odd row count", reconstructBandLumaRatio, 32, 0, 3, none},
        {"luma ratio, chroma step x 0", reconstructBandLumaRatio, 32, 0, 4,
         [](ProcessingState& s) { s.chromaStepX = 0; }},
        {"luma ratio, chroma step y 0", reconstructBandLumaRatio, 32, 0, 4,
         [](ProcessingState& s) { s.chromaStepY = 0; }},
        {"weighted, active width + 2 below 16", reconstructBandWeighted, 32, 2, 4,
         [](ProcessingState& s) { s.lumaGeometry.activeWidth = 12; }},
        {"weighted, odd active width", reconstructBandWeighted, 32, 2, 4,
         [](ProcessingState& s) { s.lumaGeometry.activeWidth = 25; }},
        {"weighted, odd width", reconstructBandWeighted, 33, 2, 4, none},
        {"weighted, odd first row", reconstructBandWeighted, 32, 3, 4, none},
        {"weighted, odd row count", reconstructBandWeighted, 32, 2, 3, none},
        {"weighted, chroma step x 0", reconstructBandWeighted, 32, 2, 4,
         [](ProcessingState& s) { s.chromaStepX = 0; }},
    };
    std::mt19937 rng(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BandInputs in(c.width, 10, c.width, 6);
        in.fill(Pattern::Noise, Pattern::Noise, rng);
        auto state = test::makeBandState();
        state->lumaFloor = 1.0f;
        state->lumaGeometry = {24, 6, 2, 2};
        state->chromaGeometry = {12, 3, 1, 1};
        c.change(*state);
        const auto run = [&](BandOutputs& o) { test::runBand(c.band, o, in, *state, c.firstRow, c.rowCount); };
        BandOutputs out(c.width, 10, 0);
        EXPECT_DEBUG_DEATH(run(out), "");
#ifdef NDEBUG
        const auto mask = test::writtenBy(c.width, 10, run);
        test::expectNothingWritten(mask);
#endif
    }
}

}  // namespace
}  // namespace vantorix::reconstruction
