// Output pixel layouts of the ten pipeline formats and the stores that write
// finished pixels in them: packDirect (the float route's store: scale, round,
// saturate, or store floats as they are), its 8-pixel half packDirect8, and
// interleaveRgb16. The integer route's packLut family (LutPackers.h) stores
// its f32 formats with storeFloat8 and its 8- and 16-bit formats with stores
// of its own that give the same layouts.
//
// Layouts (every component little-endian, f32 as IEEE single precision;
// interleaved pixels back to back; alpha, where present, the format's maximum):
//   slot 0 RgbaU8   u8  R G B A(255)             4 bytes/pixel, 64 bytes per 16
//   slot 1 BgraU8   u8  B G R A(255)             4 bytes/pixel, 64 bytes per 16
//   slot 2 RgbU16   u16 R G B                    6 bytes/pixel, 96 bytes per 16
//   slot 3 RgbaU16  u16 R G B A(65535)           8 bytes/pixel, 128 bytes per 16
//   slot 4 BgraU16  u16 B G R A(65535)           8 bytes/pixel, 128 bytes per 16
//   slot 5 RgbU16Planar u16 planes R, G, B       G at out + 2P bytes, B at out + 4P,
//                                                32 bytes per 16 in each plane
//   slot 6 RgbF32   f32 R G B                    12 bytes/pixel, 192 bytes per 16
//   slot 7 RgbaF32  f32 R G B A(1.0)             16 bytes/pixel, 256 bytes per 16
//   slot 8 BgraF32  f32 B G R A(1.0)             16 bytes/pixel, 256 bytes per 16
//   slot 9 RgbF32Planar f32 planes R, G, B       G at out + 4P bytes, B at out + 8P,
//                                                64 bytes per 16 in each plane
// P is planeSize, in pixels (values); only the planar members read it, and
// they form the plane offsets in 64-bit arithmetic.
//
// Every store writes exactly its footprint (8 or 16 pixels of the table, in
// each plane for the planar formats), reads none of it, needs no alignment,
// and is reentrant. Blocks (channel 0 R, 1 G, 2 B) are taken by reference and
// only read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/PixelBlock.h"
#include "common/Attributes.h"
#include "finishing/FormatTraits.h"
#include "simd/VectorLayer.h"
#include "vantorix/ResourceFormat.h"

