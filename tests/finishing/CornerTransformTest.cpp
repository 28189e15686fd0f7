// cornerTransform, saturationBlend and saturationBlendWeight against their
// scalar statements, bit for bit on every lane, and the behaviours worth
// naming (corners, greys, tie rules, the blend's guards) as tables.
#include <gtest/gtest.h>

#include <vector>

#include "finishing/CornerTransform.h"
#include "tests/finishing/ColourTestSupport.h"

namespace vantorix::test {
namespace {

using finishing::cornerTransform;
using finishing::saturationBlend;
using finishing::saturationBlendWeight;

CornerTable tableOf(const float (&rgb)[6][3], float pad = 0.0f) {
    CornerTable t{};
    for (int e = 0; e < 6; ++e) t.corners[e] = {rgb[e][0], rgb[e][1], rgb[e][2], pad};
    return t;
}

const CornerTable kIdentity = tableOf({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}});

// Entries in eighths, so every product and sum of the examples is exact.
const CornerTable kDyadic = tableOf({{0.875f, 0.125f, 0.25f},
                                     {0.0f, 0.75f, 0.125f},
                                     {0.125f, 0.25f, 0.625f},
                                     {0.25f, 0.875f, 1.0f},
                                     {0.75f, 0.125f, 0.875f},
                                     {1.0f, 0.625f, 0.0f}});

CornerTable randomTable(ColourRandom& random) {
    CornerTable t{};
    const int kind = random.pick(4);
    for (int e = 0; e < 6; ++e) {
        float v[3];
        for (float& x : v) {
            switch (kind) {
                case 0: x = random.uniform(-0.25f, 1.25f); break;
                case 1: x = random.chance(4) ? random.special() : random.uniform(0.0f, 1.0f); break;
                case 2: x = random.value(); break;
                default: x = float(random.pick(9)) * 0.125f; break;
            }
        }
        // A NaN pad would show if the kernel read it.
        t.corners[e] = {v[0], v[1], v[2], kNaN};
    }
    return t;
}

// Blocks of random pixels through the kernel and through the statement.
TEST(CornerTransform, MatchesTheScalarStatementOnEveryLane) {
    ColourRandom random(101);
    for (int round = 0; round < 400; ++round) {
        const CornerTable table = round == 0 ? kIdentity : round == 1 ? kDyadic : randomTable(random);
        std::vector<Rgb> in(8 * 64), want(in.size()), got(in.size());
        for (Rgb& p : in) p = random.colour();
        for (size_t i = 0; i < in.size(); ++i) want[i] = reference::cornerTransform(in[i], table);
        for (size_t i = 0; i < in.size(); i += 8) fromBlock(cornerTransform(toBlock(&in[i]), &table), &got[i]);
        ASSERT_TRUE(sameOutputs(flatten(got), flatten(want), [&](size_t k) { return describeRgb(in[k / 3]); }))
            << "table round " << round;
    }
}

// Named inputs with hand-worked results on the dyadic table (exact), each in
// its own lane of one block with the others filled by different colours.
TEST(CornerTransform, CornersGreysAndSectors) {
    const auto& T = kDyadic.corners;
    auto entry = [&](int e) { return Rgb{T[e].r, T[e].g, T[e].b}; };
    auto plus = [](Rgb a, Rgb b, float wa, float wb, float lo) {
        return Rgb{(a.r * wa + b.r * wb) + lo, (a.g * wa + b.g * wb) + lo, (a.b * wa + b.b * wb) + lo};
    };
    struct Case {
        const char* name;
        Rgb in;
        Rgb want;
    };
    const Case cases[] = {
        {"red", {1, 0, 0}, entry(0)},
        {"green", {0, 1, 0}, entry(1)},
        {"blue", {0, 0, 1}, entry(2)},
        {"cyan", {0, 1, 1}, entry(3)},
        {"magenta", {1, 0, 1}, entry(4)},
        {"yellow", {1, 1, 0}, entry(5)},
        {"black", {0, 0, 0}, {0, 0, 0}},
        {"white", {1, 1, 1}, {1, 1, 1}},
        {"grey", {0.375f, 0.375f, 0.375f}, {0.375f, 0.375f, 0.375f}},
        {"negative grey", {-3, -3, -3}, {-3, -3, -3}},
        {"huge grey", {1e30f, 1e30f, 1e30f}, {1e30f, 1e30f, 1e30f}},
        // A quarter of Yellow (mid − lo) plus a quarter of Red (hi − mid).
        {"(0.5, 0.25, 0)", {0.5f, 0.25f, 0.0f}, plus(entry(5), entry(0), 0.25f, 0.25f, 0.0f)},
        // G > B > R: Cyan weighted by mid − lo, Green by hi − mid, lo added last.
        {"negative lo", {-0.5f, 0.5f, 0.25f}, plus(entry(3), entry(1), 0.75f, 0.25f, -0.5f)},
        // B > R > G over a black of 0.25: Magenta and Blue.
        {"B > R > G", {0.5f, 0.25f, 1.0f}, plus(entry(4), entry(2), 0.25f, 0.5f, 0.25f)},
    };
    std::vector<Rgb> in(8), got(8);
    for (const Case& c : cases) {
        for (int lane = 0; lane < 8; ++lane) {
            for (int i = 0; i < 8; ++i) in[i] = {float(i) * 0.125f, 0.5f, 1.0f - float(i) * 0.125f};
            in[lane] = c.in;
            fromBlock(cornerTransform(toBlock(in.data()), &kDyadic), got.data());
            EXPECT_EQ(reference::canonicalBits(got[lane].r), reference::canonicalBits(c.want.r)) << c.name << " lane " << lane;
            EXPECT_EQ(reference::canonicalBits(got[lane].g), reference::canonicalBits(c.want.g)) << c.name << " lane " << lane;
            EXPECT_EQ(reference::canonicalBits(got[lane].b), reference::canonicalBits(c.want.b)) << c.name << " lane " << lane;
        }
    }
}

// The identity table returns its input to within rounding.
TEST(CornerTransform, IdentityTableReturnsItsInput) {
    ColourRandom random(102);
    std::vector<Rgb> in(8), got(8);
    for (int round = 0; round < 2000; ++round) {
        for (Rgb& p : in) p = {random.uniform(-1, 2), random.uniform(-1, 2), random.uniform(-1, 2)};
        fromBlock(cornerTransform(toBlock(in.data()), &kIdentity), got.data());
        for (int i = 0; i < 8; ++i) {
            EXPECT_NEAR(got[i].r, in[i].r, 2e-6f);
            EXPECT_NEAR(got[i].g, in[i].g, 2e-6f);
            EXPECT_NEAR(got[i].b, in[i].b, 2e-6f);
        }
    }
}

// Each tie pattern uses the two entries the tie rule names: with every other
// entry NaN the result is still finite and equal to the hand-worked value.
// A NaN in a named entry does reach the tied lane (0·NaN is NaN).
TEST(CornerTransform, TieRulesNameTheirEntries) {
    enum { Red, Green, Blue, Cyan, Magenta, Yellow };
    struct Case {
        const char* name;
        Rgb in;
        int primary;    // weighted by hi − mid
        int secondary;  // weighted by mid − lo
    };
    const Case cases[] = {
        {"R = G > B", {0.75f, 0.75f, 0.25f}, Red, Yellow},   {"R = B > G", {0.75f, 0.25f, 0.75f}, Red, Magenta},
        {"G = B > R", {0.25f, 0.75f, 0.75f}, Green, Cyan},   {"R > G = B", {0.75f, 0.25f, 0.25f}, Red, Yellow},
        {"G > R = B", {0.25f, 0.75f, 0.25f}, Green, Yellow}, {"B > R = G", {0.25f, 0.25f, 0.75f}, Blue, Magenta},
        {"R = G = B", {0.5f, 0.5f, 0.5f}, Red, Yellow},      {"+0 = -0 > -1", {0.0f, -0.0f, -1.0f}, Red, Yellow},
    };
    for (const Case& c : cases) {
        CornerTable poisoned{};
        for (int e = 0; e < 6; ++e) poisoned.corners[e] = {kNaN, kNaN, kNaN, kNaN};
        poisoned.corners[c.primary] = kDyadic.corners[c.primary];
        poisoned.corners[c.secondary] = kDyadic.corners[c.secondary];
        std::vector<Rgb> in(8, c.in), got(8);
        fromBlock(cornerTransform(toBlock(in.data()), &poisoned), got.data());
        const Rgb want = reference::cornerTransform(c.in, kDyadic);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(got[i].r, want.r) << c.name;
            EXPECT_EQ(got[i].g, want.g) << c.name;
            EXPECT_EQ(got[i].b, want.b) << c.name;
        }
        // Poisoning one of the two named entries does show.
        poisoned.corners[c.primary] = {kNaN, kNaN, kNaN, 0.0f};
        fromBlock(cornerTransform(toBlock(in.data()), &poisoned), got.data());
        EXPECT_TRUE(std::isnan(got[3].r)) << c.name << ": the primary entry is multiplied by its zero weight";
    }
}

