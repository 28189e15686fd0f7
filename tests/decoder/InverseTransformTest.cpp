// Every inverse transform against the plain scalar statement of its steps,
// bit for bit, on structured random blocks, with guard pages beside the
// coefficients and the output a padded output (sentinels around every row); plus
// the orthonormality cases, the coefficients the reduced forms must ignore
// and the rounding edges of the output steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "decoder/SampleRounding.h"
#include "tests/decoder/CoefficientPatterns.h"
#include "tests/decoder/InverseTransformMembers.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::decoder {
namespace {

namespace ref = test::reference;
using test::expected;
using test::fillPattern;
using test::Pattern;
using test::GuardedBuffer;
using test::Member;
using test::members;
using test::PaddedOutput;
using test::samePaddedOutput;
using test::Rows;
using test::rowsOf;
using test::Scaling;

// Two of the 0xa5 bytes that newOutput() fills with, for the tests that place their sentinels by
// hand.
constexpr uint16_t kSentinel = 0xa5a5;

// The coefficients against a guard page, after (AgainstEnd) or before
// (AgainstStart) them; the output a padded output with 3 sentinel samples
// beside every row, its area ending at the last sample (AgainstEnd) or with
// sentinel rows below too.
constexpr size_t kPadBytes = 6;

// One coefficient block and one output area for a member, reused over many runs: fill
// coefficients(), call clear(), run the member on out() and strideBytes(), then ask matches().
class GuardedBlock {
public:
    // out_ is built by newOutput(), which reads height_, width_ and againstEnd_. Members are
    // initialised in the order they are declared, so those three must stay declared above out_.
    GuardedBlock(const Member& m, int width, int height, GuardedBuffer::Placement placement)
        : luma_(m.luma),
          width_(width),
          height_(height),
          againstEnd_(placement == GuardedBuffer::Placement::AgainstEnd),
          out_(newOutput()),
          coeffs_(sizeof(int16_t) * size_t(m.U * m.H), placement) {}

    int16_t* coefficients() { return coeffs_.as<int16_t>(); }
    void* out() { return out_->data(); }
    // In bytes, as the transforms take it; code that indexes samples divides it by 2.
    int32_t strideBytes() const { return int32_t(out_->pitch()); }
    // The output's samples, row by row.
    std::string image() const { return out_->image(); }

    // Called before a run, so that samples left by an earlier run cannot pass for ones the member
    // failed to write.
    void clear() { out_->reset(); }

    // The output holds exactly `samples`, sentinels around.
    ::testing::AssertionResult matches(const std::vector<int>& samples) {
        // The expected samples go into a second output of the same layout, so one comparison
        // covers both the samples and the sentinels around them.
        const std::unique_ptr<PaddedOutput> want = newOutput();
        for (int r = 0; r < height_; ++r)
            for (int x = 0; x < width_; ++x)
                want->row<uint16_t>(size_t(r))[x] = uint16_t(samples[size_t(r * width_ + x)]);
        // Both outputs are compared as 16-bit patterns: a colour-difference sample of -6 was
        // stored above as 0xfffa, which is also what a member writing int16_t leaves.
        return samePaddedOutput(*out_, *want, 2);
    }

    // Lists each sample as got/expected, one text line per output row, for the failure message.
    std::string describe(const std::vector<int>& samples) {
        std::string s;
        for (int r = 0; r < height_; ++r) {
            for (int x = 0; x < width_; ++x) {
                // Read as unsigned first; for colour difference it is turned back to int16_t
                // below, so that 0xfffa prints as -6 and not as 65530.
                const uint16_t got = out_->row<uint16_t>(size_t(r))[x];
                s += std::to_string(luma_ ? int(got) : int(int16_t(got))) + "/" +
                     std::to_string(samples[size_t(r * width_ + x)]) + " ";
            }
            s += "\n";
        }
        return s;
    }

private:
    // The row length is in bytes, hence 2 * width_. The tested output and the expected one are
    // both made here, which keeps their layouts equal.
    std::unique_ptr<PaddedOutput> newOutput() const {
        return std::make_unique<PaddedOutput>(size_t(height_), 2 * size_t(width_), 0xa5, kPadBytes, 1, againstEnd_);
    }

