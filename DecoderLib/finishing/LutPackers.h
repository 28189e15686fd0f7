// packLut: the integer route's store. Each member maps the finished channel
// values through the OutputLut itself and stores the result in its format's
// layout (PixelPackers.h):
// - 8-bit and 16-bit formats: every value becomes the u32 code that
//   gatherLutCodes finds for it (truncation, shift by lutShift, index clamped
//   to 0..32767); the code, read as a signed 32-bit value, is saturated to the
//   format's range (0..255, or 0..65535 for all four 16-bit formats): a code
//   with the top bit set stores 0. lutScale is not used.
// - f32 formats: every value becomes lookupLutLinear(x, lutScale, table) with
//   the same table read as f32 entries, always interpolated, stored unclamped;
//   lutShift is not used.
// codeLut must hold all 32768 entries. Blocks are taken by reference and only
// read.
//
// The 8-bit and 16-bit members read each code straight into the lane of the
// pixel layout it ends in (the channel index of every value computed 8 lanes
// at a time, lutCodeIndex), then saturate with the packs and store: the same
// bytes as gathering each channel's codes into a vector and storing those
// with storeInt8, with fewer moves.
#pragma once

#include <cstdint>

#include "finishing/LutCodes.h"
#include "finishing/OutputLookup.h"
#include "finishing/PixelPackers.h"

