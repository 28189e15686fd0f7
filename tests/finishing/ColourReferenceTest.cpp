// The scalar statements of the colour kernels against values worked out by
// hand, so that the kernels' tests compare against a reference that is itself
// checked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/finishing/ColourReference.h"

namespace vantorix::test {
namespace {

// Hand-worked checks of the scalar functions in the reference namespace, which the kernel tests
// use as their expected values. Each test feeds literal inputs to one group of functions:
// conversion and min/max, corner transform, saturation blend, highlight reconstruction, and table
// lookups. Most comparisons are exact, so the expected expressions follow the arithmetic of the
// function itself.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(ColourReference, TruncationMatchesTheProcessorConversion) {
    struct Case {
        float x;
        int32_t want;
    };
    // 2147483520 is the largest float below 2^31, so it still converts. From 2^31 up, below -2^31,
    // and for NaN and the infinities the result is INT32_MIN. -2^31 itself is in range and gives
    // the same value legitimately.
    const Case cases[] = {{0.0f, 0},          {-0.0f, 0},
                          {0.99999f, 0},      {-1.7f, -1},
                          {2.5f, 2},          {32766.9f, 32766},
                          {2147483520.0f, 2147483520}, {2147483648.0f, INT32_MIN},
                          {-2147483648.0f, INT32_MIN}, {-2147483904.0f, INT32_MIN},
                          {kInf, INT32_MIN},  {-kInf, INT32_MIN},
                          {kNaN, INT32_MIN}};
    for (const Case& c : cases) EXPECT_EQ(reference::truncToInt32(c.x), c.want) << c.x;
}

TEST(ColourReference, MinMaxTakeTheSecondOperandOnNaNAndZeros) {
    EXPECT_EQ(reference::min(kNaN, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(reference::min(1.0f, kNaN)));
    EXPECT_EQ(reference::max(kNaN, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(reference::max(1.0f, kNaN)));
    // Compared as bits because -0.0f == 0.0f holds, so a plain comparison could not tell which
    // operand came back.
    EXPECT_EQ(reference::canonicalBits(reference::max(-0.0f, 0.0f)), 0x00000000u);
    EXPECT_EQ(reference::canonicalBits(reference::min(0.0f, -0.0f)), 0x80000000u);
}

// Rows go in the order red, green, blue, cyan, magenta, yellow; the fourth component of each entry
// is padding set to 0.
CornerTable tableOf(const float (&rgb)[6][3]) {
    CornerTable t{};
    for (int e = 0; e < 6; ++e) t.corners[e] = {rgb[e][0], rgb[e][1], rgb[e][2], 0.0f};
    return t;
}

TEST(ColourReference, CornerTransformExamples) {
    const CornerTable t = tableOf({{0.9f, 0.1f, 0.2f},
                                   {0.05f, 0.8f, 0.1f},
                                   {0.1f, 0.15f, 0.7f},
                                   {0.2f, 0.9f, 0.95f},
                                   {0.85f, 0.1f, 0.9f},
                                   {0.8f, 0.7f, 0.05f}});
    // Corners map to their entries.
    const Rgb red = reference::cornerTransform({1, 0, 0}, t);
    EXPECT_EQ(red.r, 0.9f);
    EXPECT_EQ(red.g, 0.1f);
    EXPECT_EQ(red.b, 0.2f);
    const Rgb yellow = reference::cornerTransform({1, 1, 0}, t);
    EXPECT_EQ(yellow.r, 0.8f);
    EXPECT_EQ(yellow.g, 0.7f);
    EXPECT_EQ(yellow.b, 0.05f);
    // (0.5, 0.25, 0): a quarter of Yellow plus a quarter of Red.
    const Rgb mixed = reference::cornerTransform({0.5f, 0.25f, 0.0f}, t);
    // Both weights are 0.25: mid − lo = 0.25 − 0 for Yellow, hi − mid = 0.5 − 0.25 for Red. Red
    // comes to 0.2 + 0.225 = 0.425, and lo = 0 adds nothing.
    EXPECT_EQ(mixed.r, 0.8f * 0.25f + 0.9f * 0.25f);
    EXPECT_EQ(mixed.g, 0.7f * 0.25f + 0.1f * 0.25f);
    EXPECT_EQ(mixed.b, 0.05f * 0.25f + 0.2f * 0.25f);
    // Greys pass unchanged, negative ones too.
    for (float v : {0.0f, 1.0f, 0.375f, -2.0f, 1000.0f}) {
        // With equal channels both weights are 0, so the table drops out and only lo, which is v,
        // remains.
        const Rgb grey = reference::cornerTransform({v, v, v}, t);
        EXPECT_EQ(grey.r, v);
        EXPECT_EQ(grey.g, v);
        EXPECT_EQ(grey.b, v);
    }
}

TEST(ColourReference, SaturationBlendExamples) {
    SaturationBlendParams p{0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 0.1f};
    // Pure primary: s = 1, q = 0, L = 1, w = strength.
    EXPECT_EQ(reference::saturationBlendWeight({1, 0, 0}, p, 0.0f), 0.5f);
    // Pure secondary: s = 0.75.
    const Rgb out = reference::saturationBlend({1, 1, 0}, {0, 0, 1}, p, 0.0f);
    // Red moves from 1 toward 0 and blue from 0 toward 1, each by the weight 0.5, so they meet at
    // 0.5.
    EXPECT_EQ(out.r, 0.5f);
    EXPECT_EQ(out.b, 0.5f);
    // Grey: s = 0, no blend.
    EXPECT_EQ(reference::saturationBlendWeight({0.5f, 0.5f, 0.5f}, p, 0.0f), 0.0f);
    // All channels at the black offset: S = epsilon, s = 0.5; blends only
    // when 0.5 is above the threshold, and s equal to it does not.
    EXPECT_EQ(reference::saturationBlendWeight({2, 2, 2}, p, 2.0f), 0.5f);
    p.saturationThreshold = 0.5f;
    EXPECT_EQ(reference::saturationBlendWeight({2, 2, 2}, p, 2.0f), 0.0f);
}

TEST(ColourReference, HighlightExamples) {
    static ProcessingState s{};
    // Offsets not set here stay 0 from the initialisation, but gains must be set to 1 or every
    // output would be scaled to 0.
    s.clipScale = 1.0f;
    s.clipOffset = -1.0f;  // clip measure: 0 up to 1, 1 from 2 on
    s.referenceChannel = 1;
    s.highlightSources[0] = {0, 2, 0.75f, 0.5f};
    s.highlightSources[1] = {0, 2, 0.0f, 0.0f};
    for (int c = 0; c < 3; ++c) s.channelGains[c] = 1.0f;
    // Red clipped (measure 1), source blue clipped: estimate = rw·ref.
    const Rgb out = reference::reconstructHighlights({3.0f, 8.0f, 5.0f}, s);
    // 0.75 · 8 = 6, with green as the reference channel; the 0.5 weight adds nothing because its
    // source is clipped.
    EXPECT_EQ(out.r, 6.0f);
    EXPECT_EQ(out.g, 8.0f);
    EXPECT_EQ(out.b, 5.0f);
    // An invalid reference channel leaves only the gains and offsets.
    s.referenceChannel = 3;
    s.channelGains[0] = 2.0f;
    s.channelOffsets[0] = -1.0f;
    // 3 · 2 − 1 = 5, with no estimate mixed in.
    EXPECT_EQ(reference::reconstructHighlights({3.0f, 8.0f, 5.0f}, s).r, 5.0f);
}

TEST(ColourReference, LookupExamples) {
    std::vector<float> t(32768);
    // The i % 7 term makes steps uneven (+1.5, or −5.5 at each wrap), so a wrong index or fraction
    // changes the result. All values are exact in float.
    for (int i = 0; i < 32768; ++i) t[i] = float(i) * 0.5f + float(i % 7);
    EXPECT_EQ(reference::lookupLutLinear(2.25f, 1.0f, t.data()), t[2] + (t[3] - t[2]) * 0.25f);
    // The linear lookup tops out at t[32766]; even 32767 does not reach the last entry.
    for (float x : {32766.0f, 32767.0f, 1e30f, kInf}) EXPECT_EQ(reference::lookupLutLinear(x, 1.0f, t.data()), t[32766]) << x;
    for (float x : {-1.0f, -0.0f, kNaN, -kInf}) EXPECT_EQ(reference::lookupLutLinear(x, 1.0f, t.data()), t[0]) << x;
    // Halfway between 16387.5 and 16389, giving 16388.25.
    EXPECT_EQ(reference::lookupLutLinear(32765.5f, 1.0f, t.data()), (t[32766] - t[32765]) * 0.5f + t[32765]);
    EXPECT_EQ(reference::lookupLutNearest(0.99999f, 1.0f, t.data()), t[0]);
    EXPECT_EQ(reference::lookupLutNearest(32766.5f, 1.0f, t.data()), t[32766]);
    // Unlike the linear lookup, this one reaches the last entry. Infinity must be limited before
    // conversion, since truncToInt32 would turn it into INT32_MIN.
    for (float x : {32767.0f, 40000.0f, kInf}) EXPECT_EQ(reference::lookupLutNearest(x, 1.0f, t.data()), t[32767]) << x;
    EXPECT_EQ(reference::lookupLutNearest(kNaN, 1.0f, t.data()), t[0]);
}

TEST(ColourReference, Lut3DWhiteFallsShortOfTheLastNode) {
    const int n = 33;
    std::vector<float> lut(size_t(n) * n * n * 3, 0.0f);
    // Node (32, 32, 32) is number 35936, so its three floats start at 107808, the last triple of
    // the table.
    const size_t last = ((size_t(n - 1) * n + (n - 1)) * n + (n - 1)) * 3;
    const size_t before = ((size_t(n - 2) * n + (n - 2)) * n + (n - 2)) * 3;
    lut[last] = 1.0f;
    // The two nodes are marked in different channels, so red reads the weight of the last node and
    // green that of its diagonal neighbour.
    lut[before + 1] = 1.0f;
    const Rgb out = reference::applyLut3D({1.0f, 1.0f, 1.0f}, lut.data(), n);
    // The two weights sum to 1: on the grey diagonal only these two nodes contribute, and white
    // lands about 0.0032 of a cell short of the last.
    EXPECT_FLOAT_EQ(out.r, 0.996799469f);
    EXPECT_FLOAT_EQ(out.g, 0.00320053f);
    EXPECT_EQ(out.b, 0.0f);
}

}  // namespace
}  // namespace vantorix::test
