// lookupLutLinear and lookupLutNearest against their scalar statements, bit
// for bit on every lane, with the table against a guard page on either side
// (an index outside 0..32767 faults); the index edges by hand.
#include <gtest/gtest.h>

#include <vector>

#include "finishing/OutputLookup.h"
#include "tests/finishing/ColourTestSupport.h"
#include "tests/support/GuardedBuffer.h"

namespace vantorix::test {
namespace {

using finishing::lookupLutLinear;
using finishing::lookupLutNearest;

// The last index is 32767. The linear lookup also needs the entry after its base, so its base may
// go no higher than 32766.
constexpr int kEntries = 32768;

// A curved table with no two neighbours at the same distance, so a wrong
// index or fraction shows.
void fillTable(float* t) {
    // The entries rise throughout: the smallest step is 0.75 − 0.04 − 0.25 = 0.46, where both
    // remainders wrap to 0, as from k = 14 to 15. No two entries are equal, so reading a wrong one
    // changes the result.
    for (int k = 0; k < kEntries; ++k) t[k] = float(k) * 0.75f + float(k % 5) * 0.01f + float(k % 3) * 0.125f;
}

class OutputLookup : public ::testing::TestWithParam<GuardedBuffer::Placement> {
protected:
    // GoogleTest builds a new fixture for each test, so NaN and infinity written into the table by
    // one test do not reach the next. buffer_ is constructed before this body runs, so fillTable
    // has memory to write to.
    OutputLookup() : buffer_(kEntries * sizeof(float), GetParam()) { fillTable(table()); }
    float* table() { return buffer_.as<float>(); }

private:
    GuardedBuffer buffer_;
};

float randomX(ColourRandom& random) {
    switch (random.pick(7)) {
        case 0: return random.special();
        // Whole numbers, some moved slightly to either side, where truncation switches entry:
        // 5.0004 has index 5 and a fraction near 0, 4.9996 has index 4 and a fraction near 1.
        case 1: return float(random.pick(kEntries + 4)) + (random.chance(2) ? 0.0f : random.uniform(-1e-3f, 1e-3f));
        case 2: return random.uniform(32760.0f, 32770.0f);
        case 3: return float(random.pick(64)) * 0.125f - 1.0f;
        case 4: return random.value();
        default: return random.uniform(-10.0f, 33000.0f);
    }
}

TEST_P(OutputLookup, MatchesTheScalarStatementsOnEveryLane) {
    ColourRandom random(301);
    float* t = table();
    for (int round = 0; round < 300; ++round) {
        // Some rounds put non-finite values into the table, at the ends too.
        if (round % 50 == 49) {
            // The table is not refilled afterwards. Round 49 is the first to come here, so rounds
            // 0 to 48 see finite entries only and later rounds keep what was written.
            for (int k : {0, 1, 2, 32765, 32766, 32767}) t[k] = random.special();
            t[random.pick(kEntries)] = kNaN;
            t[random.pick(kEntries)] = kInf;
        }
        const float scale = round % 3 == 0 ? 1.0f
                            : random.chance(8) ? random.special()
                                               : random.uniform(0.0f, 16.0f);
        std::vector<float> x(8 * 128), wantLinear(x.size()), wantNearest(x.size()), gotLinear(x.size()),
            gotNearest(x.size());
        for (float& v : x) v = randomX(random);
        for (size_t i = 0; i < x.size(); ++i) {
            wantLinear[i] = reference::lookupLutLinear(x[i], scale, t);
            wantNearest[i] = reference::lookupLutNearest(x[i], scale, t);
        }
        const simd::Float8 scaleLanes = simd::broadcast<simd::Float8>(scale);
        for (size_t i = 0; i < x.size(); i += 8) {
            simd::store(&gotLinear[i], lookupLutLinear(toVector(&x[i]), scaleLanes, t));
            simd::store(&gotNearest[i], lookupLutNearest(toVector(&x[i]), scaleLanes, t));
        }
        auto describe = [&](size_t k) {
            return std::to_string(x[k]) + " at scale " + std::to_string(scale);
        };
        ASSERT_TRUE(sameOutputs(gotLinear, wantLinear, describe)) << "linear, round " << round;
        ASSERT_TRUE(sameOutputs(gotNearest, wantNearest, describe)) << "nearest, round " << round;
    }
}

// Scale 1 unless given: the entry and fraction each lookup must use.
TEST_P(OutputLookup, IndexEdges) {
    // linearIndex is the lower entry of the interpolated pair and linearFraction the weight of the
    // upper one. nearestIndex comes from truncation, not rounding: 2.9 uses entry 2.
    struct Case {
        float x, scale;
        int linearIndex;
        float linearFraction;
        int nearestIndex;
    };
    // From 32766 up the linear lookup stays at T[32766] with fraction 0, even for 32766.5 and
    // 32767, while the nearest lookup still reaches T[32767]. Scale applies before the index is
    // taken: 1.0 at scale 2.5 gives 2.5, so entry 2 and fraction 0.5.
    const Case cases[] = {
        {32765.5f, 1.0f, 32765, 0.5f, 32765},
        {32766.0f, 1.0f, 32766, 0.0f, 32766},
        {32766.5f, 1.0f, 32766, 0.0f, 32766},
        {32767.0f, 1.0f, 32766, 0.0f, 32767},
        {40000.0f, 1.0f, 32766, 0.0f, 32767},
        {1e30f, 1.0f, 32766, 0.0f, 32767},
        {kInf, 1.0f, 32766, 0.0f, 32767},
        {-1.0f, 1.0f, 0, 0.0f, 0},
        {-0.0f, 1.0f, 0, 0.0f, 0},
        {-kInf, 1.0f, 0, 0.0f, 0},
        {kNaN, 1.0f, 0, 0.0f, 0},
        {2.25f, 1.0f, 2, 0.25f, 2},
        {0.99999f, 1.0f, 0, 0.99999f, 0},
        {2.9f, 1.0f, 2, 2.9f - 2.0f, 2},
        {1.0f, 2.5f, 2, 0.5f, 2},
        {4096.0f, 8.0f, 32766, 0.0f, 32767},  // scaled beyond the last index
        {kNaN, 0.0f, 0, 0.0f, 0},
        {kInf, 0.0f, 0, 0.0f, 0},              // ∞·0 is NaN
    };
    const float* t = table();
    for (const Case& c : cases) {
        float x[8];
        // Lane 6 holds a different input, so a lookup that used one lane's index or clamp for all
        // eight would fail.
        for (int i = 0; i < 8; ++i) x[i] = i == 6 ? 5.5f : c.x;  // one lane elsewhere
        float linear[8], nearest[8];
        const simd::Float8 scale = simd::broadcast<simd::Float8>(c.scale);
        simd::store(linear, lookupLutLinear(toVector(x), scale, t));
        simd::store(nearest, lookupLutNearest(toVector(x), scale, t));
        const int i = c.linearIndex;
        // The comparison below is exact, so the formula matters: weighting the two entries by 1 −
        // f and f could differ in the last bit.
        const float wantLinear = (t[i + 1] - t[i]) * c.linearFraction + t[i];
        for (int lane = 0; lane < 8; ++lane) {
            if (lane == 6) continue;
            EXPECT_EQ(linear[lane], wantLinear) << "linear " << c.x << " at scale " << c.scale;
            EXPECT_EQ(nearest[lane], t[c.nearestIndex]) << "nearest " << c.x << " at scale " << c.scale;
        }
        EXPECT_EQ(linear[6], reference::lookupLutLinear(5.5f, c.scale, t)) << c.x;
        EXPECT_EQ(nearest[6], reference::lookupLutNearest(5.5f, c.scale, t)) << c.x;
    }
    // Two worked examples: the mean of T[32765] and T[32766] to rounding,
    // and T[2] + (T[3] − T[2])·0.25.
    float x[8] = {32765.5f, 2.25f, 32765.5f, 2.25f, 32765.5f, 2.25f, 32765.5f, 2.25f}, got[8];
    simd::store(got, lookupLutLinear(toVector(x), simd::VecOne, t));
    // The mean is rounded in another order than the interpolation, so this check allows a few
    // units in the last place; the next one uses the same formula and allows none.
    EXPECT_FLOAT_EQ(got[0], (t[32765] + t[32766]) * 0.5f);
    EXPECT_EQ(got[1], t[2] + (t[3] - t[2]) * 0.25f);
}

// Each TEST_P runs once per placement: AgainstEnd catches a read of T[32768], AgainstStart a read
// of T[−1].
INSTANTIATE_TEST_SUITE_P(TableAgainstGuardPage, OutputLookup,
                         ::testing::Values(GuardedBuffer::Placement::AgainstEnd, GuardedBuffer::Placement::AgainstStart),
                         [](const ::testing::TestParamInfo<GuardedBuffer::Placement>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // suffixes, and they must be unique within the suite.
                             return info.param == GuardedBuffer::Placement::AgainstEnd ? "AgainstEnd" : "AgainstStart";
                         });

}  // namespace
}  // namespace vantorix::test
