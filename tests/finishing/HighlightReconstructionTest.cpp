// reconstructHighlights against its scalar statement, bit for bit on every
// lane; the rules' behaviours by hand; channel indices outside 0..2.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "finishing/HighlightReconstruction.h"
#include "tests/finishing/ColourTestSupport.h"

namespace vantorix::test {
namespace {

using finishing::reconstructHighlights;

std::unique_ptr<ProcessingState> makeState() {
    auto state = std::make_unique<ProcessingState>();
    std::memset(state.get(), 0, sizeof(ProcessingState));
    for (int c = 0; c < 3; ++c) state->channelGains[c] = 1.0f;
    state->clipScale = 1.0f;
    state->clipOffset = -1.0f;  // clip measure 0 up to 1, 0.5 at 1.5, 1 from 2 on
    state->referenceChannel = 1;
    state->gainCeiling = 1.0f;  // not applied by this step
    return state;
}

// The kernel on 8 copies of one pixel, lane 3 returned (all lanes checked equal).
Rgb runOne(Rgb in, const ProcessingState& s) {
    std::vector<Rgb> px(8, in), out(8);
    const colour::PixelBlock block = toBlock(px.data());
    fromBlock(reconstructHighlights(block.channel[0], block.channel[1], block.channel[2], &s), out.data());
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(reference::canonicalBits(out[i].r), reference::canonicalBits(out[0].r));
        EXPECT_EQ(reference::canonicalBits(out[i].g), reference::canonicalBits(out[0].g));
        EXPECT_EQ(reference::canonicalBits(out[i].b), reference::canonicalBits(out[0].b));
    }
    return out[3];
}

void expectRgb(Rgb got, Rgb want, const std::string& what) {
    EXPECT_EQ(reference::canonicalBits(got.r), reference::canonicalBits(want.r)) << what << ": R " << got.r << " want " << want.r;
    EXPECT_EQ(reference::canonicalBits(got.g), reference::canonicalBits(want.g)) << what << ": G " << got.g << " want " << want.g;
    EXPECT_EQ(reference::canonicalBits(got.b), reference::canonicalBits(want.b)) << what << ": B " << got.b << " want " << want.b;
}

TEST(HighlightReconstruction, MatchesTheScalarStatementOnEveryLane) {
    ColourRandom random(201);
    auto state = makeState();
    for (int round = 0; round < 600; ++round) {
        ProcessingState& s = *state;
        // Clip measures that rise from 0 to 1 across part of the value range.
        const float start = random.chance(4) ? 0.0f : random.uniform(0.0f, 2.0f);
        const float width = random.chance(8) ? 0.0f : random.uniform(0.01f, 2.0f);
        s.clipScale = width == 0.0f ? (random.chance(2) ? 1e30f : random.special()) : 1.0f / width;
        s.clipOffset = random.chance(10) ? random.special() : -start * s.clipScale;
        // Mostly valid channels; sometimes one outside 0..2.
        auto channel = [&] { return random.chance(12) ? int(random.pick(7)) - 2 : random.pick(3); };
        s.referenceChannel = channel();
        for (HighlightSource& rule : s.highlightSources) {
            rule.targetChannel = int16_t(channel());
            rule.sourceChannel = int16_t(random.chance(4) ? rule.targetChannel : channel());
            rule.referenceWeight = random.chance(10) ? random.special() : random.uniform(-0.5f, 2.0f);
            rule.sourceWeight = random.chance(10) ? random.special() : random.uniform(-0.5f, 2.0f);
        }
        if (random.chance(3)) s.highlightSources[1].targetChannel = s.highlightSources[0].targetChannel;
        for (int c = 0; c < 3; ++c) {
            s.channelGains[c] = random.chance(10) ? random.special() : random.uniform(-1.0f, 3.0f);
            s.channelOffsets[c] = random.chance(10) ? random.special() : random.uniform(-1.0f, 1.0f);
        }
        std::vector<Rgb> in(8 * 32), want(in.size()), got(in.size());
        for (Rgb& p : in) {
            p = random.colour();
            if (random.chance(2)) p = {start + width * random.uniform(-0.5f, 1.5f), start + width * random.uniform(-0.5f, 1.5f),
                                       start + width * random.uniform(-0.5f, 1.5f)};
        }
        for (size_t i = 0; i < in.size(); ++i) want[i] = reference::reconstructHighlights(in[i], s);
        for (size_t i = 0; i < in.size(); i += 8) {
            const colour::PixelBlock block = toBlock(&in[i]);
            fromBlock(reconstructHighlights(block.channel[0], block.channel[1], block.channel[2], &s), &got[i]);
        }
        ASSERT_TRUE(sameOutputs(flatten(got), flatten(want), [&](size_t k) { return describeRgb(in[k / 3]); }))
            << "state round " << round << ", reference " << s.referenceChannel << ", rules "
            << s.highlightSources[0].targetChannel << "<-" << s.highlightSources[0].sourceChannel << " and "
            << s.highlightSources[1].targetChannel << "<-" << s.highlightSources[1].sourceChannel;
    }
}

// With the clip measure 0 up to 1 and 1 from 2 on, reference channel G and
// unit gains unless a case says otherwise. An inert rule has weights 0 (its
// estimate 0 never exceeds a positive target).
TEST(HighlightReconstruction, RulesByHand) {
    const HighlightSource inert = {0, 2, 0.0f, 0.0f};
    struct Case {
        const char* name;
        HighlightSource rules[2];
        Rgb in;
        Rgb want;
    };
    const Case cases[] = {
        // Source B 0.5 unclipped: e = 0.5, est = 0.5·1·8 + (1·0.5)·0.5 = 4.25.
        {"clipped target becomes the estimate", {{0, 2, 1.0f, 1.0f}, inert}, {3, 8, 0.5f}, {4.25f, 8, 0.5f}},
        {"estimate below a clipped target: unchanged", {{0, 2, 1.0f, 1.0f}, inert}, {5, 8, 0.5f}, {5, 8, 0.5f}},
        // ct = 0.5: 0.5·1.5 + 0.5·4.25.
        {"half-clipped target moves half way", {{0, 2, 1.0f, 1.0f}, inert}, {1.5f, 8, 0.5f}, {2.875f, 8, 0.5f}},
        // est = 0.5·2 + 0.25 = 1.25 < 1.5: never lowered (m would be 1.375).
        {"a rule only raises", {{0, 2, 1.0f, 1.0f}, inert}, {1.5f, 2, 0.5f}, {1.5f, 2, 0.5f}},
        // Source B 5 clipped: est = 0.75·8 + (0.5·0)·5.
        {"clipped source: rw·ref", {{0, 2, 0.75f, 0.5f}, inert}, {3, 8, 5}, {6, 8, 5}},
        // Rule 1 starts from 2.875 (clip 1): est = (0.5·1.5)·8 = 6. From the
        // original 1.5 it would give 3.75.
        {"second rule sees the first's value", {{0, 2, 1.0f, 1.0f}, {0, 2, 1.5f, 0.0f}}, {1.5f, 8, 0.5f}, {6, 8, 0.5f}},
        // Rule 0 raises G (the reference) from 3 to 6; rule 1 still estimates
        // from 3: R = (0.5·2)·3 = 3 (from 6 it would be 6).
        {"reference taken before the rules", {{1, 2, 4.0f, 0.0f}, {0, 2, 2.0f, 0.0f}}, {2.5f, 3, 0.5f}, {3, 6, 0.5f}},
        {"a target below clipping keeps its value", {{0, 2, 4.0f, 4.0f}, {2, 0, 4.0f, 4.0f}}, {0.5f, 8, 0.25f},
         {0.5f, 8, 0.25f}},
        // R 1.5 is source and target: e = 0.25, est = 0.75·8 + 0.25·1.5 = 6.375,
        // ct = 0.5: 0.75 + 3.1875.
        {"target equal to source", {{0, 0, 1.0f, 1.0f}, inert}, {1.5f, 8, 0.5f}, {3.9375f, 8, 0.5f}},
    };
    auto state = makeState();
    for (const Case& c : cases) {
        state->highlightSources[0] = c.rules[0];
        state->highlightSources[1] = c.rules[1];
        expectRgb(runOne(c.in, *state), c.want, c.name);
        expectRgb(reference::reconstructHighlights(c.in, *state), c.want, std::string(c.name) + " (statement)");
    }
}

// Gains and offsets close the step with no ceiling and no floor; with every
// clip measure 0 no channel changes.
TEST(HighlightReconstruction, GainsWithoutCeilingOrFloor) {
    auto state = makeState();
    state->clipOffset = -1e9f;
    state->highlightSources[0] = {0, 2, 3.0f, 3.0f};
    state->highlightSources[1] = {2, 1, 3.0f, 3.0f};
    const float gains[3] = {2.0f, 0.5f, 1000.0f}, offsets[3] = {-10.0f, 1.0f, 0.25f};
    for (int c = 0; c < 3; ++c) state->channelGains[c] = gains[c], state->channelOffsets[c] = offsets[c];
    state->gainCeiling = 1.0f;
    expectRgb(runOne({3, 8, 5}, *state), {-4.0f, 5.0f, 5000.25f}, "negative and above the gain ceiling");
}

// Channel indices outside 0..2: an invalid reference skips both rules, an
// invalid target or source skips its rule; nothing is read or written outside
// the record and the blocks (the sanitizer builds check that).
TEST(HighlightReconstruction, InvalidChannelIndicesFallBack) {
    const int32_t badReferences[] = {-1, 3, 4, 256, 65536, 65537, INT32_MAX, INT32_MIN};
    const int16_t badRules[] = {-1, 3, 4, 255, 256, 32767, -32768};
    const Rgb in = {3, 8, 2};
    const Rgb gainsOnly = {2.0f * 3 - 1, 8.0f, 2.0f};
    auto state = makeState();
    state->channelGains[0] = 2.0f;
    state->channelOffsets[0] = -1.0f;
    // Every channel but G clipped: each rule's estimate is rw·ref = 8.
    state->highlightSources[0] = {0, 2, 1.0f, 1.0f};  // raises R from 3 to 8
    state->highlightSources[1] = {2, 1, 1.0f, 0.0f};  // raises B from 2 to 8
    const Rgb bothRules = {2.0f * 8 - 1, 8.0f, 8.0f};
    expectRgb(runOne(in, *state), bothRules, "valid indices");

    for (int32_t ref : badReferences) {
        state->referenceChannel = ref;
        expectRgb(runOne(in, *state), gainsOnly, "reference channel " + std::to_string(ref));
        expectRgb(reference::reconstructHighlights(in, *state), gainsOnly, "statement, reference " + std::to_string(ref));
    }
    state->referenceChannel = 1;
    for (int16_t bad : badRules) {
        for (int field = 0; field < 4; ++field) {
            auto s = makeState();
            *s = *state;
            HighlightSource& rule = s->highlightSources[field / 2];
            (field % 2 == 0 ? rule.targetChannel : rule.sourceChannel) = bad;
            // The other rule alone.
            const Rgb want = field / 2 == 0 ? Rgb{2.0f * 3 - 1, 8.0f, 8.0f} : Rgb{2.0f * 8 - 1, 8.0f, 2.0f};
            const std::string what = std::string(field % 2 == 0 ? "target " : "source ") + std::to_string(bad) +
                                     " in rule " + std::to_string(field / 2);
            expectRgb(runOne(in, *s), want, what);
            expectRgb(reference::reconstructHighlights(in, *s), want, "statement, " + what);
        }
    }
}

}  // namespace
}  // namespace vantorix::test
