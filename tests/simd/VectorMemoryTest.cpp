// Loads, stores, halves and sets: exactly the bytes named are read or written
// (guard pages at the ends, sentinels elsewhere), at any alignment, and the
// argument orders of set64, combineHalves and storeHalves.
#include <gtest/gtest.h>

#include "tests/simd/VectorTestSupport.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::test {
namespace {

constexpr uint8_t kSentinel = 0xa5;

// Bytes 1, 2, 3, … so that every byte of a vector is distinct.
void fillCounting(uint8_t* p, size_t n, uint8_t first = 1) {
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(first + i);
}

template <class V>
void checkLoadStore(size_t width) {
    // Loads right against the guard page, at every misalignment.
    GuardedBuffer source(width + 31);
    fillCounting(source.data(), source.size());
    for (size_t offset = 0; offset < 32; ++offset) {
        const V v = simd::load<V>(source.data() + offset);
        // Store between sentinel bytes (32 to 38 of them before, so the
        // target's alignment varies too), then against the guard page at the
        // end of another buffer.
        PaddedOutput padded(1, width, kSentinel, 32 + offset % 7, 1);
        simd::store(padded.data(), v);
        ASSERT_TRUE(samePaddedOutput(padded, source.data() + offset)) << "offset " << offset;
        GuardedBuffer target(width);
        simd::store(target.data(), v);
        ASSERT_EQ(std::memcmp(target.data(), source.data() + offset, width), 0);
    }
}

TEST(VectorMemory, LoadAndStoreMoveTheWholeVectorAtAnyAlignment) {
    checkLoadStore<Float4>(16);
    checkLoadStore<Int128>(16);
    checkLoadStore<Float8>(32);
    checkLoadStore<Int256>(32);
}

TEST(VectorMemory, LoadUnalignedReadsSixteenBytes) {
    GuardedBuffer source(16 + 63);
    fillCounting(source.data(), source.size());
    for (size_t offset = 0; offset < 64; ++offset) {
        const Lanes got = lanesOf(simd::loadUnaligned(source.data() + offset));
        ASSERT_EQ(std::memcmp(got.bytes, source.data() + offset, 16), 0) << offset;
    }
}

TEST(VectorMemory, PartialStoresWriteOnlyTheirBytes) {
    Lanes lanes;
    fillCounting(lanes.bytes, 32, 0x10);
    const Int128 v = int128(lanes);
    const struct {
        const char* name;
        size_t bytes;
        void (*write)(void*, Int128);
    } stores[] = {
        {"storeLow32", 4, [](void* p, Int128 x) { simd::storeLow32(p, x); }},
        {"storeLow64", 8, [](void* p, Int128 x) { simd::storeLow64(p, x); }},
        {"storeFirst", 4, [](void* p, Int128 x) { simd::storeFirst(static_cast<float*>(p), simd::bitCast<Float4>(x)); }},
        {"storeHigh64", 8, [](void* p, Int128 x) { simd::storeHigh64(p, simd::unpackLo64(x, x)); }},
    };
    for (const auto& s : stores) {
        for (size_t offset = 0; offset < 8; ++offset) {
            PaddedOutput padded(1, s.bytes, kSentinel, 8 + offset, 1);
            s.write(padded.data(), v);
            ASSERT_TRUE(samePaddedOutput(padded, lanes.bytes)) << s.name << " offset " << offset;
        }
        GuardedBuffer end(s.bytes);  // a wider write would fault on the guard page
        s.write(end.data(), v);
        EXPECT_EQ(std::memcmp(end.data(), lanes.bytes, s.bytes), 0) << s.name;
    }
}

// loadLow64 and loadLow32 read exactly their 8 or 4 bytes (the source ends
// on a guard page) and clear the rest of the vector.
TEST(VectorMemory, LowLoadsReadOnlyTheirBytesAndClearTheRest) {
    uint8_t bytes[8];
    fillCounting(bytes, 8, 0x40);
    for (const size_t width : {size_t(4), size_t(8)}) {
        GuardedBuffer end(width);
        std::memcpy(end.data(), bytes, width);
        const Lanes got = lanesOf(width == 8 ? simd::loadLow64(end.data()) : simd::loadLow32(end.data()));
        Lanes want;
        std::memcpy(want.bytes, bytes, width);
        EXPECT_TRUE(got.lowHalfEquals(want)) << width << " bytes";
    }
}

TEST(VectorMemory, FirstLanesAreSignedScalars) {
    const Int128 v = simd::set64(0x0123456789abcdefll, -2);
    EXPECT_EQ(simd::firstLane64(v), -2);
    EXPECT_EQ(simd::firstLane32(v), -2);
    const Int128 w = simd::set64(-1, 0x00000000fffffff0ll);
    EXPECT_EQ(simd::firstLane32(w), -16);
    EXPECT_EQ(simd::firstLane64(w), 0xfffffff0ll);
}

TEST(VectorMemory, BroadcastLoadReadsOneFloat) {
    GuardedBuffer source(4);
    const float x = -3.25f;
    std::memcpy(source.data(), &x, 4);
    const Lanes got = lanesOf(simd::broadcastLoad(source.as<float>()));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got.get<float>(i), x);
}