    // Used by describe() alone, to choose between signed and unsigned printing.
    bool luma_;
    int width_, height_;
    bool againstEnd_;
    std::unique_ptr<PaddedOutput> out_;
    GuardedBuffer coeffs_;
};

// Output size (W_out, H_out), as the reference passes produce it.
std::pair<int, int> outputSize(const Member& m) {
    int w, h;
    // The size depends on the passes and not on the values, so a zero block will do. Multi12x6
    // gives 12 by 6; Single2x2 gives 2 by 2 from its 8x8 block.
    std::vector<int16_t> zero(size_t(m.U * m.H), 0);
    expected(m, zero.data(), m.uses.empty() ? Rows{} : rowsOf(m, m.uses[0]), w, h);
    return {w, h};
}
int outputWidth(const Member& m) { return outputSize(m).first; }
int outputHeight(const Member& m) { return outputSize(m).second; }

// The parameter is an index into members(), so a new entry in that list gets all the TEST_P cases
// below without further changes.
class InverseTransformMember : public ::testing::TestWithParam<size_t> {
protected:
    const Member& member() const { return members()[GetParam()]; }

    // All the scale rows to try: those of every use, and random ones.
    std::vector<Rows> rowSets(std::vector<std::vector<float>>& storage) {
        // The random rows live in storage and the returned Rows only point into it, so the caller
        // must keep storage alive while it uses them. A second call with the same storage
        // overwrites the rows of the first.
        const Member& m = member();
        std::vector<Rows> sets;
        // Members without scale rows get one empty set and not an empty list; otherwise the loops
        // over the sets would not run and the tests would pass without testing anything.
        if (m.scaling != Scaling::Rows) return {Rows{}};
        for (auto use : m.uses) sets.push_back(rowsOf(m, use));
        // A fixed seed, so each call yields the same random rows and a failure can be repeated.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> scale(-1.5f, 1.5f);
        // 12 factors are enough for the longest direction of any member.
        storage.assign(2, std::vector<float>(12));
        for (auto& row : storage)
            for (float& f : row) f = scale(rng);
        // By the reference's rule the horizontal and vertical rows of Multi12x12 are equal, so a
        // member that swapped them would still match there. The random pair differs, and also
        // brings in negative factors.
        sets.push_back({storage[0].data(), storage[1].data()});
        return sets;
    }