namespace vantorix::finishing {

using colour::PixelBlock;

// Slots of the per-format tables.
inline constexpr int kSlotRgbaU8 = pipelineFormatSlot(ResourceFormat::RgbaU8);
inline constexpr int kSlotBgraU8 = pipelineFormatSlot(ResourceFormat::BgraU8);
inline constexpr int kSlotRgbU16 = pipelineFormatSlot(ResourceFormat::RgbU16);
inline constexpr int kSlotRgbaU16 = pipelineFormatSlot(ResourceFormat::RgbaU16);
inline constexpr int kSlotBgraU16 = pipelineFormatSlot(ResourceFormat::BgraU16);
inline constexpr int kSlotRgbU16Planar = pipelineFormatSlot(ResourceFormat::RgbU16Planar);
inline constexpr int kSlotRgbF32 = pipelineFormatSlot(ResourceFormat::RgbF32);
inline constexpr int kSlotRgbaF32 = pipelineFormatSlot(ResourceFormat::RgbaF32);
inline constexpr int kSlotBgraF32 = pipelineFormatSlot(ResourceFormat::BgraF32);
inline constexpr int kSlotRgbF32Planar = pipelineFormatSlot(ResourceFormat::RgbF32Planar);

// Properties of a slot's layout (FormatTraits.h).
constexpr bool slotIsFloat(int slot) { return formatTraits(slot).floating; }
constexpr bool slotIsPlanar(int slot) { return formatTraits(slot).planar; }
constexpr bool slotIsEightBit(int slot) { return formatTraits(slot).eightBit; }
constexpr bool slotPacksSixteen(int slot) { return formatTraits(slot).packsSixteen; }
constexpr bool slotHasPackDirect8(int slot) { return formatTraits(slot).packDirect8; }
constexpr size_t slotBytesPerComponent(int slot) { return formatTraits(slot).componentBytes; }
// Distance in bytes from pixel 0 to pixel 8 of a run (in the first plane for
// the planar formats).
constexpr size_t slotHalfRunBytes(int slot) { return 8 * size_t(formatTraits(slot).pixelStep); }
// Bytes from a value to the value of the same pixel in the next plane.
VANTORIX_INLINE size_t planeStrideBytes(int slot, uint32_t planeSize) {
    return size_t(planeSize) * slotBytesPerComponent(slot);
}

namespace packing {

// Byte-shuffle indices that interleave three vectors of eight u16 values
// (R, G, B of pixels 0–7) into the 48 bytes of eight RgbU16 pixels: output
// vector v (bytes 16v … 16v + 15) is the OR of the three channels' shuffles,
// channel c contributing the u16 slots whose component 8v + s belongs to it.
struct Rgb16Shuffles {
    alignas(16) int8_t index[3][3][16];  // [output vector][channel][byte]
};

constexpr Rgb16Shuffles makeRgb16Shuffles() {
    Rgb16Shuffles t{};
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c)
            for (int s = 0; s < 8; ++s) {
                const int component = 8 * v + s;
                const int pixel = component / 3;
                const bool mine = component % 3 == c;
                t.index[v][c][2 * s] = mine ? int8_t(2 * pixel) : int8_t(-128);
                t.index[v][c][2 * s + 1] = mine ? int8_t(2 * pixel + 1) : int8_t(-128);
            }
    return t;
}

inline constexpr Rgb16Shuffles kRgb16Shuffles = makeRgb16Shuffles();

// Byte order of four RGBA (or BGRA) pixels from the packed run
// {c0 × 4, c1 × 4, c2 × 4, alpha × 4}.
alignas(16) inline constexpr int8_t kQuadToPixels[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};

// Eight signed 32-bit lanes, each saturated to 0..65535, as eight u16.
VANTORIX_INLINE simd::Int128 toU16(simd::Int256 v) {
    return simd::packUSat32To16(simd::extractHalf(v, 0), simd::extractHalf(v, 1));
}

// 8 pixels of four u8 components (first, second, third, 255) from signed
// 32-bit lanes, each saturated to 0..255 (32 bytes).
VANTORIX_INLINE void storeQuads8(uint8_t* out, simd::Int256 first, simd::Int256 second, simd::Int256 third) {
    using namespace simd;
    const Int128 alpha = extractHalf(broadcast32(255), 0);
    const Int128 order = load<Int128>(kQuadToPixels);
    for (int h = 0; h < 2; ++h) {
        // packSat32To16 saturates to ±32767 and packUSat16To8 to 0..255:
        // together the clamp of each i32 lane to 0..255.
        const Int128 pair = packSat32To16(extractHalf(first, h), extractHalf(second, h));
        const Int128 rest = packSat32To16(extractHalf(third, h), alpha);
        store(out + 16 * h, shuffleBytes(packUSat16To8(pair, rest), order));
    }
}

// 8 pixels of four u16 components (first, second, third, 65535) from signed
// 32-bit lanes, each saturated to 0..65535 (64 bytes).
VANTORIX_INLINE void storeQuads16(uint8_t* out, simd::Int256 first, simd::Int256 second, simd::Int256 third) {
    using namespace simd;
    const Int128 alpha = broadcast16<Int128>(-1);  // 65535 in every u16 lane
    for (int h = 0; h < 2; ++h) {
        const Int128 pair = packUSat32To16(extractHalf(first, h), extractHalf(second, h));  // c0 × 4, c1 × 4
        Int128 rest = packUSat32To16(extractHalf(third, h), zero());                         // c2 × 4, 0 × 4
        rest = unpackLo16(rest, alpha);                                                     // c2 A c2 A …
        const Int128 even = unpackLo16(pair, unpackHi64(pair, pair));                       // c0 c1 c0 c1 …
        store(out + 32 * h, unpackLo32(even, rest));
        store(out + 32 * h + 16, unpackHi32(even, rest));
    }
}

// 8 RgbU16 pixels (48 bytes) from signed 32-bit lanes, each saturated to
// 0..65535.
VANTORIX_INLINE void storeRgb16(uint8_t* out, simd::Int256 r, simd::Int256 g, simd::Int256 b) {
    using namespace simd;
    const Int128 channel[3] = {toU16(r), toU16(g), toU16(b)};
    for (int v = 0; v < 3; ++v) {
        Int128 bytes = shuffleBytes(channel[0], load<Int128>(kRgb16Shuffles.index[v][0]));
        bytes = bitOr(bytes, shuffleBytes(channel[1], load<Int128>(kRgb16Shuffles.index[v][1])));
        bytes = bitOr(bytes, shuffleBytes(channel[2], load<Int128>(kRgb16Shuffles.index[v][2])));
        store(out + 16 * v, bytes);
    }
}

// 8 values of each plane of RgbU16Planar (16 bytes in each), saturated to
// 0..65535.
VANTORIX_INLINE void storePlanes16(uint8_t* out, size_t planeBytes, simd::Int256 r, simd::Int256 g,
                                   simd::Int256 b) {
    simd::store(out, toU16(r));
    simd::store(out + planeBytes, toU16(g));
    simd::store(out + 2 * planeBytes, toU16(b));
}

// 8 RgbF32 pixels (96 bytes).
VANTORIX_INLINE void storeRgbF32(uint8_t* out, simd::Float8 r, simd::Float8 g, simd::Float8 b) {
    using namespace simd;
    // Per half (pixels 0–3 low, 4–7 high): r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3.
    const Float8 rg01 = unpackLo(r, g);                                 // r0 g0 r1 g1
    const Float8 rg23 = unpackHi(r, g);                                 // r2 g2 r3 g3
    const Float8 b0r1 = shuffleInHalves<0, 0, 2, 2>(b, rg01);           // b0 b0 r1 r1
    const Float8 g1b1 = shuffleInHalves<3, 3, 1, 1>(rg01, b);           // g1 g1 b1 b1
    const Float8 b2r3 = shuffleInHalves<2, 2, 2, 2>(b, rg23);           // b2 b2 r3 r3
    const Float8 g3b3 = shuffleInHalves<3, 3, 3, 3>(rg23, b);           // g3 g3 b3 b3
    const Float8 first = shuffleInHalves<0, 1, 0, 2>(rg01, b0r1);       // r0 g0 b0 r1
    const Float8 second = shuffleInHalves<0, 2, 0, 1>(g1b1, rg23);      // g1 b1 r2 g2
    const Float8 third = shuffleInHalves<0, 2, 0, 2>(b2r3, g3b3);       // b2 r3 g3 b3
    storeHalves(out + 48, out, first);
    storeHalves(out + 64, out + 16, second);
    storeHalves(out + 80, out + 32, third);
}

// 8 pixels of four f32 components (first, second, third, 1.0) (128 bytes).
VANTORIX_INLINE void storeQuadsF32(uint8_t* out, simd::Float8 first, simd::Float8 second, simd::Float8 third) {
    using namespace simd;
    const Float8 low01 = unpackLo(first, second);   // c0 c1 of pixels 0, 1 (4, 5)
    const Float8 high01 = unpackLo(third, VecOne);  // c2 A of pixels 0, 1
    const Float8 low23 = unpackHi(first, second);   // pixels 2, 3 (6, 7)
    const Float8 high23 = unpackHi(third, VecOne);
    storeHalves(out + 64, out, shuffleInHalves<0, 1, 0, 1>(low01, high01));
    storeHalves(out + 80, out + 16, shuffleInHalves<2, 3, 2, 3>(low01, high01));
    storeHalves(out + 96, out + 32, shuffleInHalves<0, 1, 0, 1>(low23, high23));
    storeHalves(out + 112, out + 48, shuffleInHalves<2, 3, 2, 3>(low23, high23));
}

// 8 values of each plane of RgbF32Planar (32 bytes in each).
VANTORIX_INLINE void storePlanesF32(uint8_t* out, size_t planeBytes, simd::Float8 r, simd::Float8 g,
                                    simd::Float8 b) {
    simd::store(out, r);
    simd::store(out + planeBytes, g);
    simd::store(out + 2 * planeBytes, b);
}

}  // namespace packing

