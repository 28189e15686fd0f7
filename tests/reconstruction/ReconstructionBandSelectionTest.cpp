/*
 * Checks the choice of band function from a method byte in two ways. The selector linked into the
 * tests is compared by function pointer, while the one reached through a loaded module is compared
 * by the planes its bands write, as a module's own copy of a function can have another address.
 */
#include <gtest/gtest.h>

#include <random>

#include "reconstruction/BandSelection.h"
#include "reconstruction/ReconstructionBands.h"
#include "tests/reconstruction/BandPlanes.h"
#include "tests/support/ModuleLoader.h"

namespace vantorix::reconstruction {
namespace {

using test::BandInputs;
using test::BandOutputs;
using test::Pattern;

TEST(ReconstructionBandSelection, MethodsOneToThreeGiveTheBandFunctionsAndEveryOtherValueNull) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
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
    // Active 40 x 8 at origin (4, 2), which leaves equal borders in the 48 x 12 planes. Rows 2 to
    // 9 thus end the area, and the weighted band also writes margin row 10.
    state->lumaGeometry = {40, 8, 4, 2};
    state->chromaGeometry = {20, 4, 2, 1};
    state->c1Weights.siteWeights[0] = state->c2Weights.siteWeights[3] = 1.0f;
    for (auto& row : state->c1Weights.pixelWeights) row[1] = 1.0f;
    for (auto& row : state->c2Weights.pixelWeights) row[2] = 1.0f;
    // Kept in method order, since method - 1 is the index: method 3 takes linked[2].
    const ReconstructionBand linked[] = {reconstructBandGuided, reconstructBandLumaRatio, reconstructBandWeighted};
    for (const uint8_t method : {1, 2, 3}) {
        const ReconstructionBand band = services->selectReconstructionBand(method);
        ASSERT_NE(band, nullptr) << "method " << int(method);
        // Both start from the same fill, so samples neither band writes compare equal and a stray
        // write by one shows.
        BandOutputs got(48, 12, 0x11), want(48, 12, 0x11);
        test::runBand(band, got, in, *state, 2, 8);
        test::runBand(linked[method - 1], want, in, *state, 2, 8);
        EXPECT_TRUE(test::sameBandOutputs(got, want)) << "method " << int(method);
    }
}

}  // namespace
}  // namespace vantorix::reconstruction
