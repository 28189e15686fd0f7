// The float route's stores (packDirect, packDirect8, interleaveRgb16) and the
// output-code lookup (gatherLutCodes) against the plain statements of the
// layouts, on whole runs with sentinel padding around every plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "finishing/LutCodes.h"
#include "finishing/PixelPackers.h"
#include "tests/finishing/PackerTestSupport.h"
#include "tests/support/GuardedBuffer.h"

namespace vantorix::test {
namespace {

using finishing::PixelBlock;

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

using PackDirectFn = void (*)(uint8_t*, uint32_t, colour::PixelBlock, colour::PixelBlock);
// packDirect takes its slot as a template argument, while the tests loop over slots at run time.
// This wrapper gives every instance the same plain signature, so that they fit in one table of
// function pointers.
template <int Slot>
void packDirectMember(uint8_t* out, uint32_t planeSize, colour::PixelBlock a, colour::PixelBlock b) {
    finishing::packDirect<Slot>(out, planeSize, a, b);
}
// The position in the table must equal the template argument, since the tests index it with the
// slot that also selects the reference layout and the name in messages.
const PackDirectFn kPackDirect[10] = {packDirectMember<0>, packDirectMember<1>, packDirectMember<2>,
                                      packDirectMember<3>, packDirectMember<4>, packDirectMember<5>,
                                      packDirectMember<6>, packDirectMember<7>, packDirectMember<8>,
                                      packDirectMember<9>};

// Runs packDirect of the slot and the reference store on the same 16 pixels.
::testing::AssertionResult packDirectMatches(int slot, const float (&values)[3][16]) {
    // The packer and the reference write to separate areas with the same sentinel, so a stray
    // write by the packer shows up as a difference or as damaged padding.
    RunOutput got(slot), want(slot);
    const colour::PixelBlock first8 = blockOf(values, 0), last8 = blockOf(values, 8);
    kPackDirect[slot](got.data(), got.planeSize(), first8, last8);
    Rgb pixels[16];
    for (int p = 0; p < 16; ++p) pixels[p] = {values[0][p], values[1][p], values[2][p]};
    reference::storeDirect(slot, want.planeSize(), want.data(), pixels);
    return sameRunOutput(slot, got, want);
}

// Channel values around the stores' edges: rounding ties of both scales,
// the ends of the ranges, NaN, infinities, signed zeros, values whose product
// leaves the i32 range, and plain fractions.
float drawStoreValue(std::mt19937& engine) {
    static const float edges[] = {0.0f,   -0.0f,   1.0f,         0.5f,          -0.01f,    7.0f,     2.0f,
                                  -0.25f, 3.5f,    kNaN,         -kNaN,         kInf,      -kInf,    1e10f,
                                  -1e10f, 1e-40f,  0.5f / 255.0f, 1.5f / 255.0f, 254.5f / 255.0f,
                                  0.5f / 65535.0f, 32767.5f / 65535.0f, 65534.5f / 65535.0f, 1.0001f, -1.0f};
    // One draw supplies both choices: the lowest two bits pick the kind of value and the remaining
    // bits pick the value itself, so each call advances the engine exactly once.
    const uint32_t r = uint32_t(engine());
    switch (r % 4) {
        case 0: return edges[(r >> 2) % std::size(edges)];
        case 1: return float(int((r >> 2) % 513)) / 512.0f;             // steps of 1/512 over 0..1
        case 2: return float(int((r >> 2) % 131071)) / 65535.0f;        // half-steps of the 16-bit scale
        // Runs from −0.1 to just under 1.1, so both ends of the clamp are crossed by ordinary
        // fractions as well as by the listed edges.
        default: return (float((r >> 2) % 100000) / 100000.0f) * 1.2f - 0.1f;
    }
}

TEST(PackDirect, EveryFormatMatchesItsLayoutOnStructuredValues) {
    std::mt19937 engine(0x9ac4);
    for (int slot = 0; slot < 10; ++slot) {
        for (int round = 0; round < 400; ++round) {
            float values[3][16];
            const bool flat = round % 8 == 0;
            for (auto& channel : values)
                for (float& x : channel) x = drawStoreValue(engine);
            // In every eighth round all 48 values become the first one drawn, so one edge value
            // fills every lane. The draws above are made in flat rounds too, so the engine
            // advances by 48 in each round.
            if (flat)
                for (auto& channel : values)
                    for (float& x : channel) x = values[0][0];
            ASSERT_TRUE(packDirectMatches(slot, values)) << kSlotNames[slot] << " round " << round;
        }
    }
}

// The smallest f32 x with x·scale == product exactly, if one lies near
// product / scale.
float exactFactor(float product, float scale) {
    // The rounded quotient may multiply back to a neighbour of the product, so the loop moves x
    // one representable value at a time towards it. The direction is right only for a positive
    // scale. After 64 steps x is returned whether or not it fits, so the caller has to check the
    // product.
    float x = product / scale;
    for (int step = 0; step < 64 && x * scale != product; ++step)
        x = std::nextafter(x, x * scale < product ? kInf : -kInf);
    return x;
}

TEST(PackDirect, RoundsToNearestEvenAndClampsAsTabulated) {
    struct Case {
        float x;
        int stored8;   // RgbaU8 and BgraU8
        int stored16;  // the four 16-bit formats
    };
    // An exact tie needs a product of precisely 0.5 or 1.5; a factor that is off by one bit would
    // round to the nearer code and say nothing about ties. The two assertions below make sure the
    // ties were really found.
    const float half8 = exactFactor(0.5f, 255.0f), oneAndHalf8 = exactFactor(1.5f, 255.0f);
    ASSERT_EQ(half8 * 255.0f, 0.5f);
    ASSERT_EQ(oneAndHalf8 * 255.0f, 1.5f);
    // Ties go to the even code: 0.5 stores 0, 1.5 stores 2, and 0.5 · 255 = 127.5 stores 128. A
    // product above the range but within i32 clamps to the top: 7 · 255 = 1785 stores 255. One
    // outside i32, such as 1e10 · 255, stores 0, as do NaN and both infinities. An entry of −1
    // means no expectation for that width.
    const Case cases[] = {
        {1.0f, 255, 65535},   {0.5f, 128, 32768}, {half8, 0, -1},   {oneAndHalf8, 2, -1},
        {-0.01f, 0, 0},       {7.0f, 255, 65535}, {2.0f, 255, 65535}, {0.0f, 0, 0},
        {-0.0f, 0, 0},        {kNaN, 0, 0},       {kInf, 0, 0},     {-kInf, 0, 0},
        {1e10f, 0, 0},        {-1e10f, 0, 0},
    };
    for (const Case& c : cases) {
        // Slots 0 to 5 are the integer formats; 6 to 9 store floats unchanged and have their own
        // test below.
        for (int slot : {0, 1, 2, 3, 4, 5}) {
            const int want = reference::kLayouts[slot].bytesPerComponent == 1 ? c.stored8 : c.stored16;
            if (want < 0) continue;
            float values[3][16];
            for (auto& channel : values)
                for (float& x : channel) x = c.x;
            RunOutput out(slot);
            kPackDirect[slot](out.data(), out.planeSize(), blockOf(values, 0), blockOf(values, 8));
            for (int p = 0; p < 16; ++p)
                for (int ch = 0; ch < 3; ++ch) {
                    const uint8_t* at = out.data() + reference::componentOffset(slot, p, ch, out.planeSize());
                    // The 16-bit code is put together from its low byte first, so the check does
                    // not depend on the byte order of the host. Only the three colour components
                    // are read here, not alpha.
                    const int stored = reference::kLayouts[slot].bytesPerComponent == 1 ? at[0] : at[0] | (at[1] << 8);
                    ASSERT_EQ(stored, want) << kSlotNames[slot] << " x " << c.x << " pixel " << p;
                }
            EXPECT_TRUE(out.padded().paddingIntact()) << kSlotNames[slot];
        }
    }
}

TEST(PackDirect, FloatFormatsStoreTheBitsAndAlphaOne) {
    const float specials[] = {-0.25f, 3.5f, kNaN, -0.0f, kInf, 1e-40f};
    for (int slot : {6, 7, 8, 9}) {
        float values[3][16];
        // The offset by c gives the three channels of a pixel different values, so a swapped
        // channel is noticed.
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < 16; ++p) values[c][p] = specials[(p + c) % std::size(specials)];
        RunOutput out(slot);
        kPackDirect[slot](out.data(), out.planeSize(), blockOf(values, 0), blockOf(values, 8));
        for (int p = 0; p < 16; ++p)
            for (int c = 0; c < reference::kLayouts[slot].channels; ++c) {
                uint32_t bits;
                std::memcpy(&bits, out.data() + reference::componentOffset(slot, p, c, out.planeSize()), 4);
                // Bits are compared, not floats: NaN never equals itself and −0.0 equals 0.0, so a
                // float comparison would fail on the first and miss a lost sign on the second. The
                // value 1e-40 is subnormal and would turn into 0 if it were flushed.
                const uint32_t want = c == 3 ? reference::floatBits(1.0f) : reference::floatBits(values[c][p]);
                ASSERT_EQ(bits, want) << kSlotNames[slot] << " pixel " << p << " component " << c;
            }
        EXPECT_TRUE(out.padded().paddingIntact()) << kSlotNames[slot];
    }
}

TEST(PackDirect, ByteOrderOfEachFormat) {
    // Pixel p carries R = (p + 1)/255, G = (p + 2)/255, B = (p + 3)/255 for
    // the 8-bit formats (codes p + 1, p + 2, p + 3) and the matching 16-bit
    // values 0x0102 + p … for the others.
    for (int slot : {0, 1}) {
        float values[3][16];
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < 16; ++p) values[c][p] = float(p + 1 + c) / 255.0f;
        RunOutput out(slot);
        kPackDirect[slot](out.data(), out.planeSize(), blockOf(values, 0), blockOf(values, 8));
        const uint8_t* d = out.data();
        for (int p = 0; p < 16; ++p) {
            const uint8_t r = uint8_t(p + 1), g = uint8_t(p + 2), b = uint8_t(p + 3);
            // Slots 0 and 1 differ only in the places of R and B: pixel 0 is 1, 2, 3, 255 in slot
            // 0 and 3, 2, 1, 255 in slot 1.
            const uint8_t want[4] = {slot == 0 ? r : b, g, slot == 0 ? b : r, 255};
            ASSERT_EQ(std::memcmp(d + 4 * p, want, 4), 0) << kSlotNames[slot] << " pixel " << p;
        }
    }
    float values[3][16];
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 16; ++p) values[c][p] = float(0x0102 + 0x0101 * c + p) / 65535.0f;
    RunOutput out(2);
    // The plane distance is 0 because slot 2 is interleaved and has a single plane.
    kPackDirect[2](out.data(), 0, blockOf(values, 0), blockOf(values, 8));
    const uint8_t first[6] = {0x02, 0x01, 0x03, 0x02, 0x04, 0x03};  // R 0x0102, G 0x0203, B 0x0304
    EXPECT_EQ(std::memcmp(out.data(), first, 6), 0);
    const uint8_t last[6] = {0x11, 0x01, 0x12, 0x02, 0x13, 0x03};  // pixel 15
    // Pixel 15 starts at byte 15 · 6 = 90 and holds 0x0111, 0x0212 and 0x0313, each with its low
    // byte first.
    EXPECT_EQ(std::memcmp(out.data() + 90, last, 6), 0);
}