// ---------------------------------------------------------------------------
// Saturation blend

SaturationBlendParams randomParams(ColourRandom& random) {
    SaturationBlendParams p{};
    auto pickValue = [&](float lo, float hi) { return random.chance(8) ? random.special() : random.uniform(lo, hi); };
    p.levelSlope = pickValue(-2.0f, 4.0f);
    p.levelOffset = pickValue(-1.0f, 2.0f);
    p.saturationSlope = pickValue(-1.0f, 1.0f);
    p.saturationOffset = pickValue(-0.5f, 1.0f);
    p.strength = random.chance(6) ? 0.0f : pickValue(-0.5f, 1.5f);
    // Thresholds at the values a pure primary (1), a pure secondary (0.75)
    // and a lane at the black offset (0.5) give, and between.
    static const float thresholds[] = {0.0f, 0.5f, 0.75f, 1.0f, -1.0f};
    p.saturationThreshold = random.chance(2) ? thresholds[random.pick(5)] : pickValue(0.0f, 1.0f);
    return p;
}

TEST(SaturationBlend, MatchesTheScalarStatementOnEveryLane) {
    ColourRandom random(103);
    for (int round = 0; round < 400; ++round) {
        const SaturationBlendParams p = randomParams(random);
        const float black = random.chance(3) ? 0.0f : random.chance(6) ? random.special() : random.uniform(-0.1f, 0.2f);
        std::vector<Rgb> a(8 * 64), b(a.size()), want(a.size()), got(a.size());
        std::vector<float> wantWeight(a.size()), gotWeight(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = random.colour();
            // Pixels exactly at the black offset in some lanes.
            if (random.chance(16)) a[i] = {black, black, black};
            b[i] = random.chance(4) ? a[i] : random.colour();
            want[i] = reference::saturationBlend(a[i], b[i], p, black);
            wantWeight[i] = reference::saturationBlendWeight(a[i], p, black);
        }
        const simd::Float8 blackLanes = simd::broadcast<simd::Float8>(black);
        for (size_t i = 0; i < a.size(); i += 8) {
            const colour::PixelBlock blockA = toBlock(&a[i]);
            fromBlock(saturationBlend(blockA, toBlock(&b[i]), &p, blackLanes), &got[i]);
            simd::store(&gotWeight[i], saturationBlendWeight(blockA, &p, blackLanes));
        }
        auto describe = [&](size_t k) { return describeRgb(a[k / 3]) + " toward " + describeRgb(b[k / 3]); };
        ASSERT_TRUE(sameOutputs(flatten(got), flatten(want), describe)) << "params round " << round;
        ASSERT_TRUE(sameOutputs(gotWeight, wantWeight, [&](size_t k) { return describeRgb(a[k]); }))
            << "weights, params round " << round;
    }
}

