// Float arithmetic, bit operations and lane moves against scalar IEEE single
// precision and the lane orders each declaration states.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>

#include "tests/simd/VectorTestSupport.h"

namespace vantorix::test {
namespace {

constexpr int kRandomVectors = 4000;
// Built from its bit pattern, so tests that expect a NaN operand back unchanged can compare exact
// bits.
const float kNaN = floatFromBits(0x7fc00000u);

// Arithmetic results compare bit for bit; a NaN result only has to be a NaN,
// since which operand's payload survives is the processor's choice.
bool sameArithmetic(float got, float want) {
    // Comparing bits instead of values keeps +0 and -0 apart, which == would call equal.
    return floatBits(got) == floatBits(want) || (std::isnan(got) && std::isnan(want));
}

// One row of the operation table: the vector forms and the scalar function each lane must agree
// with.
struct FloatBinaryCase {
    const char* name;
    Float4 (*op4)(Float4, Float4);  // null where the layer has no Float4 form
    Float8 (*op8)(Float8, Float8);
    float (*reference)(float, float);
    bool exactNaN;  // min and max return one operand unchanged, NaN included
};

float plus(float a, float b) { return a + b; }
float minus(float a, float b) { return a - b; }
float times(float a, float b) { return a * b; }
float quotient(float a, float b) { return a / b; }
// Any false comparison returns b: minimum(NaN, 1) is 1 and minimum(1, NaN) is NaN. std::min would
// return its first operand in both cases, so it cannot stand in here.
float minimum(float a, float b) { return a < b ? a : b; }
// The same rule for zeros: maximum(-0, +0) is +0 and maximum(+0, -0) is -0, since neither is
// greater.
float maximum(float a, float b) { return a > b ? a : b; }

// A generic lambda without captures converts to a function pointer of either width, so one macro
// fills both the Float4 and the Float8 column.
#define FLOAT_OP2(op) [](auto x, auto y) { return simd::op(x, y); }

// The names become test names below, so each must be unique and made of letters, digits or
// underscores.
const FloatBinaryCase kFloatBinary[] = {
    {"add", FLOAT_OP2(add), FLOAT_OP2(add), plus, false},
    {"sub", FLOAT_OP2(sub), FLOAT_OP2(sub), minus, false},
    {"mul", FLOAT_OP2(mul), FLOAT_OP2(mul), times, false},
    {"div", FLOAT_OP2(div), FLOAT_OP2(div), quotient, false},
    {"plusOperator", [](auto x, auto y) { return x + y; }, [](auto x, auto y) { return x + y; }, plus, false},
    {"minusOperator", [](auto x, auto y) { return x - y; }, [](auto x, auto y) { return x - y; }, minus, false},
    {"timesOperator", [](auto x, auto y) { return x * y; }, [](auto x, auto y) { return x * y; }, times, false},
    {"divideOperator", [](auto x, auto y) { return x / y; }, [](auto x, auto y) { return x / y; }, quotient, false},
    {"min", nullptr, FLOAT_OP2(min), minimum, true},
    {"max", nullptr, FLOAT_OP2(max), maximum, true},
};

class FloatBinaryOp : public ::testing::TestWithParam<FloatBinaryCase> {};

TEST_P(FloatBinaryOp, MatchesScalarSinglePrecision) {
    const FloatBinaryCase& c = GetParam();
    LaneRandom random(11);
    for (int n = 0; n < kRandomVectors; ++n) {
        const Lanes a = random.lanes<float>(), b = random.lanes<float>();
        const Lanes got8 = lanesOf(c.op8(float8(a), float8(b)));
        // Without a Float4 form the Float8 result stands in, which makes the Float4 check below
        // hold trivially.
        const Lanes got4 = c.op4 ? lanesOf(c.op4(float4(a), float4(b))) : got8;
        for (int i = 0; i < 8; ++i) {
            const float want = c.reference(a.get<float>(i), b.get<float>(i));
            const float got = got8.get<float>(i);
            // For min and max a NaN must be the very operand the rule selects, payload included;
            // for arithmetic any NaN will do.
            const bool ok = c.exactNaN ? floatBits(got) == floatBits(want) : sameArithmetic(got, want);
            ASSERT_TRUE(ok) << c.name << " lane " << i << ": " << a.get<float>(i) << ", " << b.get<float>(i) << " gave "
                            << got << " (0x" << std::hex << floatBits(got) << "), want " << want;
            if (i < 4) {
                // Both widths must give identical bits for the same operands in the same order,
                // NaN payloads included.
                ASSERT_EQ(floatBits(got4.get<float>(i)), floatBits(got)) << c.name << " Float4 lane " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FloatArithmetic, FloatBinaryOp, ::testing::ValuesIn(kFloatBinary),
                         [](const ::testing::TestParamInfo<FloatBinaryCase>& info) { return info.param.name; });

TEST(FloatOps, MinMaxTakeTheSecondOperandOnNaNAndZeros) {
    struct Case {
        bool isMin;
        float a, b;
        uint32_t expectedBits;
    };
    // Each special pair appears in both orders, because the result depends on position: max(-0,
    // +0) gives +0, while max(+0, -0) gives -0. The last two rows are ordinary values where the
    // first or the second operand wins on size.
    const Case cases[] = {
        {true, kNaN, 1.0f, floatBits(1.0f)},   {true, 1.0f, kNaN, floatBits(kNaN)},
        {false, kNaN, 1.0f, floatBits(1.0f)},  {false, 1.0f, kNaN, floatBits(kNaN)},
        {false, -0.0f, 0.0f, floatBits(0.0f)}, {false, 0.0f, -0.0f, floatBits(-0.0f)},
        {true, -0.0f, 0.0f, floatBits(0.0f)},  {true, 0.0f, -0.0f, floatBits(-0.0f)},
        {true, -1.0f, 2.0f, floatBits(-1.0f)}, {false, -1.0f, 2.0f, floatBits(2.0f)},
    };
    for (const Case& c : cases) {
        const Float8 a = simd::broadcast<Float8>(c.a), b = simd::broadcast<Float8>(c.b);
        const Lanes got = lanesOf(c.isMin ? simd::min(a, b) : simd::max(a, b));
        // Lanes are read as integers, as a float comparison would accept the wrong zero and reject
        // every NaN.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(got.get<uint32_t>(i), c.expectedBits) << (c.isMin ? "min(" : "max(") << c.a << ", " << c.b << ")";
    }
}

// The two clamps: NaN goes to the bound their names say, a crossed pair of
// bounds gives the bound applied last, ±0 keep the layer's operand rule.
TEST(FloatOps, ClampsSendNaNWhereTheirNamesSay) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The table fits min with hi then max with lo for clampNanToHigh, and the reverse order for
    // clampNanToLow. NaN in 0 … 1: min(NaN, 1) = 1 and max(1, 0) = 1, against max(NaN, 0) = 0 and
    // min(0, 1) = 0. With crossed bounds 2 and 1, 0.5 becomes 2 in the first and 1 in the second,
    // the bound applied last.
    const struct {
        float x, lo, hi, high, low;  // high: clampNanToHigh, low: clampNanToLow
    } cases[] = {{nan, 0, 1, 1, 0},  {0.5f, 0, 1, 0.5f, 0.5f}, {-3, 0, 1, 0, 0},    {7, 0, 1, 1, 1},
                 {inf, 0, 1, 1, 1},  {-inf, 0, 1, 0, 0},       {0.5f, 2, 1, 2, 1},  {nan, 2, 1, 2, 1},
                 {-0.0f, 0.0f, 1, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        const Float8 x = simd::broadcast<Float8>(c.x), lo = simd::broadcast<Float8>(c.lo),
                     hi = simd::broadcast<Float8>(c.hi);
        const Lanes high = lanesOf(simd::clampNanToHigh(x, lo, hi)), low = lanesOf(simd::clampNanToLow(x, lo, hi));
        for (int i = 0; i < 8; ++i) {
            // The bit comparison matters for the last case, where -0 against a lower bound of +0
            // must become +0.
            EXPECT_EQ(floatBits(high.get<float>(i)), floatBits(c.high)) << c.x << " in " << c.lo << ", " << c.hi;
            EXPECT_EQ(floatBits(low.get<float>(i)), floatBits(c.low)) << c.x << " in " << c.lo << ", " << c.hi;
        }
    }
}

TEST(FloatOps, RoundDownIsTheFloor) {
    // Edges where shortcuts fail: 1e10 is beyond int32, -1e-40 is denormal and must give -1 rather
    // than a zero, and 8388607.5 is the largest float that still has a fraction. Its negative must
    // go down to -8388608.
    const float edges[] = {-0.5f, -0.0f, 0.0f, 0.5f, 2.5f, -2.5f, -1.0f, 1e10f, -1e-40f, 8388607.5f, -8388607.5f,
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float x : edges) {
        const Lanes got = lanesOf(simd::roundDown(simd::broadcast<Float8>(x)));
        // The input is the same in all lanes, so one lane is enough here. Comparing bits also
        // requires -0 to stay -0.
        EXPECT_EQ(got.get<uint32_t>(5), floatBits(std::floor(x))) << x;
    }
    // Truncation and rounding to nearest would both give -0 here, so this sets the floor apart
    // from them.
    EXPECT_EQ(lanesOf(simd::roundDown(simd::broadcast<Float8>(-0.5f))).get<float>(0), -1.0f);
    EXPECT_TRUE(std::isnan(lanesOf(simd::roundDown(simd::broadcast<Float8>(kNaN))).get<float>(3)));

    LaneRandom random(12);
    for (int n = 0; n < kRandomVectors; ++n) {
        const Lanes a = random.lanes<float>();
        const Lanes got = lanesOf(simd::roundDown(float8(a)));
        for (int i = 0; i < 8; ++i)
            ASSERT_TRUE(sameArithmetic(got.get<float>(i), std::floor(a.get<float>(i)))) << a.get<float>(i);
    }
}

TEST(FloatOps, ReciprocalApproxStaysWithinItsErrorBound) {
    // This is the relative error bound x86 states for its single-precision reciprocal estimate,
    // 1.5 · 2^-12 or about 0.00037.
    constexpr double kBound = 1.5 / 4096.0;
    LaneRandom random(13);
    for (int n = 0; n < kRandomVectors; ++n) {
        Lanes a;
        for (int i = 0; i < 8; ++i) {
            // Normal magnitudes whose reciprocal is normal too, either sign.
            const int exponent = random.pick(250) - 125;
            // The mantissa is 1 plus a multiple of 2^-23, so it is exact and lies in 1 … 2, with 2
            // excluded.
            const float mantissa = 1.0f + float(random.bits() % (1u << 23)) / float(1u << 23);
            a.set<float>(i, std::ldexp(random.pick(2) ? mantissa : -mantissa, exponent));
        }
        // The first vector also holds a few plain values, among them 1 and 0.5, whose reciprocals
        // are exact floats.
        if (n == 0) a.set<float>(0, 1.0f), a.set<float>(1, -1.0f), a.set<float>(2, 3.0f), a.set<float>(3, 0.5f);
        const Lanes got = lanesOf(simd::reciprocalApprox(float8(a)));
        for (int i = 0; i < 8; ++i) {
            const double x = a.get<float>(i), r = got.get<float>(i);
            // The relative error of r is |r · x - 1|, which needs no reference reciprocal. A
            // product of two floats is exact in double, so the check adds no rounding of its own
            // there.
            ASSERT_LE(std::fabs(r * x - 1.0), kBound) << "1/" << x << " gave " << r;
        }
    }
}

// The bit operations (named and as operators) on the float patterns of both
// widths, NaN patterns included.
template <class V, int kLanes>
void checkBitOperations(uint32_t seed) {
    LaneRandom random(seed);
    // The branch not taken is discarded for each kLanes, so the lambda's return type is the one
    // vector type that matches V.
    const auto vector = [](const Lanes& l) {
        if constexpr (kLanes == 4) return float4(l);
        else return float8(l);
    };
    for (int n = 0; n < 500; ++n) {
        Lanes a, b;
        // With four lanes the upper half of the Lanes value is not set, and it is not compared
        // either.
        for (int i = 0; i < kLanes; ++i) a.set<uint32_t>(i, random.bits()), b.set<uint32_t>(i, random.bits());
        const V x = vector(a), y = vector(b);
        // Results 0 to 3 are the named functions and 4 to 6 the operators; the operation number in
        // a failure message counts in this order.
        const Lanes results[7] = {lanesOf(simd::bitAnd(x, y)), lanesOf(simd::bitOr(x, y)), lanesOf(simd::bitXor(x, y)),
                                 lanesOf(simd::bitAndNot(x, y)), lanesOf(x & y), lanesOf(x | y), lanesOf(x ^ y)};
        for (int i = 0; i < kLanes; ++i) {
            const uint32_t p = a.get<uint32_t>(i), q = b.get<uint32_t>(i);
            // bitAndNot complements its first operand: for x = 1100 and y = 1010 in binary the
            // result is 0010. Swapped operands would give 0100.
            const uint32_t want[] = {p & q, p | q, p ^ q, ~p & q, p & q, p | q, p ^ q};
            for (int k = 0; k < 7; ++k)
                ASSERT_EQ(results[k].get<uint32_t>(i), want[k]) << "operation " << k << " of " << kLanes << " lanes";
        }
    }
}

TEST(FloatOps, BitOperationsActOnThePatterns) {
    checkBitOperations<Float4, 4>(14);
    checkBitOperations<Float8, 8>(16);
}

// A float operand of an operator is broadcast: v op s equals v op broadcast(s),
// lane for lane as sameArithmetic compares them (a lane where both operands
// are NaN may keep either payload: the compiler may swap commutative operands).
void expectSameLanes(const Lanes& got, const Lanes& want, int lanes, const char* what) {
    for (int i = 0; i < lanes; ++i)
        EXPECT_TRUE(sameArithmetic(got.get<float>(i), want.get<float>(i)))
            << what << ", lane " << i << ": " << describe<float>(got, lanes) << " vs " << describe<float>(want, lanes);
}

TEST(FloatOps, ScalarOperandsAreBroadcast) {
    LaneRandom random(17);
    for (int n = 0; n < 200; ++n) {
        const Lanes a = random.lanes<float>();
        const float s = random.lanes<float>().get<float>(0);
        const Float8 v = float8(a), w = simd::broadcast<Float8>(s);
        expectSameLanes(lanesOf(v * s), lanesOf(v * w), 8, "v * s");
        expectSameLanes(lanesOf(s * v), lanesOf(w * v), 8, "s * v");
        expectSameLanes(lanesOf(v + s), lanesOf(v + w), 8, "v + s");
        // The scalar is on the left of an operation that does not commute, so broadcasting it into
        // the wrong side would show.
        expectSameLanes(lanesOf(s - v), lanesOf(w - v), 8, "s - v");
        expectSameLanes(lanesOf(v / s), lanesOf(v / w), 8, "v / s");
        const Float4 u = float4(a);
        expectSameLanes(lanesOf(u - s), lanesOf(u - simd::broadcast<Float4>(s)), 4, "u - s");
        Float8 acc = v;
        // Each compound operator has to store its result back: acc becomes v + w first and (v + w)
        // · w after the next line.
        acc += w;
        acc *= w;
        expectSameLanes(lanesOf(acc), lanesOf((v + w) * w), 8, "compound assignment");
    }
}

TEST(FloatOps, ComparesAreOrderedAndGiveWholeLaneMasks) {
    const float inf = std::numeric_limits<float>::infinity();
    // Besides zeros, infinities and two NaNs the list has the smallest denormals, which must not
    // compare equal to zero, and the two neighbours of 1, which differ from it by one step.
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, inf, -inf, kNaN, floatFromBits(0xffc00001u),
                              1e-45f, -1e-45f, 1.17549435e-38f, 3.40282347e38f, -3.40282347e38f,
                              1.00000012f, 0.99999994f, 2048.0f};
    struct Op {
        const char* name;
        Float8 (*op)(Float8, Float8);
        bool (*reference)(float, float);
    };
    const Op ops[] = {
        {"cmpLt", [](Float8 a, Float8 b) { return simd::cmpLt(a, b); }, [](float a, float b) { return a < b; }},
        {"cmpGt", [](Float8 a, Float8 b) { return simd::cmpGt(a, b); }, [](float a, float b) { return a > b; }},
        {"cmpEq", [](Float8 a, Float8 b) { return simd::cmpEq(a, b); }, [](float a, float b) { return a == b; }},
    };
    // A failed ASSERT inside this lambda leaves only the lambda, so the loops that call it go on
    // with the next vectors.
    auto check = [](const Op& op, const Lanes& a, const Lanes& b) {
        const Lanes got = lanesOf(op.op(float8(a), float8(b)));
        for (int i = 0; i < 8; ++i) {
            const float x = a.get<float>(i), y = b.get<float>(i);
            // A true lane is all ones and a false one all zeros. A NaN on either side makes all
            // three comparisons false, even cmpEq of a NaN with itself, while +0 and -0 compare
            // equal.
            const uint32_t want = op.reference(x, y) ? 0xffffffffu : 0u;
            ASSERT_EQ(got.get<uint32_t>(i), want) << op.name << "(" << x << ", " << y << ")";
        }
    };
    constexpr int kSpecials = int(std::size(specials));
    for (const Op& op : ops) {
        // Lane i of a is special (first + i), of b special (first + i + shift):
        // every ordered pair, each in several lane positions.
        for (int first = 0; first < kSpecials; ++first) {
            for (int shift = 0; shift < kSpecials; ++shift) {
                Lanes a, b;
                for (int i = 0; i < 8; ++i) {
                    a.set<float>(i, specials[(first + i) % kSpecials]);
                    b.set<float>(i, specials[(first + i + shift) % kSpecials]);
                }
                check(op, a, b);
            }
        }
        LaneRandom random(17);
        for (int n = 0; n < kRandomVectors; ++n) {
            const Lanes a = random.lanes<float>();
            Lanes b = random.lanes<float>();
            // Random lanes are seldom equal, so every fourth vector is compared with itself to
            // bring out true results of cmpEq.
            if (n % 4 == 0) b = a;  // equal lanes
            check(op, a, b);
        }
    }
}

// a = {0, 1, …, 7} and b = {10, 11, …, 17} with a signalling-NaN pattern in
// lane 7 of each, so a lane move that touched the bits would show.
Lanes numbered(float first) {
    Lanes l;
    for (int i = 0; i < 7; ++i) l.set<float>(i, first + float(i));
    // Set as an integer, since arithmetic on a signalling NaN would set its quiet bit. Lane 7
    // becomes 0x7f800001 for a and 0x7f80000b for b, which also tells the two apart.
    l.set<uint32_t>(7, 0x7f800001u + uint32_t(first));
    return l;
}

// Builds the expected lanes from names such as "b5": the letter selects the vector, where anything
// but 'a' means b, and the single digit selects the lane. Bits are copied, not float values.
std::vector<uint32_t> lanesFrom(const Lanes& a, const Lanes& b, std::initializer_list<const char*> order) {
    std::vector<uint32_t> out;
    for (const char* s : order) out.push_back((s[0] == 'a' ? a : b).get<uint32_t>(s[1] - '0'));
    return out;
}

void expectLanes(const Lanes& got, const std::vector<uint32_t>& want, const char* what) {
    // Only as many lanes are compared as the expected list has, so the four-lane cases ignore the
    // upper half of got.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got.get<uint32_t>(int(i)), want[i]) << what << " lane " << i;
}

TEST(FloatOps, LaneMovesFollowTheDocumentedOrder) {
    const Lanes a = numbered(0.0f), b = numbered(10.0f);
    expectLanes(lanesOf(simd::unpackLo(float4(a), float4(b))), lanesFrom(a, b, {"a0", "b0", "a1", "b1"}), "unpackLo4");
    expectLanes(lanesOf(simd::unpackHi(float4(a), float4(b))), lanesFrom(a, b, {"a2", "b2", "a3", "b3"}), "unpackHi4");
    // The eight-lane unpacks work inside each half of four: the result continues with a4 and b4,
    // not with a2 and b2 as an interleave across the whole vector would.
    expectLanes(lanesOf(simd::unpackLo(float8(a), float8(b))),
                lanesFrom(a, b, {"a0", "b0", "a1", "b1", "a4", "b4", "a5", "b5"}), "unpackLo8");
    expectLanes(lanesOf(simd::unpackHi(float8(a), float8(b))),
                lanesFrom(a, b, {"a2", "b2", "a3", "b3", "a6", "b6", "a7", "b7"}), "unpackHi8");
    // The high half of b moves down into the low lanes, while the high half of a stays where it
    // is.
    expectLanes(lanesOf(simd::moveHighToLow(float4(a), float4(b))), lanesFrom(a, b, {"b2", "b3", "a2", "a3"}),
                "moveHighToLow");
    expectLanes(lanesOf(simd::moveLowToHigh(float4(a), float4(b))), lanesFrom(a, b, {"a0", "a1", "b0", "b1"}),
                "moveLowToHigh");
}

TEST(FloatOps, PermuteInHalvesReadsTheTwoLowIndexBits) {
    // Index lanes with high bits set, masks of all ones, and every value 0..3.
    const int32_t indices[] = {0, 1, 2, 3, -1, 4, 7, INT32_MIN, 0x7ffffffe, 5, -4, 0x40000001};
    LaneRandom random(17);
    for (int n = 0; n < 1000; ++n) {
        const Lanes a = random.lanes<float>();
        Lanes index;
        for (int i = 0; i < 8; ++i) index.set<int32_t>(i, indices[random.pick(std::size(indices))]);
        const Lanes got = lanesOf(simd::permuteInHalves(float8(a), int256(index)));
        for (int i = 0; i < 8; ++i) {
            // The lane's own half comes from i & 4 and the place in it from the index's two low
            // bits. Lane 6 with index -1 reads 4 + 3 = 7, and lane 1 with index 4 reads lane 0.
            const int source = (i & 4) + (index.get<int32_t>(i) & 3);
            ASSERT_EQ(got.get<uint32_t>(i), a.get<uint32_t>(source)) << "lane " << i;
        }
    }
}

TEST(FloatOps, BlendLanesReadsOnlyTheMaskSignBit) {
    const uint32_t masks[] = {floatBits(-0.0f), floatBits(0.0f), 0xffc00000u, 0x7fc00000u, floatBits(-1.0f),
                              floatBits(1.0f),  0x80000001u,     0x7fffffffu};
    Lanes mask;
    // The masks alternate between sign bit set and clear, so even lanes take b and odd lanes a.
    // Lane 7 has all bits but the sign set and still takes a, whose signalling NaN must pass
    // through unchanged.
    for (int i = 0; i < 8; ++i) mask.set<uint32_t>(i, masks[i]);
    const Lanes a = numbered(0.0f), b = numbered(10.0f);
    const Lanes got = lanesOf(simd::blendLanes(float8(a), float8(b), float8(mask)));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(got.get<uint32_t>(i), ((masks[i] >> 31) ? b : a).get<uint32_t>(i)) << "mask 0x" << std::hex << masks[i];

    LaneRandom random(15);
    for (int n = 0; n < 1000; ++n) {
        // The mask lanes are arbitrary integers used as float patterns; a negative integer is one
        // with the top bit set, which selects y.
        const Lanes x = random.lanes<float>(), y = random.lanes<float>(), m = random.lanes<int32_t>();
        const Lanes blended = lanesOf(simd::blendLanes(float8(x), float8(y), float8(m)));
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(blended.get<uint32_t>(i), (m.get<int32_t>(i) < 0 ? y : x).get<uint32_t>(i));
    }
}

}  // namespace
}  // namespace vantorix::test
