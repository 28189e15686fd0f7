// Integer lane moves that stay inside 128 bits: packs, unpacks, byte shuffles
// and byte blends. The Int256 forms act on each half on its own (VectorHalves.h)
// and never move data across the halves; to reorder across them, see
// Permutes.h.
#pragma once

#include "simd/VectorHalves.h"

namespace vantorix::simd {

// ---------------------------------------------------------------------------
// Packs: 32-bit lanes to 16 bits

// packSat32To16(a, b): each 32-bit lane saturated to −32768 … 32767, result
// {a0, a1, a2, a3, b0, b1, b2, b3}; in Int256
// {a0 … a3, b0 … b3, a4 … a7, b4 … b7}.
VANTORIX_INLINE Int128 packSat32To16(Int128 a, Int128 b) { return {_mm_packs_epi32(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 packSat32To16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(packSat32To16, a, b); }

// packUSat32To16(a, b): the same lane order, each signed 32-bit lane saturated
// to 0 … 65535 (negative lanes give 0).
VANTORIX_INLINE Int128 packUSat32To16(Int128 a, Int128 b) { return {_mm_packus_epi32(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 packUSat32To16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(packUSat32To16, a, b); }

// ---------------------------------------------------------------------------
// Pack: 16-bit lanes to 8 bits

// packUSat16To8(a, b): each signed 16-bit lane saturated to 0 … 255 (negative
// lanes give 0), result bytes {a0, …, a7, b0, …, b7}.
VANTORIX_INLINE Int128 packUSat16To8(Int128 a, Int128 b) { return {_mm_packus_epi16(a.raw, b.raw)}; }

// ---------------------------------------------------------------------------
// Unpacks (interleaving); in Int256 inside each half

// unpackLo16(a, b): 16-bit lanes {a0, b0, a1, b1, a2, b2, a3, b3}; in Int256
// the high half is the same from lanes 8–11.
VANTORIX_INLINE Int128 unpackLo16(Int128 a, Int128 b) { return {_mm_unpacklo_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 unpackLo16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(unpackLo16, a, b); }

// unpackHi16(a, b): 16-bit lanes {a4, b4, a5, b5, a6, b6, a7, b7}; in Int256
// the high half is the same from lanes 12–15.
VANTORIX_INLINE Int128 unpackHi16(Int128 a, Int128 b) { return {_mm_unpackhi_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 unpackHi16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(unpackHi16, a, b); }

// unpackLo32(a, b): 32-bit lanes {a0, b0, a1, b1}; in Int256 then {a4, b4, a5, b5}.
VANTORIX_INLINE Int128 unpackLo32(Int128 a, Int128 b) { return {_mm_unpacklo_epi32(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 unpackLo32(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(unpackLo32, a, b); }

// unpackHi32(a, b): 32-bit lanes {a2, b2, a3, b3}; in Int256 then {a6, b6, a7, b7}.
VANTORIX_INLINE Int128 unpackHi32(Int128 a, Int128 b) { return {_mm_unpackhi_epi32(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 unpackHi32(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(unpackHi32, a, b); }

// unpackHi8(a, b): bytes {a8, b8, a9, b9, …, a15, b15}.
VANTORIX_INLINE Int128 unpackHi8(Int128 a, Int128 b) { return {_mm_unpackhi_epi8(a.raw, b.raw)}; }

// unpackLo8(a, b): bytes {a0, b0, a1, b1, …, a7, b7}.
VANTORIX_INLINE Int128 unpackLo8(Int128 a, Int128 b) { return {_mm_unpacklo_epi8(a.raw, b.raw)}; }

// unpackLo64(a, b): 64-bit lanes {a0, b0}.
VANTORIX_INLINE Int128 unpackLo64(Int128 a, Int128 b) { return {_mm_unpacklo_epi64(a.raw, b.raw)}; }

// unpackHi64(a, b): 64-bit lanes {a1, b1}.
VANTORIX_INLINE Int128 unpackHi64(Int128 a, Int128 b) { return {_mm_unpackhi_epi64(a.raw, b.raw)}; }

// ---------------------------------------------------------------------------
// Lane insertion

// insertLane32<K>(v, x): v with 32-bit lane K (0–3) replaced by x, the other
// lanes unchanged. One vpinsrd, which takes x straight from memory when x is a
// scalar load (into zero(), a vmovd load).
template <int K>
VANTORIX_INLINE Int128 insertLane32(Int128 v, int32_t x) {
    static_assert(K >= 0 && K < 4, "insertLane32: lanes 0..3");
    return {_mm_insert_epi32(v.raw, x, K)};
}

// blend16<Mask>(a, b): 16-bit lane i = bit i of Mask set ? b[i] : a[i].
template <int Mask>
VANTORIX_INLINE Int128 blend16(Int128 a, Int128 b) {
    static_assert(Mask >= 0 && Mask < 256, "blend16: an 8-bit mask");
    return {_mm_blend_epi16(a.raw, b.raw, Mask)};
}

// ---------------------------------------------------------------------------
// Byte shuffles and blends

// shuffleBytes(a, index): byte i = index[i] & 0x80 ? 0 : a[index[i] & 15]
// (0x80 gives 0, 0x1f gives byte 15). In Int256 each
// half takes its bytes from the same half of a only.
VANTORIX_INLINE Int128 shuffleBytes(Int128 a, Int128 index) { return {_mm_shuffle_epi8(a.raw, index.raw)}; }
VANTORIX_INLINE Int256 shuffleBytes(Int256 a, Int256 index) { return VANTORIX_SIMD_HALVES2(shuffleBytes, a, index); }

// blendBytes(a, b, mask): byte i = bit 7 of mask byte i set ? b[i] : a[i].
VANTORIX_INLINE Int128 blendBytes(Int128 a, Int128 b, Int128 mask) { return {_mm_blendv_epi8(a.raw, b.raw, mask.raw)}; }
VANTORIX_INLINE Int256 blendBytes(Int256 a, Int256 b, Int256 mask) {
    return VANTORIX_SIMD_HALVES3(blendBytes, a, b, mask);
}

}  // namespace vantorix::simd