// The planar formats with planes 1000 values apart: exactly bytes 0–31,
// 2000–2031, 4000–4031 (u16) or 0–63, 4000–4063, 8000–8063 (f32) change.
TEST(PackDirect, PlanarPlanesLiePlaneSizeApart) {
    for (int slot : {5, 9}) {
        const size_t bpc = size_t(reference::kLayouts[slot].bytesPerComponent);
        // From the first byte of plane 0 to the last of plane 2: 4000 + 32 = 4032 bytes for u16
        // and 8000 + 64 = 8064 for f32. The buffer adds 64 bytes, of which 32 lie before the
        // output and 32 after it.
        const size_t span = 2 * 1000 * bpc + 16 * bpc;
        GuardedBuffer buffer(span + 64);
        buffer.fill(0xa5);
        float values[3][16];
        for (int c = 0; c < 3; ++c)
            for (int p = 0; p < 16; ++p) values[c][p] = 0.25f + 0.01f * float(c * 16 + p);
        uint8_t* out = buffer.data() + 32;
        kPackDirect[slot](out, 1000, blockOf(values, 0), blockOf(values, 8));
        for (size_t i = 0; i < buffer.size(); ++i) {
            // Signed, because the 32 bytes before the output have negative offsets.
            const long at = long(i) - 32;
            bool inside = false;
            for (int plane = 0; plane < 3; ++plane)
                inside |= at >= long(plane * 1000 * bpc) && at < long(plane * 1000 * bpc + 16 * bpc);
            if (!inside) {
                ASSERT_EQ(buffer.data()[i], 0xa5) << kSlotNames[slot] << " byte " << at;
            }
        }
        for (int plane = 0; plane < 3; ++plane)
            for (int p = 0; p < 16; ++p) {
                // The plane distance counts values, not bytes: pixel 3 of plane 1 is value 1003,
                // which is byte 2006 for u16 and byte 4012 for f32.
                const uint8_t* v = out + (size_t(plane) * 1000 + size_t(p)) * bpc;
                if (slot == 9) {
                    float x;
                    std::memcpy(&x, v, 4);
                    ASSERT_EQ(x, values[plane][p]);
                } else {
                    const int want = reference::roundToInt32(values[plane][p] * 65535.0f);
                    ASSERT_EQ(v[0] | (v[1] << 8), want);
                }
            }
    }
}

