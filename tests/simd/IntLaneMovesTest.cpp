// Packs, unpacks, byte shuffles and blends against their lane-order
// definitions; in Int256 every one of them stays inside its half.
#include <gtest/gtest.h>

#include "tests/simd/IntBinaryCases.h"

namespace vantorix::test {
namespace {

// Result lane k of a 32-to-16 pack takes lane kPackSource[k] of a, or of b
// where the entry is 8 or more: {a0 … a3, b0 … b3, a4 … a7, b4 … b7}.
constexpr int kPackSource[16] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15};

// Lo and Hi are the saturation bounds, so one template defines both the signed and the unsigned
// pack. Result lanes 0–7 draw only on a0–a3 and b0–b3, which is why the low 16 bytes also serve as
// the definition of the 128-bit form.
template <int64_t Lo, int64_t Hi>
Lanes pack(const Lanes& a, const Lanes& b) {
    Lanes r;
    for (int k = 0; k < 16; ++k) {
        const int s = kPackSource[k];
        // Entries of 8 and up index b after subtracting 8: result lane 4 has s = 8 and reads b0,
        // result lane 8 has s = 4 and reads a4.
        const int64_t x = s < 8 ? a.get<int32_t>(s) : b.get<int32_t>(s - 8);
        // Clamping comes before the narrowing cast, which would otherwise wrap. The lane is
        // written as raw 16 bits, so a signed −32768 is stored as 0x8000.
        r.set<uint16_t>(k, uint16_t(saturate(x, Lo, Hi)));
    }
    return r;
}

// Interleaving inside each half: result lanes 2k and 2k + 1 of half h are
// a and b at lane first + k of that half (T-sized lanes, `count` pairs).
template <class T, int First>
Lanes interleave(const Lanes& a, const Lanes& b) {
    // First is 0 for the low unpacks and perHalf / 2 for the high ones. With int16_t and First =
    // 4, perHalf is 8, and h = 1, k = 2 fills result lanes 12 and 13 from lane 14 of a and b.
    constexpr int perHalf = 16 / int(sizeof(T));
    Lanes r;
    for (int h = 0; h < 2; ++h) {
        for (int k = 0; k < perHalf / 2; ++k) {
            r.set<T>(h * perHalf + 2 * k, a.get<T>(h * perHalf + First + k));
            r.set<T>(h * perHalf + 2 * k + 1, b.get<T>(h * perHalf + First + k));
        }
    }
    return r;
}

// Index bytes: lanes inside and outside 0–15, with and without bit 7.
Lanes drawShuffleIndex(LaneRandom& random) {
    // 0x80, 0xff and 0x8f have bit 7 set and must give zero. 0x10, 0x1f, 0x40 and 0x7f set bits
    // 4–6, which must not affect the byte chosen.
    static constexpr uint8_t edges[] = {0x80, 0xff, 0x1f, 0x0f, 0x10, 0x8f, 0x40, 0x7f, 0x00};
    Lanes l;
    for (int i = 0; i < 32; ++i)
        l.set<uint8_t>(i, random.pick(3) == 0 ? edges[random.pick(std::size(edges))] : uint8_t(random.bits()));
    return l;
}

// Bit 7 of an index byte zeroes the result; otherwise its low four bits pick a byte from the same
// 16-byte half. At i = 20, index 0x1f reads byte 16 + 15 = 31 and 0x8f gives 0.
Lanes shuffleReference(const Lanes& a, const Lanes& index) {
    Lanes r;
    for (int i = 0; i < 32; ++i) {
        const uint8_t x = index.get<uint8_t>(i);
        const int half = i / 16;
        r.set<uint8_t>(i, (x & 0x80) ? 0 : a.get<uint8_t>(half * 16 + (x & 15)));
    }
    return r;
}

// An edge fills every lane of an operand with one value, so it shows saturation but not lane
// order; the drawn operands cover order. Expected values for packUSat32To16 are the signed reading
// of the 16-bit lane: 65535 is 0xffff, written −1. The 64-bit unpacks are drawn and declared as
// 4-byte lanes, while their reference moves whole 8-byte lanes.
const IntBinaryCase kPackUnpack[] = {
    {"packSat32To16", 4, 2, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(packSat32To16), LAYER_OP2(packSat32To16),
     pack<-32768, 32767>, {{32768, 32768, 32767}, {-32769, -32769, -32768}, {-5, -5, -5}, {65535, 65535, 32767}}},
    {"packUSat32To16", 4, 2, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(packUSat32To16),
     LAYER_OP2(packUSat32To16), pack<0, 65535>,
     {{-1, -1, 0}, {65536, 65536, 65535}, {65535, 65535, -1}, {32768, 32768, -32768}, {INT32_MIN, INT32_MIN, 0}}},
    {"unpackLo16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(unpackLo16), LAYER_OP2(unpackLo16),
     interleave<int16_t, 0>, {}},
    {"unpackHi16", 2, 2, drawLanes<int16_t>, drawLanes<int16_t>, LAYER_OP2(unpackHi16), LAYER_OP2(unpackHi16),
     interleave<int16_t, 4>, {}},
    {"unpackLo32", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(unpackLo32), LAYER_OP2(unpackLo32),
     interleave<int32_t, 0>, {}},
    {"unpackHi32", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(unpackHi32), LAYER_OP2(unpackHi32),
     interleave<int32_t, 2>, {}},
    {"unpackLo8", 1, 1, drawLanes<int8_t>, drawLanes<int8_t>, LAYER_OP2(unpackLo8), nullptr, interleave<int8_t, 0>, {}},
    {"unpackHi8", 1, 1, drawLanes<int8_t>, drawLanes<int8_t>, LAYER_OP2(unpackHi8), nullptr, interleave<int8_t, 8>, {}},
    {"unpackLo64", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(unpackLo64), nullptr,
     interleave<int64_t, 0>, {}},
    {"unpackHi64", 4, 4, drawLanes<int32_t>, drawLanes<int32_t>, LAYER_OP2(unpackHi64), nullptr,
     interleave<int64_t, 1>, {}},
    {"shuffleBytes", 1, 1, drawLanes<int8_t>, drawShuffleIndex, LAYER_OP2(shuffleBytes), LAYER_OP2(shuffleBytes),
     shuffleReference, {}},
};
// caseName turns each row's name into the test name, so names must be unique and hold only
// letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(PackUnpackShuffle, IntBinaryOp, ::testing::ValuesIn(kPackUnpack), caseName);

Lanes sequence32(int32_t first) {
    Lanes l;
    for (int i = 0; i < 8; ++i) l.set<int32_t>(i, first + i);
    return l;
}

TEST(IntLaneMoves, PackLaneOrderInInt256) {
    // a0–a3, b0–b3, a4–a7, b4–b7, with both saturations at the edges.
    Lanes a = sequence32(100), b = sequence32(200);
    // 40000 is above the int16_t range but inside uint16_t, so only the signed pack clamps it.
    // −40000 clamps in both, to −32768 and to 0.
    a.set<int32_t>(0, 40000);
    b.set<int32_t>(7, -40000);
    const Lanes signedPack = lanesOf(simd::packSat32To16(int256(a), int256(b)));
    const int16_t wantSigned[16] = {32767, 101, 102, 103, 200, 201, 202, 203,
                                    104,   105, 106, 107, 204, 205, 206, -32768};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(signedPack.get<int16_t>(k), wantSigned[k]) << "lane " << k;
    const Lanes unsignedPack = lanesOf(simd::packUSat32To16(int256(a), int256(b)));
    const uint16_t wantUnsigned[16] = {40000, 101, 102, 103, 200, 201, 202, 203,
                                       104,   105, 106, 107, 204, 205, 206, 0};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(unsignedPack.get<uint16_t>(k), wantUnsigned[k]) << "lane " << k;
}

TEST(IntLaneMoves, ShuffleBytesStaysInsideEachHalf) {
    Lanes a, index;
    // Each byte's value encodes its position and none is zero, so a zero in the result can only
    // come from bit 7 of the index.
    for (int i = 0; i < 32; ++i) a.set<uint8_t>(i, uint8_t(0xa0 + i));
    // 0x1f and 0x13 carry bit 4, which would reach the other half if it counted. They must act as
    // 15 and 3, giving 0xaf and 0xa3 in the low half, 0xbf and 0xb3 in the high.
    for (int i = 0; i < 32; ++i) index.set<uint8_t>(i, i % 4 == 0 ? 0x80 : i % 4 == 1 ? 0x1f : i % 4 == 2 ? 0x00 : 0x13);
    const Lanes got = lanesOf(simd::shuffleBytes(int256(a), int256(index)));
    for (int i = 0; i < 32; ++i) {
        const int half = i / 16;
        const uint8_t want = i % 4 == 0 ? 0 : i % 4 == 1 ? uint8_t(0xa0 + half * 16 + 15)
                           : i % 4 == 2 ? uint8_t(0xa0 + half * 16)
                                        : uint8_t(0xa0 + half * 16 + 3);
        EXPECT_EQ(got.get<uint8_t>(i), want) << "byte " << i;
    }
    const Lanes got128 = lanesOf(simd::shuffleBytes(int128(a), int128(index)));
    EXPECT_TRUE(got128.lowHalfEquals(got));
}

TEST(IntLaneMoves, BlendBytesFollowsBit7OfTheMask) {
    LaneRandom random(7);
    for (int n = 0; n < 2000; ++n) {
        // The mask bytes are random in all eight bits, so a blend that also looked at bits 0–6
        // would fail: 0x7f keeps a, 0x80 takes b.
        const Lanes a = random.lanes<int8_t>(), b = random.lanes<int8_t>(), mask = random.lanes<int8_t>();
        Lanes want;
        for (int i = 0; i < 32; ++i)
            want.set<uint8_t>(i, (mask.get<uint8_t>(i) & 0x80) ? b.get<uint8_t>(i) : a.get<uint8_t>(i));
        ASSERT_EQ(lanesOf(simd::blendBytes(int256(a), int256(b), int256(mask))), want) << describe<int8_t>(mask);
        ASSERT_TRUE(lanesOf(simd::blendBytes(int128(a), int128(b), int128(mask))).lowHalfEquals(want));
    }
}

// insertLane32<K> and extractLane32<K> on every lane, with the extreme values.
template <int K>
void checkLane32(const Lanes& a, int32_t x) {
    const Lanes got = lanesOf(simd::insertLane32<K>(int128(a), x));
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(got.get<int32_t>(i), i == K ? x : a.get<int32_t>(i)) << "insert lane " << K << ", lane " << i;
    // Extraction reads the original a, not the inserted result, so it is checked independently of
    // insertLane32.
    ASSERT_EQ(simd::extractLane32<K>(int128(a)), a.get<int32_t>(K)) << "extract lane " << K;
}

TEST(IntLaneMoves, InsertAndExtractLane32TouchOnlyTheirLane) {
    LaneRandom random(9);
    const int32_t values[] = {0, -1, INT32_MIN, INT32_MAX, 255, 0x12345678};
    for (int n = 0; n < 500; ++n) {
        const Lanes a = random.lanes<int32_t>();
        const int32_t x = values[random.pick(std::size(values))];
        checkLane32<0>(a, x);
        checkLane32<1>(a, x);
        checkLane32<2>(a, x);
        checkLane32<3>(a, x);
        // A failed ASSERT in checkLane32 returns only from that helper, so the loop has to stop
        // itself.
        if (HasFatalFailure()) return;
    }
}

// blend16<Mask>: lane i from b where bit i of the mask is set.
template <int Mask>
void checkBlend16(const Lanes& a, const Lanes& b) {
    // Only lanes 0–7 are filled, since blend16 is compared on the low half alone.
    Lanes want;
    for (int i = 0; i < 8; ++i) want.set<uint16_t>(i, ((Mask >> i) & 1 ? b : a).get<uint16_t>(i));
    EXPECT_TRUE(lanesOf(simd::blend16<Mask>(int128(a), int128(b))).lowHalfEquals(want)) << "mask " << Mask;
}

TEST(IntLaneMoves, Blend16TakesTheMaskedLanesFromTheSecondOperand) {
    LaneRandom random(0x5eed16);
    const Lanes a = random.lanes<uint16_t>(), b = random.lanes<uint16_t>();
    // 0x00 must return a unchanged and 0xff all of b. The others mix: 0x0c takes lanes 2 and 3
    // from b, 0xa5 lanes 0, 2, 5 and 7.
    checkBlend16<0x00>(a, b);
    checkBlend16<0xff>(a, b);
    checkBlend16<0x0c>(a, b);
    checkBlend16<0xc3>(a, b);
    checkBlend16<0xa5>(a, b);
}

}  // namespace
}  // namespace vantorix::test
