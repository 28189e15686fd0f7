// Integer lane arithmetic against plain scalar definitions: every operation on
// structured random lanes at each width it exists in (the Int256 forms are
// the composed ones), and the edge values each declaration names.
#include <gtest/gtest.h>

#include "tests/simd/IntBinaryCases.h"

namespace vantorix::test {
namespace {

// Each vector is 32 bytes, so one case compares 96000 8-bit, 48000 16-bit or 24000 32-bit lanes in
// its Int256 form, and half as many in its Int128 form.
constexpr int kRandomVectors = 3000;

// FNV-1a over the bytes of the name. Each case gets a seed that depends on nothing but its name,
// so a failure repeats on the next run and in any test order, while renaming a case gives it
// different random lanes.
uint32_t seedOf(const char* name) {
    uint32_t h = 2166136261u;
    // The uint8_t cast keeps characters above 127 from sign-extending into the upper hash bits, so
    // the seed is the same whether char is signed or not. The unsigned multiplication wraps by
    // definition.
    for (const char* p = name; *p; ++p) h = (h ^ uint8_t(*p)) * 16777619u;
    return h;
}

// Writes one value into every lane of the 32 bytes. The value is truncated to the lane width, so
// an edge may be written signed or unsigned: -1 and 0xff fill the same bytes at width 1. laneBytes
// must be 1, 2 or 4, since the default branch writes 32-bit lanes.
Lanes filled(int laneBytes, int64_t value) {
    Lanes l;
    for (int i = 0; i < 32 / laneBytes; ++i) {
        switch (laneBytes) {
            case 1: l.set<int8_t>(i, int8_t(value)); break;
            case 2: l.set<int16_t>(i, int16_t(value)); break;
            default: l.set<int32_t>(i, int32_t(value)); break;
        }
    }
    return l;
}

// The lanes are read as signed at every width, including for the unsigned cases, so a minU16
// operand of 0xffff has to be looked for as -1 in a failure message.
std::string show(const Lanes& l, int laneBytes) {
    switch (laneBytes) {
        case 1: return describe<int8_t>(l);
        case 2: return describe<int16_t>(l);
        default: return describe<int32_t>(l);
    }
}

}  // namespace

// Both widths get the same operands and are held against one reference computed over all 32 bytes.
// The ASSERT forms end the case at its first mismatch, so a broken operation reports one vector
// instead of thousands.
TEST_P(IntBinaryOp, MatchesScalarDefinitionOnRandomLanes) {
    const IntBinaryCase& c = GetParam();
    LaneRandom random(seedOf(c.name));
    for (int n = 0; n < kRandomVectors; ++n) {
        // a and b are drawn in separate statements because both advance the same generator; drawn
        // as arguments of one call, their order would be unspecified and the vectors could differ
        // between compilers.
        const Lanes a = c.drawA(random);
        const Lanes b = c.drawB(random);
        const Lanes want = c.reference(a, b);
        // A null pointer means that the case has no form of this width, and the check is skipped.
        // A new row needs at least one non-null operation, or only its reference would be
        // exercised.
        if (c.op256) {
            const Lanes got = lanesOf(c.op256(int256(a), int256(b)));
            ASSERT_EQ(got, want) << c.name << " (Int256)\n a = " << show(a, c.operandLaneBytes)
                                 << "\n b = " << show(b, c.operandLaneBytes) << "\n got  " << show(got, c.resultLaneBytes)
                                 << "\n want " << show(want, c.resultLaneBytes);
        }
        if (c.op128) {
            const Lanes got = lanesOf(c.op128(int128(a), int128(b)));
            // The 128-bit result has 16 meaningful bytes while want covers 32, so only the low
            // half is compared.
            ASSERT_TRUE(got.lowHalfEquals(want))
                << c.name << " (Int128)\n a = " << show(a, c.operandLaneBytes) << "\n b = " << show(b, c.operandLaneBytes)
                << "\n got  " << show(got, c.resultLaneBytes) << "\n want " << show(want, c.resultLaneBytes)
                << " (low 16 bytes)";
        }
    }
}

// Puts the same operand pair in every lane, so an edge is checked at each lane position. The
// EXPECT forms let the remaining edges run after a failure, and the separate reference check tells
// a wrong table entry from a wrong operation.
TEST_P(IntBinaryOp, DocumentedEdges) {
    const IntBinaryCase& c = GetParam();
    for (const IntEdge& e : c.edges) {
        const Lanes a = filled(c.operandLaneBytes, e.a);
        const Lanes b = filled(c.operandLaneBytes, e.b);
        // The operands are filled at the operand width and the expectation at the result width.
        // For add16, the edge {32767, 1, -32768} fills sixteen lanes each of 0x7fff and 0x0001 and
        // expects sixteen of 0x8000.
        const Lanes want = filled(c.resultLaneBytes, e.expected);
        // The scalar definition itself must agree with the declaration's example.
        EXPECT_EQ(c.reference(a, b), want) << c.name << "(" << e.a << ", " << e.b << ") reference";
        if (c.op256) {
            EXPECT_EQ(lanesOf(c.op256(int256(a), int256(b))), want) << c.name << "(" << e.a << ", " << e.b << ")";
        }
        if (c.op128) {
            EXPECT_TRUE(lanesOf(c.op128(int128(a), int128(b))).lowHalfEquals(want))
                << c.name << "(" << e.a << ", " << e.b << ") Int128";
        }
    }
}

namespace {

// Scalar definitions, lane by lane, on the lanes widened to 64 bits; the
// result is truncated to the lane width, which wraps.
int64_t sum(int64_t x, int64_t y) { return x + y; }
// The wrap comes from the later truncation: for sub8, -128 - 1 is -129 here, and its low byte read
// as int8_t is 127.
int64_t difference(int64_t x, int64_t y) { return x - y; }
// The 64-bit sum cannot overflow, so clamping afterwards sees the true value: 32767 + 1 is 32768
// and becomes 32767.
int64_t sumSat16(int64_t x, int64_t y) { return saturate(x + y, -32768, 32767); }
// Subtracts directly rather than adding a negated y, because -32768 has no 16-bit negative: 0 -
// (-32768) is 32768 here and saturates to 32767.
int64_t differenceSat16(int64_t x, int64_t y) { return saturate(x - y, -32768, 32767); }
// Serves signed and unsigned minimums alike, since the lane type given to lanewise decides how the
// bits are widened: 0xffff arrives as -1 from int16_t and as 65535 from uint16_t.
int64_t smaller(int64_t x, int64_t y) { return x < y ? x : y; }
int64_t larger(int64_t x, int64_t y) { return x > y ? x : y; }
// The unnamed second parameter only makes the one-operand abs16 fit the two-operand signature.
// -32768 gives 32768, which truncates back to -32768, the result the edge table expects.
int64_t magnitude(int64_t x, int64_t) { return x < 0 ? -x : x; }
// Two 32-bit lanes multiply to at most 2^62 in magnitude, so the 64-bit product is exact before
// truncation. 65535 * 65535 is 4294836225, whose low 32 bits read as -131071.
int64_t product(int64_t x, int64_t y) { return x * y; }
// The 16-bit high products on the signed 32-bit product, as defined. (GCC 12.2
// vectorises int16((int64 x * int64 y) >> 16) in a 16-lane loop into the
// unsigned high multiply; the 32-bit form is compiled correctly.)
int64_t productHigh16(int64_t x, int64_t y) { return (int32_t(x) * int32_t(y)) >> 16; }
// Dropping 14 bits, adding 1 and dropping one more divides by 2^15 with halves rounded up. For 3 *
// 16384 = 49152 the steps give 3, 4 and 2; for -1 * 16384 they give -1, 0 and 0. -32768 squared
// ends at 32768, which truncates to -32768.
int64_t productHighRound16(int64_t x, int64_t y) { return (((int32_t(x) * int32_t(y)) >> 14) + 1) >> 1; }
int64_t bitsAnd(int64_t x, int64_t y) { return x & y; }
int64_t bitsOr(int64_t x, int64_t y) { return x | y; }
int64_t bitsXor(int64_t x, int64_t y) { return x ^ y; }
// -1 has all bits set, so after truncation it is a full mask at any lane width.
int64_t greater(int64_t x, int64_t y) { return x > y ? -1 : 0; }
int64_t less(int64_t x, int64_t y) { return x < y ? -1 : 0; }
// The sign of b decides what happens to a: 5 with -7 gives -5, any a with 0 gives 0, and a
// positive b leaves a alone. Negating -128 gives 128, which wraps back to -128 in an 8-bit lane.
int64_t negateWhere(int64_t a, int64_t b) { return b < 0 ? -a : b == 0 ? 0 : a; }
// The sum keeps its carry in 64 bits: 0xffff + 0xffff + 1 is 131071, and half of that is 65535.
// The added 1 rounds halves up, so 2 and 5 give 4.
int64_t meanRoundedUp(int64_t x, int64_t y) { return (x + y + 1) >> 1; }

// The innermost triples are operand a, operand b and the expected lane. A nullptr in place of an
// operation leaves that width out, as for sub8.
const IntBinaryCase kAddSub[] = {
    {"add16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(add16), LAYER_OP2(add16),
     lanewise<int16_t, sum>,
     {{32767, 1, -32768}, {-32768, -1, 32767}}},
    {"add32", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(add32), LAYER_OP2(add32),
     lanewise<int32_t, sum>,
     {{INT32_MAX, 1, INT32_MIN}}},
    {"sub8", 1, 1, drawLanes<int8_t>, drawLanes<int8_t>, LAYER_OP2(sub8), nullptr,
     lanewise<int8_t, difference>,
     {{-128, 1, 127}}},
    {"sub16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(sub16), LAYER_OP2(sub16),
     lanewise<int16_t, difference>,
     {{-32768, 1, 32767}}},
    {"sub32", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(sub32), LAYER_OP2(sub32),
     lanewise<int32_t, difference>,
     {{INT32_MIN, 1, INT32_MAX}}},
    {"addSat16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(addSat16), LAYER_OP2(addSat16),
     lanewise<int16_t, sumSat16>,
     {{32767, 1, 32767}, {-32768, -1, -32768}, {-32768, 32767, -1}}},
    {"subSat16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(subSat16), LAYER_OP2(subSat16),
     lanewise<int16_t, differenceSat16>,
     {{-32768, 1, -32768}, {32767, -1, 32767}, {0, -32768, 32767}}},
};
// Runs both TEST_P bodies on every row. The first argument prefixes the test names and has to
// differ from the other IntBinaryOp instantiations.
INSTANTIATE_TEST_SUITE_P(AddSub, IntBinaryOp, ::testing::ValuesIn(kAddSub), caseName);

// The unsigned rows hold pairs that a signed comparison would order the other way: for minU8, 0x80
// against 0x7f must give 0x7f, although 0x80 is -128 as a signed byte. The abs16 rows carry a b of
// 0 that the reference ignores.
const IntBinaryCase kMinMaxAbsSign[] = {
    {"min16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(min16), LAYER_OP2(min16),
     lanewise<int16_t, smaller>,
     {{-32768, 32767, -32768}, {-1, 0, -1}}},
    {"max16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(max16), LAYER_OP2(max16),
     lanewise<int16_t, larger>,
     {{-32768, 32767, 32767}, {-1, 0, 0}}},
    {"min32", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(min32), LAYER_OP2(min32),
     lanewise<int32_t, smaller>,
     {{INT32_MIN, INT32_MAX, INT32_MIN}, {-1, 0, -1}}},
    {"max32", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(max32), LAYER_OP2(max32),
     lanewise<int32_t, larger>,
     {{INT32_MIN, INT32_MAX, INT32_MAX}, {-1, 0, 0}}},
    {"abs16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP1(abs16), LAYER_OP1(abs16),
     lanewise<int16_t, magnitude>,
     {{-32768, 0, -32768}, {-32767, 0, 32767}, {-1, 0, 1}, {5, 0, 5}}},
    {"sign8", 1, 1, drawLanes<int8_t>, drawLanes<int8_t>, LAYER_OP2(sign8), nullptr,
     lanewise<int8_t, negateWhere>,
     {{-128, -1, -128}, {5, 0, 0}, {5, -7, -5}, {-5, 1, -5}}},
    {"sign32", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(sign32), nullptr,
     lanewise<int32_t, negateWhere>,
     {{5, 0, 0}, {INT32_MIN, -1, INT32_MIN}, {5, INT32_MIN, -5}, {-5, 9, -5}}},
    {"minU8", 1, 1, drawLanes<uint8_t>, drawLanes<uint8_t>, LAYER_OP2(minU8), nullptr, lanewise<uint8_t, smaller>,
     {{0xff, 1, 1}, {0x80, 0x7f, 0x7f}, {-1, 0, 0}}},
    {"minU16", 2, 2, drawLanes<uint16_t>, drawLanes<uint16_t>, LAYER_OP2(minU16), nullptr,
     lanewise<uint16_t, smaller>,
     {{0xffff, 1, 1}, {0x8000, 0x7fff, 0x7fff}, {-1, 4095, 4095}}},
    {"averageU16", 2, 2, drawLanes<uint16_t>, drawLanes<uint16_t>, LAYER_OP2(averageU16), nullptr,
     lanewise<uint16_t, meanRoundedUp>,
     {{0xffff, 0xffff, 0xffff}, {0, 1, 1}, {2, 5, 4}, {0xfffe, 0xffff, 0xffff}}},
};
INSTANTIATE_TEST_SUITE_P(MinMaxAbsSign, IntBinaryOp, ::testing::ValuesIn(kMinMaxAbsSign), caseName);

// The high-product edges pin the rounding direction: -1 * 1 shifted right by 16 must stay -1,
// where a division truncating towards zero would give 0.
const IntBinaryCase kMultiply[] = {
    {"mulLow16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(mulLow16), LAYER_OP2(mulLow16),
     lanewise<int16_t, product>,
     {{256, 256, 0}, {-1, -1, 1}, {-32768, -32768, 0}, {181, 181, 32761}}},
    {"mulLow32", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(mulLow32), LAYER_OP2(mulLow32),
     lanewise<int32_t, product>,
     {{65536, 65536, 0}, {-1, -1, 1}, {INT32_MIN, -1, INT32_MIN}, {65535, 65535, -131071}}},
    {"mulHigh16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(mulHigh16), LAYER_OP2(mulHigh16),
     lanewise<int16_t, productHigh16>,
     {{-32768, -32768, 16384}, {-1, 1, -1}, {1, 1, 0}, {32767, 32767, 16383}}},
    {"mulHighRound16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(mulHighRound16), nullptr,
     lanewise<int16_t, productHighRound16>,
     {{16384, 16384, 8192}, {-32768, -32768, -32768}, {1, 16384, 1}, {-1, 16384, 0}, {3, 16384, 2}}},
};
INSTANTIATE_TEST_SUITE_P(Multiply, IntBinaryOp, ::testing::ValuesIn(kMultiply), caseName);

// The bitwise operations have no lane width of their own; 32-bit lanes are just the unit used to
// draw and compare. The named functions and the operators share references and edges, so the two
// spellings must agree. Equal operands must give 0 in both comparison directions.
const IntBinaryCase kBitsAndCompare[] = {
    {"bitAnd", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(bitAnd), LAYER_OP2(bitAnd),
     lanewise<int32_t, bitsAnd>,
     {{0x0ff0, 0x00ff, 0x00f0}}},
    {"bitOr", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(bitOr), LAYER_OP2(bitOr),
     lanewise<int32_t, bitsOr>,
     {{0x0ff0, 0x00ff, 0x0fff}}},
    {"bitXor", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(bitXor), LAYER_OP2(bitXor),
     lanewise<int32_t, bitsXor>,
     {{0x0ff0, 0x00ff, 0x0f0f}}},
    {"andOperator", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, [](auto x, auto y) { return x & y; },
     [](auto x, auto y) { return x & y; }, lanewise<int32_t, bitsAnd>, {{0x0ff0, 0x00ff, 0x00f0}}},
    {"orOperator", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, [](auto x, auto y) { return x | y; },
     [](auto x, auto y) { return x | y; }, lanewise<int32_t, bitsOr>, {{0x0ff0, 0x00ff, 0x0fff}}},
    {"xorOperator", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, [](auto x, auto y) { return x ^ y; },
     [](auto x, auto y) { return x ^ y; }, lanewise<int32_t, bitsXor>, {{0x0ff0, 0x00ff, 0x0f0f}}},
    {"cmpGt8", 1, 1, drawLanes<int8_t>, drawLanes<int8_t>, LAYER_OP2(cmpGt8), nullptr,
     lanewise<int8_t, greater>,
     {{127, -128, -1}, {-128, 127, 0}, {3, 3, 0}}},
    {"cmpLt8", 1, 1, drawLanes<int8_t>, drawLanes<int8_t>, LAYER_OP2(cmpLt8), nullptr,
     lanewise<int8_t, less>,
     {{127, -128, 0}, {-128, 127, -1}, {3, 3, 0}}},
    {"cmpGt16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(cmpGt16), LAYER_OP2(cmpGt16),
     lanewise<int16_t, greater>,
     {{32767, -32768, -1}, {-32768, 32767, 0}, {-1, -1, 0}}},
};
INSTANTIATE_TEST_SUITE_P(BitsAndCompare, IntBinaryOp, ::testing::ValuesIn(kBitsAndCompare), caseName);

}  // namespace
}  // namespace vantorix::test