TEST(PackDirect8, StoresEightPixelsAndNothingElse) {
    float values[3][16];
    std::mt19937 engine(0x8811);
    for (auto& channel : values)
        for (float& x : channel) x = drawStoreValue(engine);
    Rgb pixels[16];
    for (int p = 0; p < 16; ++p) pixels[p] = {values[0][p], values[1][p], values[2][p]};
    const auto check = [&](int slot, void (*pack)(uint8_t*, uint32_t, const colour::PixelBlock&)) {
        RunOutput got(slot), want(slot);
        // Only pixels 0 to 7 are handed over, while the reference stores all 16; the second half
        // of its result is then put back to the sentinel.
        pack(got.data(), 0, blockOf(values, 0));
        reference::storeDirect(slot, 0, want.data(), pixels);
        const size_t half = reference::runBytesPerPlane(slot) / 2;
        // The byte must equal the default sentinel of RunOutput, since the packer's untouched half
        // still holds that one. For slots 0 and 1 the half is 32 of 64 bytes.
        std::memset(want.data() + half, 0xa5, half);  // the second 8 pixels untouched
        EXPECT_TRUE(sameRunOutput(slot, got, want)) << kSlotNames[slot];
    };
    // These are the interleaved integer formats with four components, the same slots for which the
    // traits test at the end expects packDirect8.
    check(0, finishing::packDirect8<0>);
    check(1, finishing::packDirect8<1>);
    check(3, finishing::packDirect8<3>);
    check(4, finishing::packDirect8<4>);
}

