// finishBlock and finishPair, every member (ten formats, two input forms, one
// run or two), against the plain statement of the chain: byte for byte on random states over every
// combination of the flag bits, on a realistic colour pipeline and on hostile
// states; the 16-bit and float forms byte-identical on exactly converted
// samples; exact footprints and untouched inputs; the edge cases as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/finishing/FinishTestSupport.h"
#include "tests/finishing/RealisticState.h"

namespace vantorix::test {
namespace {

using finishing::kFinishBlock16;
using finishing::kFinishBlockFloat;
using colour::PixelBlock;

bool sameBlock(const colour::PixelBlock& a, const colour::PixelBlock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The pair forms on the run and a companion run (its samples in reverse
// order): each of the two outputs must be what one-run calls give, here the
// statement's, with the second run's output placed before the first's.
::testing::AssertionResult pairMatches(int slot, const ProcessingState& s, const float* lut3d, uint32_t n,
                                       const SampleRun& run) {
    SampleRun companion;
    for (int i = 0; i < 16; ++i)
        companion.y[i] = run.y[15 - i], companion.c1[i] = run.c1[15 - i], companion.c2[i] = run.c2[15 - i];
    const FloatRun lanes = FloatRun::of(run), companionLanes = FloatRun::of(companion);
    RunOutput want(slot), wantCompanion(slot);
    reference::finishBlock(slot, s, lut3d, n, want.planeSize(), want.data(), lanes.y, lanes.c1, lanes.c2);
    reference::finishBlock(slot, s, lut3d, n, wantCompanion.planeSize(), wantCompanion.data(), companionLanes.y,
                           companionLanes.c1, companionLanes.c2);
    for (int form = 0; form < 2; ++form) {
        RunOutput second(slot), first(slot);
        ContextHolder holder(s, lut3d, n, first.planeSize());
        if (form == 0) {
            finishing::kFinishPair16[slot](&holder.context, first.data(), run.y, run.c1, run.c2, second.data(),
                                           companion.y, companion.c1, companion.c2);
        } else {
            colour::PixelBlock run0[2], run1[2];
            lanes.blocks(run0[0], run0[1]);
            companionLanes.blocks(run1[0], run1[1]);
            finishing::kFinishPairFloat[slot](&holder.context, first.data(), run0, second.data(), run1);
        }
        const char* what = form == 0 ? "16-bit pair" : "float pair";
        if (auto same = sameRunOutput(slot, first, want); !same)
            return ::testing::AssertionFailure() << what << ", first run: " << same.message();
        if (auto same = sameRunOutput(slot, second, wantCompanion); !same)
            return ::testing::AssertionFailure() << what << ", second run: " << same.message();
    }
    return ::testing::AssertionSuccess();
}

// Both forms of the slot's member on the run (the float form on its exact
// conversion) and the statement; the outputs must agree, the inputs stay.
::testing::AssertionResult finishMatches(int slot, const ProcessingState& s, const float* lut3d, uint32_t n,
                                         const SampleRun& run) {
    RunOutput out16(slot), outFloat(slot), want(slot);
    ContextHolder holder(s, lut3d, n, out16.planeSize());
    const SampleRun before = run;
    kFinishBlock16[slot](&holder.context, out16.data(), run.y, run.c1, run.c2);

    const FloatRun lanes = FloatRun::of(run);
    colour::PixelBlock first8, last8;
    lanes.blocks(first8, last8);
    const colour::PixelBlock first8Before = first8, last8Before = last8;
    kFinishBlockFloat[slot](&holder.context, outFloat.data(), &first8, &last8);

    reference::finishBlock(slot, s, lut3d, n, want.planeSize(), want.data(), lanes.y, lanes.c1, lanes.c2);

    if (std::memcmp(&before, &run, sizeof run) != 0) return ::testing::AssertionFailure() << "samples changed";
    if (!sameBlock(first8, first8Before) || !sameBlock(last8, last8Before))
        return ::testing::AssertionFailure() << "blocks changed";
    if (auto same = samePaddedOutput(outFloat.padded(), out16.padded()); !same)
        return ::testing::AssertionFailure() << "float form differs from the 16-bit form: " << same.message();
    return sameRunOutput(slot, out16, want);
}

// The float form alone, on lanes that need not be samples.
::testing::AssertionResult finishFloatMatches(int slot, const ProcessingState& s, const float* lut3d, uint32_t n,
                                              const FloatRun& lanes) {
    RunOutput got(slot), want(slot);
    ContextHolder holder(s, lut3d, n, got.planeSize());
    colour::PixelBlock first8, last8;
    lanes.blocks(first8, last8);
    const colour::PixelBlock first8Before = first8, last8Before = last8;
    kFinishBlockFloat[slot](&holder.context, got.data(), &first8, &last8);
    reference::finishBlock(slot, s, lut3d, n, want.planeSize(), want.data(), lanes.y, lanes.c1, lanes.c2);
    if (!sameBlock(first8, first8Before) || !sameBlock(last8, last8Before))
        return ::testing::AssertionFailure() << "blocks changed";
    return sameRunOutput(slot, got, want);
}

bool floatRoute(uint32_t flags) { return (flags & (MixAndExpandRange | ApplyLut3D)) != 0; }

std::string describeCase(int slot, uint32_t flags, int round) {
    char text[96];
    std::snprintf(text, sizeof text, "%s flags 0x%x round %d", kSlotNames[slot], flags, round);
    return text;
}

// Every slot, both forms, a few runs each; the output table holds codes for
// the integer route's 8- and 16-bit formats and f32 values everywhere else.
void checkAllMembers(StateRandom& random, GuardedState& guarded, uint32_t flags, bool hostile, int runs, int round) {
    ProcessingState& s = guarded.state();
    random.fill(s, flags, hostile);
    static const uint32_t sizes[] = {2, 3, 5, 17};
    GuardedLut3D lut3d(sizes[random.pick(4)]);
    random.fillLut3D(lut3d, hostile);
    for (int tableKind = 0; tableKind < 2; ++tableKind) {
        const bool floatTable = tableKind == 1;
        if (floatRoute(flags) && !floatTable) continue;
        random.fillTable(s.outputLut, hostile, floatTable);
        for (int slot = 0; slot < 10; ++slot) {
            if (!floatRoute(flags) && reference::kLayouts[slot].isFloat != floatTable) continue;
            for (int r = 0; r < runs; ++r) {
                const SampleRun samples = random.samples();
                ASSERT_TRUE(finishMatches(slot, s, lut3d.data(), lut3d.size(), samples))
                    << describeCase(slot, flags, round);
                ASSERT_TRUE(pairMatches(slot, s, lut3d.data(), lut3d.size(), samples))
                    << describeCase(slot, flags, round);
                ASSERT_TRUE(finishFloatMatches(slot, s, lut3d.data(), lut3d.size(), random.floats(hostile)))
                    << "float form, " << describeCase(slot, flags, round);
            }
        }
    }
}

// Every member over all 128 flag combinations (plus a stray bit), on random
// states and on hostile ones (NaN, infinities, huge and negative values in
// every float field).
TEST(FinishBlock, EveryMemberAndFlagCombinationMatchesTheStatement) {
    const struct {
        const char* what;
        uint64_t seed;
        bool hostile;
    } kinds[] = {{"plain states", 0xf1a9, false}, {"hostile states", 0xbad5, true}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        StateRandom random(kind.seed);
        GuardedState guarded;
        for (int combination = 0; combination < kChainFlagCombinations; ++combination)
            for (int round = 0; round < 3; ++round) {
                const uint32_t stray = kStrayFlagBits[random.pick(std::size(kStrayFlagBits))];
                checkAllMembers(random, guarded, chainFlags(combination, stray), kind.hostile, 3, round);
                if (HasFatalFailure()) return;
            }
    }
}

// The realistic colour pipeline of RealisticState.h with a near-identity
// 33-node 3D table, on skin, sky and highlight tones.
TEST(FinishBlock, RealisticPipelineMatchesTheStatement) {
    StateRandom random(0x7ea1);
    GuardedState guarded;
    GuardedLut3D lut3d(33);
    random.fillLut3D(lut3d, false);
    const uint32_t flagSets[] = {0,
                                 CornerTransformBlend,
                                 HighlightReconstruction | CornerTransformBlend,
                                 HighlightChromaRolloff | HighlightReconstruction,
                                 KneeCurveOnPlanes | InterpolateOutputLut,
                                 MixAndExpandRange | InterpolateOutputLut,
                                 ApplyLut3D | InterpolateOutputLut | CornerTransformBlend,
                                 MixAndExpandRange | ApplyLut3D | HighlightReconstruction | HighlightChromaRolloff};
    for (uint32_t flags : flagSets)
        for (int slot = 0; slot < 10; ++slot) {
            fillRealisticState(guarded.state(), slot, flags);
            for (int r = 0; r < 64; ++r) {
                SampleRun run;
                for (int i = 0; i < 16; ++i) {
                    // Skin, sky and highlight tones: Y over the whole range,
                    // moderate colour differences.
                    run.y[i] = uint16_t((r * 64 + i * 4) % 4096);
                    run.c1[i] = int16_t(((r * 37 + i * 11) % 1200) - 600);
                    run.c2[i] = int16_t(((r * 53 + i * 7) % 900) - 450);
                }
                ASSERT_TRUE(finishMatches(slot, guarded.state(), lut3d.data(), lut3d.size(), run))
                    << describeCase(slot, flags, r);
            }
        }
}

// ---------------------------------------------------------------------------
// Edge cases

// A neutral state: identity corners, unit gains, no knee, ceilings far away,
// codes equal to their index, f32 entries equal to their index.
void fillNeutral(ProcessingState& s, uint32_t flags) {
    std::memset(&s, 0, sizeof s);
    s.primaryCorners = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}}};
    s.secondaryCorners = s.primaryCorners;
    s.flags = flags | KneeCurveOnPlanes;
    s.rgbOwnWeight = 0.5f;
    s.rgbCrossWeight = 0.25f;
    s.rgbCeiling = 1e6f;
    s.kneeCeiling = 1e6f;
    s.gainCeiling = 1e6f;
    s.lutShift = 0;
    s.lutScale = 1.0f;
    for (int c = 0; c < 3; ++c) s.channelGains[c] = 1.0f;
    for (int k = 0; k < OutputLut::kEntries; ++k) s.outputLut.codes[k] = uint32_t(k);
}

SampleRun flatRun(uint16_t y, int16_t c1, int16_t c2) {
    SampleRun run;
    for (int i = 0; i < 16; ++i) run.y[i] = y, run.c1[i] = c1, run.c2[i] = c2;
    return run;
}

// Component c (0 R, 1 G, 2 B, 3 alpha) of pixel p of a finished run.
uint32_t component(int slot, const uint8_t* out, uint32_t planeSize, int p, int c) {
    const uint8_t* at = out + reference::componentOffset(slot, p, c, planeSize);
    uint32_t v = 0;
    for (int b = 0; b < reference::kLayouts[slot].bytesPerComponent; ++b) v |= uint32_t(at[b]) << (8 * b);
    return v;
}

// Checks both forms of the member against the statement on the run, then
// gives the R, G, B components the 16-bit form stores for every pixel.
void runMember(int slot, const ProcessingState& s, const SampleRun& run, uint32_t (&values)[16][3],
               const float* lut3d = nullptr, uint32_t n = 0) {
    ASSERT_TRUE(finishMatches(slot, s, lut3d, n, run)) << kSlotNames[slot];
    RunOutput out(slot);
    ContextHolder holder(s, lut3d, n, out.planeSize());
    kFinishBlock16[slot](&holder.context, out.data(), run.y, run.c1, run.c2);
    for (int p = 0; p < 16; ++p)
        for (int c = 0; c < 3; ++c) values[p][c] = component(slot, out.data(), out.planeSize(), p, c);
}

TEST(FinishBlockEdges, GreyStaysGreyWhateverTheWeights) {
    GuardedState guarded;
    ProcessingState& s = guarded.state();
    const float weights[][2] = {{0.5f, 0.25f}, {-3.0f, 7.5f}, {1e6f, -1e6f}, {0.0f, 0.0f}};
    for (const auto& w : weights) {
        fillNeutral(s, ApplyLut3D);  // float route; the null 3D table is skipped
        s.rgbOwnWeight = w[0];
        s.rgbCrossWeight = w[1];
        for (int k = 0; k < OutputLut::kEntries; ++k) s.outputLut.values[k] = float(k);
        uint32_t values[16][3];
        runMember(6, s, flatRun(2048, 0, 0), values);  // RgbF32
        for (auto& pixel : values)
            for (uint32_t v : pixel) ASSERT_EQ(v, reference::floatBits(2048.0f)) << w[0] << " " << w[1];
    }
}

TEST(FinishBlockEdges, FloatBlocksEnterUnroundedAndUnclamped) {
    // Grey lanes through a neutral float route whose table holds its own
    // index, interpolated: the stored f32 is the value after the rgbCeiling
    // clamp of the RGB step.
    GuardedState guarded;
    ProcessingState& s = guarded.state();
    fillNeutral(s, ApplyLut3D | InterpolateOutputLut);  // null 3D table: skipped
    s.rgbCeiling = 4095.0f;
    for (int k = 0; k < OutputLut::kEntries; ++k) s.outputLut.values[k] = float(k);
    struct Case {
        float y, stored;
    };
    const Case cases[] = {{100.25f, 100.25f}, {4094.5f, 4094.5f}, {5000.0f, 4095.0f}, {-3.0f, 0.0f}, {0.75f, 0.75f}};
    FloatRun run;
    for (int i = 0; i < 16; ++i) {
        run.y[i] = cases[i % std::size(cases)].y;
        run.c1[i] = 0.0f;
        run.c2[i] = 0.0f;
    }
    for (int slot : {6, 7, 8, 9}) {
        ASSERT_TRUE(finishFloatMatches(slot, s, nullptr, 0, run)) << kSlotNames[slot];
        RunOutput out(slot);
        ContextHolder holder(s, nullptr, 0, out.planeSize());
        colour::PixelBlock first8, last8;
        run.blocks(first8, last8);
        kFinishBlockFloat[slot](&holder.context, out.data(), &first8, &last8);
        for (int p = 0; p < 16; ++p)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(component(slot, out.data(), out.planeSize(), p, c),
                          reference::floatBits(cases[p % std::size(cases)].stored))
                    << kSlotNames[slot] << " pixel " << p;
    }
}

TEST(FinishBlockEdges, NegativeRgbCeilingMakesEveryChannelZero) {
    GuardedState guarded;
    ProcessingState& s = guarded.state();
    for (float ceiling : {-1.0f, -1e30f, -kInf}) {
        fillNeutral(s, 0);
        s.rgbCeiling = ceiling;
        for (int k = 0; k < OutputLut::kEntries; ++k) s.outputLut.codes[k] = uint32_t(k) + 7;
        for (int slot : {0, 3, 5}) {
            uint32_t values[16][3];
            runMember(slot, s, flatRun(3000, 500, -700), values);
            for (auto& pixel : values)
                for (uint32_t v : pixel) ASSERT_EQ(v, 7u) << kSlotNames[slot] << " ceiling " << ceiling;
        }
    }
}

TEST(FinishBlockEdges, KneeThresholdTakesTheQuadraticSegment) {
    GuardedState guarded;
    ProcessingState& s = guarded.state();
    struct Case {
        float threshold;
        uint32_t code;  // linear segment gives 5, quadratic 77
    };
    const Case cases[] = {{1000.0f, 77}, {999.9999f, 77}, {1000.0001f, 5}, {kNaN, 77}};
    for (const Case& c : cases) {
        fillNeutral(s, 0);
        s.flags &= ~uint32_t(KneeCurveOnPlanes);
        s.knee = {0.0f, 5.0f, 0.0f, 0.0f, 77.0f, c.threshold, 0.0f};
        uint32_t values[16][3];
        runMember(3, s, flatRun(1000, 0, 0), values);  // RgbaU16: R = G = B = 1000 before the knee
        for (auto& pixel : values)
            for (uint32_t v : pixel) ASSERT_EQ(v, c.code) << "threshold " << c.threshold;
    }
}

TEST(FinishBlockEdges, RangeExpansionMapsSixteenAndTwoThirtyFive) {
    GuardedState guarded;
    ProcessingState& s = guarded.state();
    struct Case {
        float lookedUp;
        uint32_t stored8;
        float expanded;
    };
    const Case cases[] = {{16.0f / 256.0f, 0, 0.0f}, {235.0f / 256.0f, 255, 1.0f}};
    for (const Case& c : cases) {
        fillNeutral(s, MixAndExpandRange);
        s.channelMix = 0.0f;
        for (int k = 0; k < OutputLut::kEntries; ++k) s.outputLut.values[k] = c.lookedUp;
        uint32_t values[16][3];
        runMember(0, s, flatRun(1234, 100, -100), values);  // RgbaU8
        for (auto& pixel : values)
            for (uint32_t v : pixel) ASSERT_EQ(v, c.stored8);
        runMember(6, s, flatRun(1234, 100, -100), values);  // RgbF32
        for (auto& pixel : values)
            for (uint32_t v : pixel) {
                float x;
                std::memcpy(&x, &v, 4);
                ASSERT_NEAR(x, c.expanded, 1e-6f);
            }
    }
}

TEST(FinishBlockEdges, IntegerCodesSaturateToTheFormatsRange) {
    GuardedState guarded;
    ProcessingState& s = guarded.state();
    struct Case {
        uint32_t code;
        uint32_t stored8, stored16;
    };
    const Case cases[] = {{0, 0, 0},         {255, 255, 255},         {256, 255, 256},
                          {65535, 255, 65535}, {70000, 255, 65535},   {0x7fffffffu, 255, 65535},
                          {0x80000000u, 0, 0}, {0xffffffffu, 0, 0}};
    for (const Case& c : cases) {
        fillNeutral(s, 0);
        for (int k = 0; k < OutputLut::kEntries; ++k) s.outputLut.codes[k] = c.code;
        for (int slot = 0; slot < 6; ++slot) {
            uint32_t values[16][3];
            runMember(slot, s, flatRun(300, 20, -20), values);
            const uint32_t want = reference::kLayouts[slot].bytesPerComponent == 1 ? c.stored8 : c.stored16;
            for (auto& pixel : values)
                for (uint32_t v : pixel) ASSERT_EQ(v, want) << kSlotNames[slot] << " code " << c.code;
        }
    }
}

TEST(FinishBlockEdges, UnusableLut3DIsSkipped) {
    GuardedState guarded;
    ProcessingState& s = guarded.state();
    StateRandom random(0x3d3d);
    GuardedLut3D tiny(2);  // 8 nodes: any size above 2 would read past them
    random.fillLut3D(tiny, false);
    const uint32_t sizes[] = {0, 1, 895, 1000, 0x80000000u, 0xffffffffu};
    for (int slot = 0; slot < 10; ++slot) {
        for (uint32_t n : sizes) {
            for (const float* table : {static_cast<const float*>(nullptr), static_cast<const float*>(tiny.data())}) {
                random.fill(s, ApplyLut3D | (n & 1 ? uint32_t(InterpolateOutputLut) : 0u), false);
                random.fillTable(s.outputLut, false, true);
                const SampleRun run = random.samples();
                ASSERT_TRUE(finishMatches(slot, s, table, n, run)) << kSlotNames[slot] << " size " << n;
                // The same as a run without the 3D step: with the flag off the
                // route changes, so compare with a table-less call instead.
                RunOutput skipped(slot), nothing(slot);
                ContextHolder a(s, table, n, skipped.planeSize()), b(s, nullptr, 0, nothing.planeSize());
                kFinishBlock16[slot](&a.context, skipped.data(), run.y, run.c1, run.c2);
                kFinishBlock16[slot](&b.context, nothing.data(), run.y, run.c1, run.c2);
                ASSERT_TRUE(samePaddedOutput(skipped.padded(), nothing.padded())) << kSlotNames[slot];
            }
        }
        // A null table with a valid size is skipped too.
        random.fill(s, ApplyLut3D, false);
        random.fillTable(s.outputLut, false, true);
        ASSERT_TRUE(finishMatches(slot, s, nullptr, 17, random.samples())) << kSlotNames[slot];
    }
}

TEST(FinishBlockEdges, KneeFollowsTheStatesOwnFlags) {
    // The pipeline's copy of the flags decides every step but the knee, which
    // reads the state's own word.
    GuardedState guarded;
    ProcessingState& s = guarded.state();
    fillNeutral(s, 0);
    s.flags &= ~uint32_t(KneeCurveOnPlanes);
    s.knee = {0.0f, 5.0f, 0.0f, 0.0f, 77.0f, 100.0f, 0.0f};
    const SampleRun run = flatRun(1000, 0, 0);
    RunOutput out(3);
    ContextHolder holder(s, nullptr, 0, 0);
    holder.context.flags = s.flags | KneeCurveOnPlanes;
    kFinishBlock16[3](&holder.context, out.data(), run.y, run.c1, run.c2);
    EXPECT_EQ(component(3, out.data(), 0, 0, 0), 77u);
}

TEST(FinishBlockConcurrent, SameBytesOnEveryThread) {
    StateRandom random(0xc0c0);
    GuardedState guarded;
    ProcessingState& s = guarded.state();
    random.fill(s, HighlightReconstruction | CornerTransformBlend | InterpolateOutputLut, false);
    random.fillTable(s.outputLut, false, false);
    std::vector<SampleRun> runs(64);
    for (SampleRun& run : runs) run = random.samples();
    const size_t bytes = 128;  // the largest interleaved 16-pixel run but f32 (RgbaU16)
    std::vector<uint8_t> expected(runs.size() * bytes * 6);
    const auto finishAll = [&](uint8_t* out) {
        ContextHolder holder(s, nullptr, 0, 0);
        for (int slot = 0; slot < 5; ++slot)
            for (size_t r = 0; r < runs.size(); ++r)
                kFinishBlock16[slot](&holder.context, out + (size_t(slot) * runs.size() + r) * bytes, runs[r].y,
                                     runs[r].c1, runs[r].c2);
    };
    finishAll(expected.data());
    std::vector<std::vector<uint8_t>> outputs(8, std::vector<uint8_t>(expected.size()));
    std::vector<std::thread> threads;
    for (auto& out : outputs)
        threads.emplace_back([&finishAll, &out] {
            for (int pass = 0; pass < 20; ++pass) finishAll(out.data());
        });
    for (auto& t : threads) t.join();
    for (const auto& out : outputs) EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace vantorix::test