// The weight guards by hand: which lanes blend and by how much.
TEST(SaturationBlend, WeightGuardsAndLevels) {
    struct Case {
        const char* name;
        SaturationBlendParams p;  // levelSlope, levelOffset, saturationSlope, saturationOffset, strength, threshold
        float black;
        Rgb a;
        float weight;
    };
    const Case cases[] = {
        {"strength 0", {0, 1, 0, 0, 0.0f, 0.1f}, 0.0f, {1, 0, 0}, 0.0f},
        {"grey: s = 0", {0, 1, 0, 0, 0.5f, -1.0f}, 0.0f, {0.5f, 0.5f, 0.5f}, 0.0f},
        {"pure primary: s = 1, q = 0", {0, 1, 0, 0, 0.5f, 0.1f}, 0.0f, {1, 0, 0}, 0.5f},
        {"pure secondary: s = 0.75", {0, 1, 0, 0, 0.5f, 0.1f}, 0.0f, {0, 1, 1}, 0.5f},
        {"secondary at the threshold does not blend", {0, 1, 0, 0, 0.5f, 0.75f}, 0.0f, {0, 1, 1}, 0.0f},
        {"primary at the threshold does not blend", {0, 1, 0, 0, 0.5f, 1.0f}, 0.0f, {2, 0, 0}, 0.0f},
        {"at the black offset: S = eps, s = 0.5", {0, 1, 0, 0, 0.25f, 0.4f}, 0.125f, {0.125f, 0.125f, 0.125f}, 0.25f},
        {"at the black offset, threshold 0.5", {0, 1, 0, 0, 0.25f, 0.5f}, 0.125f, {0.125f, 0.125f, 0.125f}, 0.0f},
        // x = −1 each: S = eps, s = (3 + eps)/eps·0.5, far above the threshold.
        {"below the black offset: s huge", {0, 1, 0, 0, 1.0f, 2.0f}, 1.0f, {0, 0, 0}, 1.0f},
        {"level factor clamps at 1", {8, 8, 0, 0, 0.5f, 0.1f}, 0.0f, {1, 0, 0}, 0.5f},
        {"level factor clamps at 0", {-8, 0, 0, 0, 0.5f, 0.1f}, 0.0f, {1, 0, 0}, 0.0f},
        {"level factor NaN gives 1", {kNaN, 0, 0, 0, 0.5f, 0.1f}, 0.0f, {1, 0, 0}, 0.5f},
        {"half level: L = 0.5", {0.5f, 0, 0, 0, 1.0f, 0.1f}, 0.0f, {1, 0, 0}, 0.5f},
        // q = (0.5·1 + 0)/1 = 0.5, w = (1 − (−0.5 + 1))·1 = 0.5.
        {"ratio slope", {0, 1, 0.5f, 0, 1.0f, 0.1f}, 0.0f, {1, 0, 0}, 0.5f},
        // q = 2: w = −strength, beyond a.
        {"unclamped weight", {0, 1, 0, 2.0f, 1.0f, 0.1f}, 0.0f, {1, 0, 0}, -1.0f},
        // S = NaN becomes eps, max and min drop the NaN: s = 0.5, q = 0.
        {"NaN red", {0, 1, 0, 0, 1.0f, -1.0f}, 0.0f, {kNaN, 0, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        std::vector<Rgb> a(8, c.a);
        const float grey = c.black + 0.5f;
        a[5] = {grey, grey, grey};  // a grey neighbour (s = 0), for lane independence
        const Rgb farB = {-1.0f, 3.0f, 0.25f};
        std::vector<Rgb> b(8, farB), got(8);
        float weight[8];
        const simd::Float8 black = simd::broadcast<simd::Float8>(c.black);
        const colour::PixelBlock blockA = toBlock(a.data());
        simd::store(weight, saturationBlendWeight(blockA, &c.p, black));
        fromBlock(saturationBlend(blockA, toBlock(b.data()), &c.p, black), got.data());
        EXPECT_EQ(weight[0], c.weight) << c.name;
        EXPECT_EQ(weight[7], c.weight) << c.name;
        EXPECT_EQ(weight[5], 0.0f) << c.name << ": grey neighbour";
        EXPECT_EQ(reference::saturationBlendWeight(c.a, c.p, c.black), c.weight) << c.name << ": the statement";
        const Rgb want = {(farB.r - c.a.r) * c.weight + c.a.r, (farB.g - c.a.g) * c.weight + c.a.g,
                          (farB.b - c.a.b) * c.weight + c.a.b};
        EXPECT_EQ(reference::canonicalBits(got[0].r), reference::canonicalBits(want.r)) << c.name;
        EXPECT_EQ(reference::canonicalBits(got[0].g), reference::canonicalBits(want.g)) << c.name;
        EXPECT_EQ(reference::canonicalBits(got[0].b), reference::canonicalBits(want.b)) << c.name;
        if (c.weight == 0.0f && !std::isnan(c.a.r)) {
            EXPECT_EQ(got[0].r, c.a.r) << c.name << ": a unchanged";
            EXPECT_EQ(got[0].g, c.a.g) << c.name << ": a unchanged";
            EXPECT_EQ(got[0].b, c.a.b) << c.name << ": a unchanged";
        }
    }
}

// Slope 0, offset 0 and L = 1: every lane with s above 0 and the threshold
// comes out as a + (b − a)·strength.
TEST(SaturationBlend, FlatRatioBlendsByTheStrength) {
    const SaturationBlendParams p{0, 1, 0, 0, 0.75f, 0.2f};
    ColourRandom random(104);
    std::vector<Rgb> a(8), b(8), got(8);
    for (int round = 0; round < 500; ++round) {
        for (int i = 0; i < 8; ++i) {
            a[i] = {random.uniform(0, 1), random.uniform(0, 1), random.uniform(0, 1)};
            b[i] = {random.uniform(0, 1), random.uniform(0, 1), random.uniform(0, 1)};
        }
        fromBlock(saturationBlend(toBlock(a.data()), toBlock(b.data()), &p, simd::VecZero), got.data());
        for (int i = 0; i < 8; ++i) {
            // With strength 1 the weight is 1 where s is above 0 and the
            // threshold, 0 elsewhere; with 0.75 it must be 0.75 there.
            const bool blends = reference::saturationBlendWeight(a[i], {0, 1, 0, 0, 1.0f, 0.2f}, 0.0f) == 1.0f;
            const float w = blends ? 0.75f : 0.0f;
            EXPECT_EQ(got[i].r, (b[i].r - a[i].r) * w + a[i].r);
            EXPECT_EQ(got[i].g, (b[i].g - a[i].g) * w + a[i].g);
            EXPECT_EQ(got[i].b, (b[i].b - a[i].b) * w + a[i].b);
        }
    }
}

}  // namespace
}  // namespace vantorix::test