    // Runs the member on the block in `g` and compares with the reference.
    ::testing::AssertionResult check(GuardedBlock& g, Rows rows) {
        const Member& m = member();
        int w, h;
        // The reference reads the same guarded coefficients before the member runs, so its result
        // cannot be affected by anything the member writes.
        const std::vector<int> want = expected(m, g.coefficients(), rows, w, h);
        g.clear();
        m.run(g.out(), g.strideBytes(), g.coefficients(), rows.h, rows.v);
        // On a failure the comparison's own message is kept and the dump of both sets of samples
        // is appended to it.
        if (auto same = g.matches(want); !same) return same << "\ngot/expected:\n" << g.describe(want);
        return ::testing::AssertionSuccess();
    }
};

TEST_P(InverseTransformMember, MatchesScalarStatementOnStructuredBlocks) {
    const Member& m = member();
    std::vector<std::vector<float>> storage;
    // Seeded once and not per set of rows, so the random blocks differ from one set to the next,
    // yet repeat from run to run.
    std::mt19937 rng(1234);
    // One guard page lies on one side of the coefficients, so two placements are needed to catch
    // reads past the end as well as reads before the start.
    for (auto placement : {GuardedBuffer::Placement::AgainstEnd, GuardedBuffer::Placement::AgainstStart}) {
        GuardedBlock g(m, outputWidth(m), outputHeight(m), placement);
        for (Rows rows : rowSets(storage)) {
            for (int p = 0; p < int(Pattern::count); ++p) {
                for (int trial = 0; trial < 60; ++trial) {
                    fillPattern(Pattern(p), g.coefficients(), m.U, m.H, rng);
                    // ASSERT stops at the first mismatch, so the output holds one dump; the
                    // pattern and trial numbers say which block it was.
                    ASSERT_TRUE(check(g, rows)) << m.name << " pattern " << p << " trial " << trial;
                }
            }
        }
    }
}

TEST_P(InverseTransformMember, ZeroBlockGivesMidGreyOrZero) {
    const Member& m = member();
    std::vector<std::vector<float>> storage;
    GuardedBlock g(m, outputWidth(m), outputHeight(m), GuardedBuffer::Placement::AgainstEnd);
    std::memset(g.coefficients(), 0, sizeof(int16_t) * size_t(m.U * m.H));
    // Luma rounds 0 to trunc(0 + 2048.5) = 2048. For colour difference a negative random factor
    // can turn a zero into -0.0, which must still come out as 0.
    const std::vector<int> flat(size_t(outputWidth(m) * outputHeight(m)), m.luma ? 2048 : 0);
    for (Rows rows : rowSets(storage)) {
        g.clear();
        m.run(g.out(), g.strideBytes(), g.coefficients(), rows.h, rows.v);
        EXPECT_TRUE(g.matches(flat)) << m.name;
    }
}

// A DC-only block moves every sample by F / sqrt(coded sample count), at
// every output size (the reduced forms keep the mean level).
TEST_P(InverseTransformMember, DcOnlyBlockMovesEverySampleByItsMean) {
    const Member& m = member();
    // (rows, coded samples): the single-stream blocks are 8x8 and 8x4, a
    // multi-stream block's size is its profile's.
    std::vector<std::pair<Rows, double>> cases;
    if (m.uses.empty()) cases.push_back({Rows{}, m.luma ? 64.0 : 32.0});
    for (auto use : m.uses) {
        // Indexed by profile, in coded samples: 64 is 8x8, 144 is 12x12, 72 is 12x6 and 32 is 8x4.
        // Entry 0 is a filler, as no member lists profile 0 in its uses.
        const double lumaCount[4] = {0, 64, 144, 72};
        const double chromaCount[4] = {0, 32, 72, 72};
        cases.push_back({rowsOf(m, use), m.luma ? lumaCount[use.first] : chromaCount[use.first]});
    }
    GuardedBlock g(m, outputWidth(m), outputHeight(m), GuardedBuffer::Placement::AgainstEnd);
    for (const auto& [rows, coded] : cases) {
        // The largest mean is 4000 / sqrt(32), about 707, far from the clamps at either end, so
        // rounding alone separates a sample from its mean.
        for (int dc : {8, -8, 100, -333, 1000, 4000, -4000}) {
            std::memset(g.coefficients(), 0, sizeof(int16_t) * size_t(m.U * m.H));
            g.coefficients()[0] = int16_t(dc);
            g.clear();
            m.run(g.out(), g.strideBytes(), g.coefficients(), rows.h, rows.v);
            // For -333 in an 8x8 luma block this is -41.625. The sample is trunc(2048.5 - 41.625)
            // = 2006, or -42 from mid-grey, 0.375 away.
            const double mean = dc / std::sqrt(coded);
            const auto* out = static_cast<const uint16_t*>(g.out());
            const int first = m.luma ? int(out[0]) - 2048 : int(int16_t(out[0]));
            // Rounding to an integer accounts for 0.5; the 1e-3 leaves room for float error in the
            // factors and sums.
            EXPECT_LE(std::fabs(first - mean), 0.5 + 1e-3) << m.name << " dc " << dc;
            for (int r = 0; r < outputHeight(m); ++r)
                for (int x = 0; x < outputWidth(m); ++x)
                    EXPECT_EQ(out[size_t(r * g.strideBytes() / 2 + x)], out[0]) << m.name << " dc " << dc;
        }
    }
}

TEST_P(InverseTransformMember, SaturatesInsteadOfWrapping) {
    const Member& m = member();
    std::vector<std::vector<float>> storage;
    GuardedBlock g(m, outputWidth(m), outputHeight(m), GuardedBuffer::Placement::AgainstEnd);
    std::mt19937 rng(99);
    for (Rows rows : rowSets(storage)) {
        // 1 and -1 give blocks of one sign, which pile up in the DC sample sums; 0 stands for a
        // random sign per coefficient.
        for (int sign : {1, -1, 0}) {
            for (int i = 0; i < m.U * m.H; ++i)
                g.coefficients()[i] = int16_t(sign ? sign * 32767 : (rng() & 1 ? 32767 : -32767));
            // Agreement with the reference comes first; the range check below does not rely on the
            // reference's own clamping.
            ASSERT_TRUE(check(g, rows)) << m.name;
            const auto* out = static_cast<const uint16_t*>(g.out());
            for (int r = 0; r < outputHeight(m); ++r)
                for (int x = 0; x < outputWidth(m); ++x) {
                    const int s = m.luma ? int(out[r * g.strideBytes() / 2 + x])
                                         : int(int16_t(out[r * g.strideBytes() / 2 + x]));
                    EXPECT_GE(s, m.luma ? 0 : -2048);
                    EXPECT_LE(s, m.luma ? 4095 : 2047);
                }
        }
    }
}

// Range excludes its end, so the indices run from 0 to size() - 1. The names become part of the
// test names, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllMembers, InverseTransformMember, ::testing::Range<size_t>(0, members().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return members()[info.param].name; });

// The reduced single-stream forms read none of the coefficients whose basis
// averages to zero over their output areas (u or v = 4 when halving, 2, 4, 6
// when quartering; u = 4 and v = 2 for the 4x2 chroma form).
TEST(InverseTransform, ReducedFormsIgnoreFrequenciesThatAverageToZero) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> value(-32768, 32767);
    int reducedForms = 0;
    for (const Member& m : members()) {
        int ignored = 0;
        // Counts the coefficients the member claims to ignore. Single4x4 skips u = 4 and v = 4,
        // which is 8 + 8 - 1 = 15 of its 64.
        for (int u = 0; u < m.U; ++u)
            for (int v = 0; v < m.H; ++v) ignored += !m.reads(u, v);
        if (ignored == 0) continue;
        ++reducedForms;
        GuardedBlock a(m, outputWidth(m), outputHeight(m), GuardedBuffer::Placement::AgainstEnd);
        for (int trial = 0; trial < 200; ++trial) {
            // Dividing by 8 keeps the values within -4096 to 4095, so that fewer samples end up
            // clamped, where a change could go unseen.
            for (int i = 0; i < m.U * m.H; ++i) a.coefficients()[i] = int16_t(value(rng) / 8);
            a.clear();
            // Null scale rows are fine here: the members that reach this line are single-stream
            // ones, whose runner drops them.
            m.run(a.out(), a.strideBytes(), a.coefficients(), nullptr, nullptr);
            const std::string first = a.image();
            for (int u = 0; u < m.U; ++u)
                for (int v = 0; v < m.H; ++v)
                    if (!m.reads(u, v)) a.coefficients()[u * m.H + v] = int16_t(value(rng));
            a.clear();
            m.run(a.out(), a.strideBytes(), a.coefficients(), nullptr, nullptr);
            ASSERT_EQ(first, a.image()) << m.name;
        }
    }
    // Single4x4, Single2x2 and Single4x2. The count fails if one of them loses its predicate and
    // drops out of the loop unnoticed; a new reduced form has to raise it.
    EXPECT_EQ(reducedForms, 3);
}