TEST(InterleaveRgb16, SixBytesPerPixelWithEveryLaneSaturated) {
    std::mt19937 engine(0x1616);
    // Values on both sides of 0 and 65535, and the ends of i32. 0x8000 and 65535 fit in an
    // unsigned 16-bit value but not in a signed one, so saturating to the signed range would show.
    static const int32_t edges[] = {0, 1, 65535, 65536, 70000, -1, INT32_MIN, INT32_MAX, 0x0102, 0x8000};
    for (int round = 0; round < 500; ++round) {
        int32_t lanes[3][16];
        for (auto& channel : lanes)
            for (int32_t& v : channel) {
                const uint32_t r = uint32_t(engine());
                // The shift leaves 17 bits, 0 to 131071, so about half of these values exceed
                // 65535 and must saturate.
                v = r % 3 == 0 ? edges[(r >> 2) % std::size(edges)] : int32_t(r >> 15);
            }
        // The 96 bytes of 16 pixels sit between two margins of 16 bytes. Both arrays are compared
        // whole, so a store that runs past either end fails.
        uint8_t want[96 + 32], got[96 + 32];
        std::memset(want, 0x5a, sizeof want);
        std::memset(got, 0x5a, sizeof got);
        for (int p = 0; p < 16; ++p)
            for (int c = 0; c < 3; ++c)
                reference::writeLittleEndian(want + 16 + 6 * p + 2 * c, uint32_t(reference::saturate(lanes[c][p], 0, 65535)), 2);
        const auto vec = [&](int c, int first) { return simd::load<simd::Int256>(&lanes[c][first]); };
        // The arguments are R, G, B of pixels 0 to 7, then R, G, B of pixels 8 to 15.
        finishing::interleaveRgb16(got + 16, vec(0, 0), vec(1, 0), vec(2, 0), vec(0, 8), vec(1, 8), vec(2, 8));
        ASSERT_EQ(std::memcmp(got, want, sizeof got), 0) << "round " << round;
    }
}

