// The band functions read only their own fields of the ProcessingState: every
// other byte of the record (the other flag bits, the unused bytes, the pad
// words, the fields of the finishing, the output lookup table) may hold
// anything without changing a sample of the output.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "reconstruction/ReconstructionBands.h"
#include "tests/reconstruction/BandPlanes.h"

namespace vantorix::reconstruction {
namespace {

using test::BandInputs;
using test::BandOutputs;
using test::Pattern;

struct Field {
    size_t offset, size;
};

#define STATE_FIELD(name) Field{offsetof(ProcessingState, name), sizeof(ProcessingState::name)}

struct BandReads {
    const char* name;
    ReconstructionBand band;
    bool readsKneeFlag;        // flags bit KneeCurveOnPlanes, and no other bit
    std::vector<Field> fields;  // every other byte it may read
};

const std::vector<Field> kLumaRatioFields = {STATE_FIELD(knee), STATE_FIELD(lumaFloor), STATE_FIELD(blackLevel),
                                             STATE_FIELD(chromaStepX), STATE_FIELD(chromaStepY)};

std::vector<Field> weightedFields() {
    std::vector<Field> fields = kLumaRatioFields;
    fields.push_back(STATE_FIELD(c1Weights));
    fields.push_back(STATE_FIELD(c2Weights));
    fields.push_back(STATE_FIELD(lumaGeometry));
    fields.push_back({offsetof(ProcessingState, chromaGeometry) + offsetof(PlaneGeometry, originX), sizeof(int32_t)});
    return fields;
}

// A copy of `state` with every byte outside `reads` (and every flag bit but
// the knee bit where it is read) drawn at random.
std::unique_ptr<ProcessingState> scrambledOutside(const ProcessingState& state, const BandReads& reads,
                                                  std::mt19937& rng) {
    std::vector<bool> kept(sizeof(ProcessingState), false);
    for (const Field& f : reads.fields)
        for (size_t i = 0; i < f.size; ++i) kept[f.offset + i] = true;
    auto scrambled = std::make_unique<ProcessingState>(state);
    auto* bytes = reinterpret_cast<uint8_t*>(scrambled.get());
    for (size_t i = 0; i < sizeof(ProcessingState); ++i)
        if (!kept[i]) bytes[i] = uint8_t(rng());
    const uint32_t keptFlags = reads.readsKneeFlag ? uint32_t(KneeCurveOnPlanes) : 0u;
    scrambled->flags = (state.flags & keptFlags) | (uint32_t(rng()) & ~keptFlags);
    return scrambled;
}

TEST(ReconstructionBandState, BytesOutsideEachBandsFieldsChangeNothing) {
    std::mt19937 rng(1104);
    BandInputs in(48, 12, 24, 7);
    in.fill(Pattern::Noise, Pattern::Noise, rng);
    auto state = test::makeBandState();
    state->knee = test::bendingKnee();
    state->blackLevel = 40.5f;
    state->lumaFloor = 4.0f;
    state->cellPhase = CellPhase::Gbrg;
    state->lumaGeometry = {40, 8, 4, 2};
    state->chromaGeometry = {20, 4, 2, 1};
    for (ChromaWeights* w : {&state->c1Weights, &state->c2Weights}) {
        for (auto& row : w->pixelWeights)
            for (float& v : row) v = 0.125f + float(rng() % 8) / 8.0f;
        for (float& v : w->siteWeights) v = 0.25f;
    }
    const BandReads bands[] = {
        {"guided", reconstructBandGuided, false, {STATE_FIELD(cellPhase), STATE_FIELD(lumaFloor)}},
        {"luma ratio", reconstructBandLumaRatio, true, kLumaRatioFields},
        {"weighted", reconstructBandWeighted, true, weightedFields()},
    };
    for (const BandReads& reads : bands)
        for (const uint32_t flags : {0u, uint32_t(KneeCurveOnPlanes)}) {
            SCOPED_TRACE(testing::Message() << reads.name << ", flags " << flags);
            state->flags = flags;
            BandOutputs want(48, 12, 0x3c);
            test::runBand(reads.band, want, in, *state, 2, 8);
            for (int round = 0; round < 4; ++round) {
                const auto scrambled = scrambledOutside(*state, reads, rng);
                BandOutputs got(48, 12, 0x3c);
                test::runBand(reads.band, got, in, *scrambled, 2, 8);
                ASSERT_TRUE(test::sameBandOutputs(got, want)) << "round " << round;
            }
        }
}

}  // namespace
}  // namespace vantorix::reconstruction