// storeInt8<Slot>(out, planeSize, r, g, b): 8 pixels of an 8-bit or 16-bit
// format from signed 32-bit lanes, each saturated to the format's range
// (0..255 or 0..65535; negative lanes, INT32_MIN included, store 0), in the
// slot's layout.
template <int Slot>
VANTORIX_INLINE void storeInt8(uint8_t* out, uint32_t planeSize, simd::Int256 r, simd::Int256 g, simd::Int256 b) {
    static_assert(Slot >= 0 && !slotIsFloat(Slot) && Slot < kPipelineFormatCount, "integer formats only");
    if constexpr (Slot == kSlotRgbaU8) packing::storeQuads8(out, r, g, b);
    else if constexpr (Slot == kSlotBgraU8) packing::storeQuads8(out, b, g, r);
    else if constexpr (Slot == kSlotRgbU16) packing::storeRgb16(out, r, g, b);
    else if constexpr (Slot == kSlotRgbaU16) packing::storeQuads16(out, r, g, b);
    else if constexpr (Slot == kSlotBgraU16) packing::storeQuads16(out, b, g, r);
    else packing::storePlanes16(out, planeStrideBytes(Slot, planeSize), r, g, b);
}

// storeFloat8<Slot>(out, planeSize, block): 8 pixels of an f32 format, the
// values stored bit for bit (no scale, no clamp; NaN and −0 included).
template <int Slot>
VANTORIX_INLINE void storeFloat8(uint8_t* out, uint32_t planeSize, const colour::PixelBlock& block) {
    static_assert(slotIsFloat(Slot), "f32 formats only");
    const simd::Float8 r = block.channel[0], g = block.channel[1], b = block.channel[2];
    if constexpr (Slot == kSlotRgbF32) packing::storeRgbF32(out, r, g, b);
    else if constexpr (Slot == kSlotRgbaF32) packing::storeQuadsF32(out, r, g, b);
    else if constexpr (Slot == kSlotBgraF32) packing::storeQuadsF32(out, b, g, r);
    else packing::storePlanesF32(out, planeStrideBytes(Slot, planeSize), r, g, b);
}