// ---------------------------------------------------------------------------
// gatherLutCodes

// A code table whose entry k holds k + 1000003 × (k odd), against the end
// and, in a second buffer, against the start of inaccessible memory, so that
// any index outside 0..32767 faults.
class CodeTable {
public:
    explicit CodeTable(GuardedBuffer::Placement placement)
        : buffer_(OutputLut::kEntries * sizeof(uint32_t), placement) {
        // Even entries stay at or below 32766 and odd ones start at 1000004, so all values differ
        // and a fetched code identifies its entry. Entry 3 holds 1000006, entry 4 holds 4.
        for (int k = 0; k < OutputLut::kEntries; ++k) codes()[k] = uint32_t(k) + 1000003u * uint32_t(k & 1);
    }
    uint32_t* codes() { return buffer_.as<uint32_t>(); }

private:
    GuardedBuffer buffer_;
};

TEST(GatherLutCodes, IndexTruncatesShiftsAndClamps) {
    struct Case {
        float x;
        uint32_t shift;
        int32_t entry;
    };
    // The order is truncate, shift, clamp: 4095.9 becomes 4095, shifted by 2 gives 1023; 131072
    // gives 32768 and is clamped to 32767. A shift of 32 or more yields 0 and is not taken modulo
    // 32, which would turn 123456 at shift 40 into 482. Inputs that do not fit i32, such as 3e9,
    // and NaN use entry 0, whereas 2147483520, the largest f32 below 2^31, still converts.
    const Case cases[] = {
        {4095.9f, 2, 1023},    {131071.0f, 2, 32767}, {131072.0f, 2, 32767}, {-0.9f, 2, 0},
        {-1.0f, 2, 0},         {0.999f, 0, 0},        {32767.5f, 0, 32767},  {32768.0f, 0, 32767},
        {1.0f, 0, 1},          {7.99f, 3, 0},         {8.0f, 3, 1},          {-8.0f, 3, 0},
        {1e9f, 40, 0},         {-1e9f, 40, 0},        {123456.0f, 40, 0},    {2147483520.0f, 31, 0},
        {2147483520.0f, 16, 32767}, {2147483520.0f, 0xffffffffu, 0}, {kNaN, 0, 0},
        {kInf, 0, 0},          {-kInf, 0, 0},         {3e9f, 0, 0},          {-0.0f, 0, 0},
        {65535.0f, 1, 32767},  {65533.0f, 1, 32766},
    };
    for (auto placement : {GuardedBuffer::Placement::AgainstEnd, GuardedBuffer::Placement::AgainstStart}) {
        CodeTable table(placement);
        for (const Case& c : cases) {
            const simd::Int256 codes =
                finishing::gatherLutCodes(simd::broadcast<simd::Float8>(c.x), table.codes(), c.shift);
            uint32_t lanes[8];
            simd::store(lanes, codes);
            for (uint32_t lane : lanes)
                ASSERT_EQ(lane, table.codes()[c.entry]) << "x " << c.x << " shift " << c.shift;
            // The reference is held to the same hand-written entries, because the next test relies
            // on codeIndex for its expected values.
            ASSERT_EQ(reference::codeIndex(c.x, c.shift), c.entry) << "reference, x " << c.x << " shift " << c.shift;
        }
    }
}