// ---------------------------------------------------------------------------
// Worked examples.

TEST(InverseTransform, Cosine800AtIndexOneAndEight) {
    // The first value by hand: 800 * 0.35355 * 0.49039 is about 138.7, and trunc(2048.5 + 138.7) =
    // 2187. The last is trunc(2048.5 - 138.7) = 1909. Values at mirrored positions add up to 4096.
    const int rowsDown[8] = {2187, 2166, 2127, 2076, 2020, 1969, 1930, 1909};
    const TransformScaleRows rows = lumaScaleRows(CodingProfile::MultiStream8x8, DecodeScale::Full);
    // Both forms are brought to one signature, with a stride of 16 bytes for 8 packed 16-bit
    // samples.
    const std::function<void(uint16_t*, const int16_t*)> eightByEight[] = {
        [](uint16_t* out, const int16_t* c) { inverseTransformSingle8x8(out, 16, c); },
        [&](uint16_t* out, const int16_t* c) { inverseTransform8x8(out, 16, c, rows.horizontal, rows.vertical); },
    };
    for (const auto& transform : eightByEight) {
        // With index 8 * u + v, index 1 is u = 0, v = 1 and varies down the rows, while index 8 is
        // u = 1, v = 0 and varies along them. A transform with its axes swapped would fail on
        // both.
        for (int index : {1, 8}) {
            int16_t c[64] = {};
            c[index] = 800;
            uint16_t out[64];
            transform(out, c);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    EXPECT_EQ(out[8 * y + x], index == 1 ? rowsDown[y] : rowsDown[x]) << index << " " << y << " " << x;
        }
    }
}

