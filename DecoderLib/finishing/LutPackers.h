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
// codeLut must hold all 32768 entries. Blocks are the member's own copies.
#pragma once

#include <cstdint>

#include "finishing/LutCodes.h"
#include "finishing/OutputLookup.h"
#include "finishing/PixelPackers.h"

namespace vantorix::finishing {

// 8-pixel form (every format but RgbU16 and RgbU16Planar): stores the 8
// pixels of block at out (32, 64, 96 or 128 bytes; RgbF32Planar 32 bytes in
// each plane). The chain calls it for pixels 0–7 at out and for 8–15 at
// out + slotHalfRunBytes(Slot).
template <int Slot>
VANTORIX_INLINE void packLut(uint8_t* out, uint32_t planeSize, uint32_t lutShift, simd::Float8 lutScale,
                             const uint32_t* codeLut, PixelBlock block) {
    static_assert(Slot >= 0 && Slot < kPipelineFormatCount && !slotPacksSixteen(Slot),
                  "RgbU16 and RgbU16Planar take both blocks in one packLut call");
    if constexpr (slotIsFloat(Slot)) {
        // The OutputLut holds f32 values for these formats.
        const float* table = reinterpret_cast<const float*>(codeLut);
        for (int c = 0; c < 3; ++c) block.channel[c] = lookupLutLinear(block.channel[c], lutScale, table);
        storeFloat8<Slot>(out, planeSize, block);
    } else {
        storeInt8<Slot>(out, planeSize, gatherLutCodes(block.channel[0], codeLut, lutShift),
                        gatherLutCodes(block.channel[1], codeLut, lutShift),
                        gatherLutCodes(block.channel[2], codeLut, lutShift));
    }
}

// 16-pixel form (RgbU16, RgbU16Planar): six lookups, then all 16 pixels:
// RgbU16 through interleaveRgb16 (96 bytes), RgbU16Planar 32 bytes in each
// plane.
template <int Slot>
VANTORIX_INLINE void packLut(uint8_t* out, uint32_t planeSize, uint32_t lutShift, const uint32_t* codeLut,
                             PixelBlock first8, PixelBlock last8) {
    static_assert(slotPacksSixteen(Slot), "the 16-pixel packLut exists for RgbU16 and RgbU16Planar");
    const simd::Int256 r0 = gatherLutCodes(first8.channel[0], codeLut, lutShift);
    const simd::Int256 g0 = gatherLutCodes(first8.channel[1], codeLut, lutShift);
    const simd::Int256 b0 = gatherLutCodes(first8.channel[2], codeLut, lutShift);
    const simd::Int256 r1 = gatherLutCodes(last8.channel[0], codeLut, lutShift);
    const simd::Int256 g1 = gatherLutCodes(last8.channel[1], codeLut, lutShift);
    const simd::Int256 b1 = gatherLutCodes(last8.channel[2], codeLut, lutShift);
    if constexpr (Slot == kSlotRgbU16) {
        interleaveRgb16(out, r0, g0, b0, r1, g1, b1);
    } else {
        storeInt8<Slot>(out, planeSize, r0, g0, b0);
        storeInt8<Slot>(out + slotHalfRunBytes(Slot), planeSize, r1, g1, b1);
    }
}

}  // namespace vantorix::finishing