TEST(GatherLutCodes, EveryLaneFindsItsOwnEntry) {
    CodeTable table(GuardedBuffer::Placement::AgainstEnd);
    std::mt19937 engine(0x6a7e);
    for (int round = 0; round < 5000; ++round) {
        // Shifts run from 0 to 35, so some rounds use counts of 32 and more.
        const uint32_t shift = uint32_t(engine() % 36);
        float x[8];
        for (float& v : x) {
            const uint32_t r = uint32_t(engine());
            // Below shift 20 the range grows with the shift so that indices spread over the whole
            // table: at shift 2, x reaches almost 131072 and the index 32767. The −5 adds some
            // negative inputs. The power needs 64 bits, since shift 19 gives 2^34, beyond i32.
            v = r % 4 == 0 ? drawStoreValue(engine) * 40000.0f
                           : (float(r >> 8) / 16777216.0f) * float(int64_t(1) << (shift < 20 ? shift + 15 : 31)) - 5.0f;
        }
        uint32_t lanes[8];
        simd::store(lanes, finishing::gatherLutCodes(simd::load<simd::Float8>(x), table.codes(), shift));
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(lanes[i], table.codes()[reference::codeIndex(x[i], shift)]) << "x " << x[i] << " shift " << shift;
    }
}

}  // namespace
}  // namespace vantorix::test

namespace vantorix::finishing {
namespace {

// The traits record of each slot against the layouts listed by hand.
TEST(FormatTraits, EverySlotHasItsLayout) {
    // One row per slot, in slot order. pixelStep is the distance in bytes between neighbouring
    // pixels of one plane: 6 for interleaved RgbU16 but 2 for its planar form. No row sets both
    // packsSixteen and packDirect8, and the float formats set neither.
    const struct {
        uint32_t pixelStep, componentBytes;
        bool planar, floating, packsSixteen, packDirect8;
    } want[kPipelineFormatCount] = {
        {4, 1, false, false, false, true},  {4, 1, false, false, false, true},   {6, 2, false, false, true, false},
        {8, 2, false, false, false, true},  {8, 2, false, false, false, true},   {2, 2, true, false, true, false},
        {12, 4, false, true, false, false}, {16, 4, false, true, false, false},  {16, 4, false, true, false, false},
        {4, 4, true, true, false, false},
    };
    for (int slot = 0; slot < kPipelineFormatCount; ++slot) {
        const FormatTraits t = formatTraits(slot);
        // The checks below do not stop at a failure, so the trace adds the slot to each message.
        SCOPED_TRACE(slot);
        EXPECT_EQ(t.format, kPipelineFormats[slot]);
        EXPECT_EQ(t.pixelStep, want[slot].pixelStep);
        EXPECT_EQ(t.componentBytes, want[slot].componentBytes);
        EXPECT_EQ(t.planar, want[slot].planar);
        EXPECT_EQ(t.floating, want[slot].floating);
        EXPECT_EQ(t.eightBit, slot < 2);
        EXPECT_EQ(t.packsSixteen, want[slot].packsSixteen);
        EXPECT_EQ(t.packDirect8, want[slot].packDirect8);
    }
}

}  // namespace
}  // namespace vantorix::finishing