// interleaveRgb16(out, r0, g0, b0, r1, g1, b1): the 16 pixels of an RgbU16
// run (96 bytes): bytes 6p … 6p + 5 hold R, G, B of pixel p as little-endian
// u16; pixels 0–7 from r0, g0, b0, 8–15 from r1, g1, b1. Every signed 32-bit
// lane is saturated to 0..65535 (negative lanes store 0).
VANTORIX_INLINE void interleaveRgb16(uint8_t* out, simd::Int256 r0, simd::Int256 g0, simd::Int256 b0,
                                     simd::Int256 r1, simd::Int256 g1, simd::Int256 b1) {
    packing::storeRgb16(out, r0, g0, b0);
    packing::storeRgb16(out + 48, r1, g1, b1);
}

// The integer value of the float route: x·scale (one f32 product) rounded to
// the nearest signed 32-bit integer, ties to even (0.5 → 0, 1.5 → 2); NaN, ±∞
// and products outside the i32 range give INT32_MIN, which the stores turn
// into 0.
VANTORIX_INLINE simd::Int256 scaledRound(simd::Float8 x, simd::Float8 scale) {
    return simd::toIntRound(simd::mul(x, scale));
}

// packDirect8<Slot>(out, planeSize, block): 8 pixels of RgbaU8 / BgraU8
// (x·255) or RgbaU16 / BgraU16 (x·65535), each channel rounded to nearest
// (ties to even), clamped to the range (max with 0, then min with the top),
// alpha the format's maximum. Writes 32 or 64 bytes at out.
template <int Slot>
VANTORIX_INLINE void packDirect8(uint8_t* out, uint32_t planeSize, const colour::PixelBlock& block) {
    static_assert(slotHasPackDirect8(Slot), "packDirect8 exists for RgbaU8, BgraU8, RgbaU16 and BgraU16");
    const simd::Float8 scale = slotIsEightBit(Slot) ? simd::VecMax8 : simd::VecMax16;
    storeInt8<Slot>(out, planeSize, scaledRound(block.channel[0], scale), scaledRound(block.channel[1], scale),
                    scaledRound(block.channel[2], scale));
}

// packDirect<Slot>(out, planeSize, first8, last8): the float route's store of
// 16 pixels, first8 as pixels 0–7 and last8 as 8–15. 8- and 16-bit formats:
// x·255 or x·65535 rounded to nearest (ties to even) and clamped to the
// range; f32 formats: the values bit for bit. Alpha the format's maximum.
template <int Slot>
VANTORIX_INLINE void packDirect(uint8_t* out, uint32_t planeSize, const colour::PixelBlock& first8,
                                const colour::PixelBlock& last8) {
    static_assert(Slot >= 0 && Slot < kPipelineFormatCount, "pipeline format slots 0..9");
    constexpr size_t half = slotHalfRunBytes(Slot);
    if constexpr (slotHasPackDirect8(Slot)) {
        packDirect8<Slot>(out, planeSize, first8);
        packDirect8<Slot>(out + half, planeSize, last8);
    } else if constexpr (Slot == kSlotRgbU16) {
        const simd::Float8 s = simd::VecMax16;
        interleaveRgb16(out, scaledRound(first8.channel[0], s), scaledRound(first8.channel[1], s),
                        scaledRound(first8.channel[2], s), scaledRound(last8.channel[0], s),
                        scaledRound(last8.channel[1], s), scaledRound(last8.channel[2], s));
    } else if constexpr (Slot == kSlotRgbU16Planar) {
        const simd::Float8 s = simd::VecMax16;
        storeInt8<Slot>(out, planeSize, scaledRound(first8.channel[0], s), scaledRound(first8.channel[1], s),
                        scaledRound(first8.channel[2], s));
        storeInt8<Slot>(out + half, planeSize, scaledRound(last8.channel[0], s), scaledRound(last8.channel[1], s),
                        scaledRound(last8.channel[2], s));
    } else {
        storeFloat8<Slot>(out, planeSize, first8);
        storeFloat8<Slot>(out + half, planeSize, last8);
    }
}

}  // namespace vantorix::finishing