TEST(InverseTransform, DcOfEightGives2049) {
    const TransformScaleRows rows = lumaScaleRows(CodingProfile::MultiStream8x8, DecodeScale::Full);
    // The remaining 63 coefficients are zero. 8 / sqrt(64) = 1, and 1 + 2048.5 truncates to 2049
    // with half a step to spare, so small float errors in the multi-stream factors do no harm.
    int16_t c[64] = {8};
    uint16_t a[64], b[64];
    inverseTransformSingle8x8(a, 16, c);
    inverseTransform8x8(b, 16, c, rows.horizontal, rows.vertical);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(a[i], 2049);
        EXPECT_EQ(b[i], 2049);
    }
}

// DC 4 is exactly 0.5 in every sample of the single-stream 8x8 transform
// (prescale 0.125, butterfly sums exact): halves round up, so 2049; DC -4
// gives -0.5 and 2048.
TEST(InverseTransform, LumaHalvesRoundUpThroughTheTransform) {
    for (int dc : {4, -4}) {
        int16_t c[64] = {int16_t(dc)};
        uint16_t out[64];
        inverseTransformSingle8x8(out, 16, c);
        // For -4 the sum is -0.5 + 2048.5 = 2048.0 exactly; a value slightly lower would truncate
        // to 2047, so this also shows that nothing was lost on the way.
        for (uint16_t s : out) EXPECT_EQ(s, dc > 0 ? 2049 : 2048);
    }
}

TEST(InverseTransform, Single2x1Example) {
    int16_t c[32] = {};
    // Index 4 * 3 + 0. Its weight is -0.112497024 / 2, so s is about -5.62 and the two samples, s
    // and -s, round to -6 and 6.
    c[12] = 100;  // F3
    int16_t out[2];
    inverseTransformSingle2x1(out, 4, c);
    EXPECT_EQ(out[0], -6);
    EXPECT_EQ(out[1], 6);
}

// The two forms without a two-pass shape, against their own statements.
TEST(InverseTransform, Single1x1And2x1MatchTheirStatements) {
    // Goes through all 65536 values of the coefficient. The counter is an int, as an int16_t could
    // never exceed 32767 and end the loop.
    for (int dc = -32768; dc <= 32767; ++dc) {
        const int16_t c[1] = {int16_t(dc)};
        uint16_t out[2] = {kSentinel, kSentinel};
        inverseTransformSingle1x1(out, 2, c);
        const float t = float(dc) * 0.125f + 2048.5f;
        // Clamped before the conversion, so the float always fits an int. DC 16380 gives 2047.5 +
        // 2048.5 = 4096 and is held at 4095.
        const int want = t > 4095.0f ? 4095 : int(std::trunc(std::max(t, 0.0f)));
        ASSERT_EQ(out[0], want) << dc;
        ASSERT_EQ(out[1], kSentinel);
    }
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> value(-32768, 32767);
    GuardedBuffer coefficients(32 * sizeof(int16_t));
    int16_t* c = coefficients.as<int16_t>();
    for (int trial = 0; trial < 20000; ++trial) {
        // The remainder limits the magnitude to 32767, 511 or 15 in turn, so the trials cover
        // clamped samples as well as small ones near the rounding steps.
        const int scale = trial % 3 == 0 ? 32768 : (trial % 3 == 1 ? 512 : 16);
        // All 32 coefficients are random although five enter the formula, so a dependence on any
        // other one would show up as a mismatch.
        for (int i = 0; i < 32; ++i) c[i] = int16_t(value(rng) % scale);
        const float f0 = c[0], f1 = c[4], f3 = c[12], f5 = c[20], f7 = c[28];
        const float dc = f0 * 0.17677669f;
        const float k3 = 0.112497024f * 0.5f;
        // The steps and their order have to stay as they are: float sums depend on the order, and
        // a last-bit difference next to a half changes the rounded sample.
        float inner = f3 * k3;
        inner = inner + f7 * 0.031862225f;
        float s = f5 * 0.037584055f;
        s = s - inner;
        s = s + f1 * 0.16018221f;
        // The third element is a sentinel just after the two samples, to catch a write of more
        // than one pair.
        int16_t out[3] = {0, 0, int16_t(kSentinel)};
        inverseTransformSingle2x1(out, 6, c);
        ASSERT_EQ(out[0], ref::roundChromaExact(s + dc)) << trial;
        ASSERT_EQ(out[1], ref::roundChromaExact(dc - s)) << trial;
        ASSERT_EQ(out[2], int16_t(kSentinel));
    }
}