TEST(VectorMemory, BroadcastHalfLoadReadsSixteenBytesIntoBothHalves) {
    // Against the guard page, at every misalignment.
    GuardedBuffer source(16 + 15);
    fillCounting(source.data(), source.size());
    for (size_t offset = 0; offset < 16; ++offset) {
        const Lanes got = lanesOf(simd::broadcastHalfLoad(source.data() + offset));
        ASSERT_EQ(std::memcmp(got.bytes, source.data() + offset, 16), 0) << "offset " << offset;
        ASSERT_EQ(std::memcmp(got.bytes + 16, source.data() + offset, 16), 0) << "offset " << offset;
    }
}

TEST(VectorHalves, ExtractCombineAndStoreKeepTheirArgumentOrder) {
    Lanes lanes;
    fillCounting(lanes.bytes, 32);
    const Int256 v = int256(lanes);

    // extractHalf with constant and run-time indices.
    volatile int one = 1, zero = 0;
    EXPECT_EQ(std::memcmp(lanesOf(simd::extractHalf(v, 0)).bytes, lanes.bytes, 16), 0);
    EXPECT_EQ(std::memcmp(lanesOf(simd::extractHalf(v, 1)).bytes, lanes.bytes + 16, 16), 0);
    EXPECT_EQ(std::memcmp(lanesOf(simd::extractHalf(v, zero)).bytes, lanes.bytes, 16), 0);
    EXPECT_EQ(std::memcmp(lanesOf(simd::extractHalf(v, one)).bytes, lanes.bytes + 16, 16), 0);

    EXPECT_EQ(std::memcmp(lanesOf(simd::lowHalf(float8(lanes))).bytes, lanes.bytes, 16), 0);

    // combineHalves(high, low): lanes 0–3 from the second argument.
    const Float4 low = simd::broadcast<Float4>(1.0f), high = simd::broadcast<Float4>(2.0f);
    const Lanes combined = lanesOf(simd::combineHalves(high, low));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(combined.get<float>(i), i < 4 ? 1.0f : 2.0f) << i;
    // The same for Int256, and lowHalf / highHalf taking it apart again.
    const Int256 joined = simd::combineHalves(simd::highHalf(v), simd::lowHalf(v));
    EXPECT_EQ(lanesOf(joined), lanes);
    EXPECT_EQ(std::memcmp(lanesOf(simd::highHalf(v)).bytes, lanes.bytes + 16, 16), 0);

    // storeHalves(high address, low address, v): the low half goes to the
    // second address. Each destination lies against a guard page.
    GuardedBuffer highFloat(16), lowFloat(16), highInt(16), lowInt(16);
    simd::storeHalves(highFloat.data(), lowFloat.data(), float8(lanes));
    simd::storeHalves(highInt.data(), lowInt.data(), v);
    EXPECT_EQ(std::memcmp(lowFloat.data(), lanes.bytes, 16), 0);
    EXPECT_EQ(std::memcmp(highFloat.data(), lanes.bytes + 16, 16), 0);
    EXPECT_EQ(std::memcmp(lowInt.data(), lanes.bytes, 16), 0);
    EXPECT_EQ(std::memcmp(highInt.data(), lanes.bytes + 16, 16), 0);

    // Both halves into one padded run, with a gap of sentinel bytes between them.
    PaddedOutput padded(1, 52, kSentinel, 4, 1);
    simd::storeHalves(padded.data() + 36, padded.data(), v);
    uint8_t want[52];
    std::memset(want, kSentinel, sizeof want);
    std::memcpy(want, lanes.bytes, 16);
    std::memcpy(want + 36, lanes.bytes + 16, 16);
    ASSERT_TRUE(samePaddedOutput(padded, want));
}