namespace vantorix::finishing {

namespace packing {

// The code indices of 8 pixels travel as three Int256 values (lutCodeIndex of
// R, G, B), each split into its halves where it is read, never as a struct:
// the compiler copies aggregates of vectors through memory in 16-byte pieces.

// Channel Ch (0 R, 1 G, 2 B) of the three index vectors.
template <int Ch>
VANTORIX_INLINE simd::Int256 channelIndex(simd::Int256 r, simd::Int256 g, simd::Int256 b) {
    if constexpr (Ch == 0) return r;
    else if constexpr (Ch == 1) return g;
    else return b;
}

// Pixel K (0–3) of a half as four i32 lanes: the codes of the indices first,
// second, third (halves of index vectors) in lanes 0, 1, 2 and lane 3 of base
// (the alpha).
template <int K>
VANTORIX_INLINE simd::Int128 pixelCodes(simd::Int128 base, const uint32_t* codeLut, simd::Int128 first,
                                        simd::Int128 second, simd::Int128 third) {
    using namespace simd;
    Int128 v = insertLane32<0>(base, lutCode<K>(codeLut, first));
    v = insertLane32<1>(v, lutCode<K>(codeLut, second));
    return insertLane32<2>(v, lutCode<K>(codeLut, third));
}

// 8 pixels of four u8 (codes of first, second, third, then 255), each code
// saturated to 0..255 (packSat32To16 to ±32767, then packUSat16To8), 32 bytes.
VANTORIX_INLINE void storeCodeQuads8(uint8_t* out, const uint32_t* codeLut, simd::Int256 first, simd::Int256 second,
                                     simd::Int256 third) {
    using namespace simd;
    const Int128 alpha = extractHalf(setLanes32(0, 0, 0, 255, 0, 0, 0, 0), 0);  // lane 3 255
    for (int h = 0; h < 2; ++h) {
        const Int128 a = extractHalf(first, h), b = extractHalf(second, h), c = extractHalf(third, h);
        const Int128 p01 = packSat32To16(pixelCodes<0>(alpha, codeLut, a, b, c), pixelCodes<1>(alpha, codeLut, a, b, c));
        const Int128 p23 = packSat32To16(pixelCodes<2>(alpha, codeLut, a, b, c), pixelCodes<3>(alpha, codeLut, a, b, c));
        store(out + 16 * h, packUSat16To8(p01, p23));
    }
}

// 8 pixels of four u16 (codes of first, second, third, then 65535), each code
// saturated to 0..65535 (packUSat32To16), 64 bytes.
VANTORIX_INLINE void storeCodeQuads16(uint8_t* out, const uint32_t* codeLut, simd::Int256 first, simd::Int256 second,
                                      simd::Int256 third) {
    using namespace simd;
    const Int128 alpha = extractHalf(setLanes32(0, 0, 0, 65535, 0, 0, 0, 0), 0);  // lane 3 65535
    for (int h = 0; h < 2; ++h) {
        const Int128 a = extractHalf(first, h), b = extractHalf(second, h), c = extractHalf(third, h);
        store(out + 32 * h, packUSat32To16(pixelCodes<0>(alpha, codeLut, a, b, c), pixelCodes<1>(alpha, codeLut, a, b, c)));
        store(out + 32 * h + 16,
              packUSat32To16(pixelCodes<2>(alpha, codeLut, a, b, c), pixelCodes<3>(alpha, codeLut, a, b, c)));
    }
}

// Component C (0–23) of 8 RgbU16 pixels in memory order (pixel C / 3,
// channel C % 3): its code.
template <int C>
VANTORIX_INLINE int32_t componentCode(const uint32_t* codeLut, simd::Int256 r, simd::Int256 g, simd::Int256 b) {
    return lutCode<(C / 3) % 4>(codeLut, simd::extractHalf(channelIndex<C % 3>(r, g, b), C / 12));
}

// Components 4V … 4V + 3 as i32 lanes.
template <int V>
VANTORIX_INLINE simd::Int128 componentCodes(const uint32_t* codeLut, simd::Int256 r, simd::Int256 g, simd::Int256 b) {
    using namespace simd;
    Int128 v = insertLane32<0>(zero(), componentCode<4 * V>(codeLut, r, g, b));
    v = insertLane32<1>(v, componentCode<4 * V + 1>(codeLut, r, g, b));
    v = insertLane32<2>(v, componentCode<4 * V + 2>(codeLut, r, g, b));
    return insertLane32<3>(v, componentCode<4 * V + 3>(codeLut, r, g, b));
}

// 8 RgbU16 pixels (48 bytes: R, G, B of pixel p at bytes 6p … 6p + 5), each
// code saturated to 0..65535.
VANTORIX_INLINE void storeCodeRgb16(uint8_t* out, const uint32_t* codeLut, simd::Int256 r, simd::Int256 g,
                                    simd::Int256 b) {
    using namespace simd;
    store(out, packUSat32To16(componentCodes<0>(codeLut, r, g, b), componentCodes<1>(codeLut, r, g, b)));
    store(out + 16, packUSat32To16(componentCodes<2>(codeLut, r, g, b), componentCodes<3>(codeLut, r, g, b)));
    store(out + 32, packUSat32To16(componentCodes<4>(codeLut, r, g, b), componentCodes<5>(codeLut, r, g, b)));
}

// The codes of one half of an index vector as i32 lanes.
VANTORIX_INLINE simd::Int128 channelCodes(const uint32_t* codeLut, simd::Int128 index) {
    using namespace simd;
    Int128 v = insertLane32<0>(zero(), lutCode<0>(codeLut, index));
    v = insertLane32<1>(v, lutCode<1>(codeLut, index));
    v = insertLane32<2>(v, lutCode<2>(codeLut, index));
    return insertLane32<3>(v, lutCode<3>(codeLut, index));
}

// 8 values of each plane of RgbU16Planar (16 bytes in each), each code
// saturated to 0..65535.
VANTORIX_INLINE void storeCodePlanes16(uint8_t* out, size_t planeBytes, const uint32_t* codeLut, simd::Int256 r,
                                       simd::Int256 g, simd::Int256 b) {
    using namespace simd;
    store(out, packUSat32To16(channelCodes(codeLut, extractHalf(r, 0)), channelCodes(codeLut, extractHalf(r, 1))));
    store(out + planeBytes,
          packUSat32To16(channelCodes(codeLut, extractHalf(g, 0)), channelCodes(codeLut, extractHalf(g, 1))));
    store(out + 2 * planeBytes,
          packUSat32To16(channelCodes(codeLut, extractHalf(b, 0)), channelCodes(codeLut, extractHalf(b, 1))));
}

// storeCodes8<Slot>(out, planeSize, codeLut, indexing, block): the 8 pixels
// of block on the integer route of an 8-bit or 16-bit format.
template <int Slot>
VANTORIX_INLINE void storeCodes8(uint8_t* out, uint32_t planeSize, const uint32_t* codeLut,
                                 const CodeIndexing& indexing, const colour::PixelBlock& block) {
    static_assert(Slot >= 0 && !slotIsFloat(Slot) && Slot < kPipelineFormatCount, "integer formats only");
    const simd::Int256 r = lutCodeIndex(block.channel[0], indexing);
    const simd::Int256 g = lutCodeIndex(block.channel[1], indexing);
    const simd::Int256 b = lutCodeIndex(block.channel[2], indexing);
    if constexpr (Slot == kSlotRgbaU8) storeCodeQuads8(out, codeLut, r, g, b);
    else if constexpr (Slot == kSlotBgraU8) storeCodeQuads8(out, codeLut, b, g, r);
    else if constexpr (Slot == kSlotRgbU16) storeCodeRgb16(out, codeLut, r, g, b);
    else if constexpr (Slot == kSlotRgbaU16) storeCodeQuads16(out, codeLut, r, g, b);
    else if constexpr (Slot == kSlotBgraU16) storeCodeQuads16(out, codeLut, b, g, r);
    else storeCodePlanes16(out, planeStrideBytes(Slot, planeSize), codeLut, r, g, b);
}

}  // namespace packing

// 8-pixel form (every format but RgbU16 and RgbU16Planar): stores the 8
// pixels of block at out (32, 64, 96 or 128 bytes; RgbF32Planar 32 bytes in
// each plane). The chain calls it for pixels 0–7 at out and for 8–15 at
// out + slotHalfRunBytes(Slot).
template <int Slot>
VANTORIX_INLINE void packLut(uint8_t* out, uint32_t planeSize, const CodeIndexing& indexing, simd::Float8 lutScale,
                             const uint32_t* codeLut, const colour::PixelBlock& block) {
    static_assert(Slot >= 0 && Slot < kPipelineFormatCount && !slotPacksSixteen(Slot),
                  "RgbU16 and RgbU16Planar take both blocks in one packLut call");
    if constexpr (slotIsFloat(Slot)) {
        // The OutputLut holds f32 values for these formats.
        const float* table = reinterpret_cast<const float*>(codeLut);
        colour::PixelBlock looked;
        for (int c = 0; c < 3; ++c) looked.channel[c] = lookupLutLinear(block.channel[c], lutScale, table);
        storeFloat8<Slot>(out, planeSize, looked);
    } else {
        packing::storeCodes8<Slot>(out, planeSize, codeLut, indexing, block);
    }
}

// 16-pixel form (RgbU16, RgbU16Planar): all 16 pixels, RgbU16 96 bytes and
// RgbU16Planar 32 bytes in each plane, each block stored by itself (the bytes
// interleaveRgb16 or the planar store of the six code vectors would give).
template <int Slot>
VANTORIX_INLINE void packLut(uint8_t* out, uint32_t planeSize, const CodeIndexing& indexing, const uint32_t* codeLut,
                             const colour::PixelBlock& first8, const colour::PixelBlock& last8) {
    static_assert(slotPacksSixteen(Slot), "the 16-pixel packLut exists for RgbU16 and RgbU16Planar");
    packing::storeCodes8<Slot>(out, planeSize, codeLut, indexing, first8);
    packing::storeCodes8<Slot>(out + slotHalfRunBytes(Slot), planeSize, codeLut, indexing, last8);
}

}  // namespace vantorix::finishing