// ---------------------------------------------------------------------------
// Output steps.

TEST(SampleRounding, Edges) {
    // 0.49999997f is the float just below 0.5. Adding 0.5f rounds up to 1.0f, so roundChroma gives
    // 1, while roundChromaExact gives 0. 0.4999999f lies a little lower, its sum stays below 1,
    // and both give 0.
    const struct {
        float x;
        int luma, chroma, chromaExact;
    } cases[] = {
        {0.5f, 2049, 1, 1},           {-0.5f, 2048, -1, -1},         {0.0f, 2048, 0, 0},
        {2046.5f, 4095, 2047, 2047},  {5000.0f, 4095, 2047, 2047},   {-2048.5f, 0, -2048, -2048},
        {-40000.0f, 0, -2048, -2048}, {2.5f, 2051, 3, 3},            {-2.5f, 2046, -3, -3},
        {0.49999997f, 2049, 1, 0},    {-0.49999997f, 2048, -1, 0},   {0.4999999f, 2049, 0, 0},
        {-0.0f, 2048, 0, 0},          {40000.0f, 4095, 2047, 2047},  {2047.5f, 4095, 2047, 2047},
        {1e9f, 4095, 2047, 2047},     {-1e9f, 0, -2048, -2048},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundLuma(c.x), c.luma) << c.x;
        EXPECT_EQ(roundChroma(c.x), c.chroma) << c.x;
        EXPECT_EQ(roundChromaExact(c.x), c.chromaExact) << c.x;
    }
}

// The eight-lane forms give the scalar forms' samples, and both the
// statement's, over a sweep of values around every integer and half.
TEST(SampleRounding, VectorFormsMatchScalarStatement) {
    std::vector<float> values;
    // The sweep runs past both clamps of both output steps, which lie within 2048 of zero.
    for (int i = -4200; i <= 4200; ++i) {
        for (float f : {float(i), float(i) + 0.5f, float(i) - 0.5f}) {
            values.push_back(f);
            // The second argument only sets the direction, so this is the next float above f and
            // the line after it the next one below, where a rounding rule that is slightly off
            // would differ.
            values.push_back(std::nextafter(f, 1e9f));
            values.push_back(std::nextafter(f, -1e9f));
        }
    }
    // Adds the floats next to one half, the ends of the 16-bit range, values far beyond it, and
    // negative zero.
    for (float f : {0.49999997f, -0.49999997f, 32767.0f, -32768.0f, 1e6f, -1e6f, -0.0f}) values.push_back(f);
    while (values.size() % 8) values.push_back(0.0f);
    for (size_t i = 0; i < values.size(); i += 8) {
        // lo supplies lanes 0 to 3 of the result and hi lanes 4 to 7, so lane k belongs to
        // values[i + k].
        const simd::Float4 lo = simd::load<simd::Float4>(&values[i]);
        const simd::Float4 hi = simd::load<simd::Float4>(&values[i + 4]);
        uint16_t luma[8];
        int16_t chroma[8];
        simd::store(luma, roundLuma(lo, hi));
        simd::store(chroma, roundChroma(lo, hi));
        for (int k = 0; k < 8; ++k) {
            const float x = values[i + size_t(k)];
            // Vector and scalar forms are each compared with the reference, not with one another,
            // so an error common to both would still be seen.
            ASSERT_EQ(luma[k], ref::roundLuma(x)) << x;
            ASSERT_EQ(roundLuma(x), ref::roundLuma(x)) << x;
            ASSERT_EQ(chroma[k], ref::roundChroma(x)) << x;
            ASSERT_EQ(roundChroma(x), ref::roundChroma(x)) << x;
            ASSERT_EQ(roundChromaExact(x), ref::roundChromaExact(x)) << x;
        }
    }
}

}  // namespace
}  // namespace vantorix::decoder