TEST(VectorSet, ScalarsLandInTheirLanes) {
    EXPECT_EQ(lanesOf(simd::zero()), Lanes{});
    EXPECT_EQ(lanesOf(simd::zero<Int256>()), Lanes{});
    EXPECT_EQ(lanesOf(simd::zero<Float4>()), Lanes{});
    EXPECT_EQ(lanesOf(simd::zero<Float8>()), Lanes{});
    const Lanes low32 = lanesOf(simd::setLow32(-2));
    EXPECT_EQ(low32.get<int32_t>(0), -2);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(low32.get<int32_t>(i), 0);
    const Lanes b32x4 = lanesOf(simd::broadcast32<Int128>(INT32_MIN));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b32x4.get<int32_t>(i), INT32_MIN);

    const Lanes b8 = lanesOf(simd::broadcast8(-7));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b8.get<int8_t>(i), -7);
    const Lanes b16 = lanesOf(simd::broadcast16<Int128>(-300));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b16.get<int16_t>(i), -300);
    const Lanes b16x = lanesOf(simd::broadcast16<Int256>(int16_t(0xfedc)));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b16x.get<uint16_t>(i), 0xfedc);
    const Lanes b32 = lanesOf(simd::broadcast32(-123456789));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b32.get<int32_t>(i), -123456789);
    const Lanes f4 = lanesOf(simd::broadcast<Float4>(-0.0f));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f4.get<uint32_t>(i), 0x80000000u);
    const Lanes f8 = lanesOf(simd::broadcast<Float8>(0.1f));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f8.get<float>(i), 0.1f);

    const Lanes s8 = lanesOf(simd::setLanes8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -128, 127));
    for (int i = 0; i < 14; ++i) EXPECT_EQ(s8.get<int8_t>(i), i);
    EXPECT_EQ(s8.get<int8_t>(14), -128);
    EXPECT_EQ(s8.get<int8_t>(15), 127);
    const Lanes s16 = lanesOf(simd::setLanes16(-32768, 1, 2, 3, 4, 5, 6, 32767));
    const int16_t want16[8] = {-32768, 1, 2, 3, 4, 5, 6, 32767};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s16.get<int16_t>(i), want16[i]);
    const Lanes s32 = lanesOf(simd::setLanes32(INT32_MIN, 1, 2, 3, 4, 5, 6, INT32_MAX));
    const int32_t want32[8] = {INT32_MIN, 1, 2, 3, 4, 5, 6, INT32_MAX};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s32.get<int32_t>(i), want32[i]) << i;

    // set64(high, low): lane 0 = the second argument.
    const Lanes s64 = lanesOf(simd::set64(1, 2));
    EXPECT_EQ(s64.get<int64_t>(0), 2);
    EXPECT_EQ(s64.get<int64_t>(1), 1);
}

}  // namespace
}  // namespace vantorix::test
