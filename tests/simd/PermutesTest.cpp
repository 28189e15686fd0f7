// Cross-half permutes against their selector definitions: every 8-bit
// selector of permuteHalves and permute64 as a run-time value, the constant
// selectors named at the declarations, and permute32 on random indices, NaN bit patterns kept.
#include <gtest/gtest.h>

#include "tests/simd/VectorTestSupport.h"

namespace vantorix::test {
namespace {

// permuteHalves: result half h from selector bits 4h … 4h + 3: zeros if bit 3
// of the field is set, else half (bit 0) of (bit 1 ? b : a).
Lanes permuteHalvesReference(const Lanes& a, const Lanes& b, int selector) {
    Lanes r;
    for (int h = 0; h < 2; ++h) {
        const int field = (selector >> (4 * h)) & 15;
        if (field & 8) continue;  // stays zero
        const Lanes& source = (field & 2) ? b : a;
        std::memcpy(r.bytes + 16 * h, source.bytes + 16 * (field & 1), 16);
    }
    return r;
}

// permute64: 64-bit lane i = lane (selector >> 2i) & 3 of a.
Lanes permute64Reference(const Lanes& a, int selector) {
    Lanes r;
    for (int i = 0; i < 4; ++i) r.set<uint64_t>(i, a.get<uint64_t>((selector >> (2 * i)) & 3));
    return r;
}

// permute32: 32-bit lane i = lane (index[i] & 7) of a.
Lanes permute32Reference(const Lanes& a, const Lanes& index) {
    Lanes r;
    for (int i = 0; i < 8; ++i) r.set<uint32_t>(i, a.get<uint32_t>(index.get<int32_t>(i) & 7));
    return r;
}

// Lanes that are all distinct and include NaN and signalling-NaN patterns, so
// that a move through a float unit that altered bits would show.
Lanes distinctLanes(LaneRandom& random) {
    Lanes l;
    for (int i = 0; i < 8; ++i) l.set<uint32_t>(i, (random.bits() & 0xfffffff0u) | uint32_t(i));
    l.set<uint32_t>(random.pick(8), 0x7f800001u);
    l.set<uint32_t>(random.pick(8), 0xffc00000u | uint32_t(random.bits() & 0xff));
    return l;
}

TEST(Permutes, PermuteHalvesAllSelectors) {
    LaneRandom random(31);
    const Lanes a = distinctLanes(random), b = distinctLanes(random);
    for (int s = 0; s < 256; ++s) {
        volatile int runtime = s;  // a selector the compiler cannot see
        const Lanes want = permuteHalvesReference(a, b, s);
        EXPECT_EQ(lanesOf(simd::permuteHalves(float8(a), float8(b), runtime)), want) << "Float8 selector " << s;
        EXPECT_EQ(lanesOf(simd::permuteHalves(int256(a), int256(b), runtime)), want) << "Int256 selector " << s;
    }
}

TEST(Permutes, PermuteHalvesDocumentedSelectors) {
    Lanes a, b;
    for (int i = 0; i < 8; ++i) a.set<int32_t>(i, i), b.set<int32_t>(i, 10 + i);
    const auto expect = [&](const Lanes& got, std::initializer_list<int32_t> want, int selector) {
        int i = 0;
        for (int32_t w : want) EXPECT_EQ(got.get<int32_t>(i++), w) << "selector 0x" << std::hex << selector;
    };
    // Constant selectors, as kernels write them.
    expect(lanesOf(simd::permuteHalves(int256(a), int256(b), 0x20)), {0, 1, 2, 3, 10, 11, 12, 13}, 0x20);
    expect(lanesOf(simd::permuteHalves(int256(a), int256(b), 0x31)), {4, 5, 6, 7, 14, 15, 16, 17}, 0x31);
    expect(lanesOf(simd::permuteHalves(int256(a), int256(b), 0x08)), {0, 0, 0, 0, 0, 1, 2, 3}, 0x08);
    expect(lanesOf(simd::permuteHalves(int256(a), int256(b), 0x88)), {0, 0, 0, 0, 0, 0, 0, 0}, 0x88);
    expect(lanesOf(simd::permuteHalves(float8(a), float8(b), 0x21)), {4, 5, 6, 7, 10, 11, 12, 13}, 0x21);
    expect(lanesOf(simd::permuteHalves(float8(a), float8(b), 0x44)), {0, 1, 2, 3, 0, 1, 2, 3}, 0x44);  // bits 2, 6 ignored
}

// The compile-time form gives the run-time form's lanes.
template <int S>
void checkConstantPermuteHalves(const Lanes& a, const Lanes& b) {
    EXPECT_EQ(lanesOf(simd::permuteHalves<S>(float8(a), float8(b))), permuteHalvesReference(a, b, S)) << S;
}

TEST(Permutes, PermuteHalvesWithAConstantSelector) {
    LaneRandom random(33);
    const Lanes a = distinctLanes(random), b = distinctLanes(random);
    checkConstantPermuteHalves<0x20>(a, b);
    checkConstantPermuteHalves<0x31>(a, b);
    checkConstantPermuteHalves<0x21>(a, b);
    checkConstantPermuteHalves<0x03>(a, b);
    checkConstantPermuteHalves<0x08>(a, b);
    checkConstantPermuteHalves<0x80>(a, b);
    checkConstantPermuteHalves<0x88>(a, b);
    checkConstantPermuteHalves<0xff>(a, b);
}

TEST(Permutes, Permute64AllSelectors) {
    LaneRandom random(32);
    for (int round = 0; round < 4; ++round) {
        const Lanes a = distinctLanes(random);
        for (int s = 0; s < 256; ++s) {
            volatile int runtime = s;
            ASSERT_EQ(lanesOf(simd::permute64(int256(a), runtime)), permute64Reference(a, s)) << "selector " << s;
        }
    }
    Lanes a;
    for (int i = 0; i < 4; ++i) a.set<int64_t>(i, 100 + i);
    const Lanes reversed = lanesOf(simd::permute64(int256(a), 0x1b));
    const Lanes swapped = lanesOf(simd::permute64(int256(a), 0x4e));
    const Lanes packOrder = lanesOf(simd::permute64(int256(a), 0xd8));
    const int64_t wantReversed[4] = {103, 102, 101, 100}, wantSwapped[4] = {102, 103, 100, 101},
                  wantPackOrder[4] = {100, 102, 101, 103};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reversed.get<int64_t>(i), wantReversed[i]);
        EXPECT_EQ(swapped.get<int64_t>(i), wantSwapped[i]);
        EXPECT_EQ(packOrder.get<int64_t>(i), wantPackOrder[i]);
    }
}

TEST(Permutes, Permute32CrossesHalvesAndIgnoresHighIndexBits) {
    Lanes a;
    for (int i = 0; i < 8; ++i) a.set<int32_t>(i, 100 + i);
    const Lanes edges = lanesOf(simd::permute32(int256(a), simd::setLanes32(9, -1, 7, 0, 3, 4, INT32_MIN, 0x7ffffffd)));
    const int32_t want[8] = {101, 107, 107, 100, 103, 104, 100, 105};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(edges.get<int32_t>(i), want[i]) << "lane " << i;

    LaneRandom random(33);
    for (int n = 0; n < 4000; ++n) {
        const Lanes values = distinctLanes(random);
        Lanes index = random.lanes<int32_t>();
        if (n % 2) {
            for (int i = 0; i < 8; ++i) index.set<int32_t>(i, random.pick(8));
        }
        const Lanes want = permute32Reference(values, index);
        ASSERT_EQ(lanesOf(simd::permute32(int256(values), int256(index))), want) << describe<int32_t>(index);
        ASSERT_EQ(lanesOf(simd::permute32(float8(values), int256(index))), want) << describe<int32_t>(index);
    }
}

}  // namespace
}  // namespace vantorix::test
