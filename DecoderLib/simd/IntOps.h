// Integer lane arithmetic, bit operations and compares. The Int128 forms are
// single SSE instructions (up to SSE4.1); the Int256 forms apply them to the
// two halves (VectorHalves.h). Lanes are signed unless an operation says
// otherwise; "wrapping" means modulo 2^width.
#pragma once

#include <cstdint>

#include "simd/VectorHalves.h"

namespace vantorix::simd {

// ---------------------------------------------------------------------------
// Add and subtract

// add16(a, b): 16-bit lanes, r[i] = a[i] + b[i], wrapping (32767 + 1 gives −32768).
VANTORIX_INLINE Int128 add16(Int128 a, Int128 b) { return {_mm_add_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 add16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(add16, a, b); }

// add32(a, b): 32-bit lanes, r[i] = a[i] + b[i], wrapping.
VANTORIX_INLINE Int128 add32(Int128 a, Int128 b) { return {_mm_add_epi32(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 add32(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(add32, a, b); }

// sub8(a, b): 8-bit lanes, r[i] = a[i] − b[i], wrapping.
VANTORIX_INLINE Int128 sub8(Int128 a, Int128 b) { return {_mm_sub_epi8(a.raw, b.raw)}; }

// sub16(a, b): 16-bit lanes, r[i] = a[i] − b[i], wrapping.
VANTORIX_INLINE Int128 sub16(Int128 a, Int128 b) { return {_mm_sub_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 sub16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(sub16, a, b); }

// sub32(a, b): 32-bit lanes, r[i] = a[i] − b[i], wrapping.
VANTORIX_INLINE Int128 sub32(Int128 a, Int128 b) { return {_mm_sub_epi32(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 sub32(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(sub32, a, b); }

// addSat16(a, b): 16-bit lanes, r[i] = a[i] + b[i] saturated to −32768 … 32767.
VANTORIX_INLINE Int128 addSat16(Int128 a, Int128 b) { return {_mm_adds_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 addSat16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(addSat16, a, b); }

// subSat16(a, b): 16-bit lanes, r[i] = a[i] − b[i] saturated to −32768 … 32767.
VANTORIX_INLINE Int128 subSat16(Int128 a, Int128 b) { return {_mm_subs_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 subSat16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(subSat16, a, b); }

// ---------------------------------------------------------------------------
// Min, max, abs, sign

// min16(a, b), max16(a, b): 16-bit lanes, signed minimum and maximum.
VANTORIX_INLINE Int128 min16(Int128 a, Int128 b) { return {_mm_min_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 min16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(min16, a, b); }
VANTORIX_INLINE Int128 max16(Int128 a, Int128 b) { return {_mm_max_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 max16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(max16, a, b); }

// min32(a, b), max32(a, b): 32-bit lanes, signed minimum and maximum.
VANTORIX_INLINE Int128 min32(Int128 a, Int128 b) { return {_mm_min_epi32(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 min32(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(min32, a, b); }
VANTORIX_INLINE Int128 max32(Int128 a, Int128 b) { return {_mm_max_epi32(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 max32(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(max32, a, b); }

// abs16(a): 16-bit lanes, r[i] = |a[i]|, except that −32768 stays −32768.
VANTORIX_INLINE Int128 abs16(Int128 a) { return {_mm_abs_epi16(a.raw)}; }
VANTORIX_INLINE Int256 abs16(Int256 a) { return VANTORIX_SIMD_HALVES1(abs16, a); }

// sign8(a, b): 8-bit lanes, r[i] = b[i] < 0 ? −a[i] : b[i] == 0 ? 0 : a[i];
// the negation wraps (−(−128) gives −128).
VANTORIX_INLINE Int128 sign8(Int128 a, Int128 b) { return {_mm_sign_epi8(a.raw, b.raw)}; }

// sign32(a, b): the same on 32-bit lanes (−(−2^31) gives −2^31).
VANTORIX_INLINE Int128 sign32(Int128 a, Int128 b) { return {_mm_sign_epi32(a.raw, b.raw)}; }

// minU8(a, b), minU16(a, b): unsigned minimum of 8- and 16-bit lanes (0xff
// is the largest byte, 0xffff the largest 16-bit value).
VANTORIX_INLINE Int128 minU8(Int128 a, Int128 b) { return {_mm_min_epu8(a.raw, b.raw)}; }
VANTORIX_INLINE Int128 minU16(Int128 a, Int128 b) { return {_mm_min_epu16(a.raw, b.raw)}; }

// averageU16(a, b): unsigned 16-bit lanes, r[i] = (a[i] + b[i] + 1) >> 1 with
// the sum taken in 17 bits (0xffff and 0xffff give 0xffff): the mean rounded up.
VANTORIX_INLINE Int128 averageU16(Int128 a, Int128 b) { return {_mm_avg_epu16(a.raw, b.raw)}; }

// ---------------------------------------------------------------------------
// Multiply

// mulLow16(a, b): 16-bit lanes, r[i] = low 16 bits of a[i] × b[i] (the same
// for signed and unsigned lanes; 256 × 256 gives 0, −1 × −1 gives 1). Each
// lane is independent of the others, so the Int256 form computes each half's
// eight lanes with one 128-bit multiply.
VANTORIX_INLINE Int128 mulLow16(Int128 a, Int128 b) { return {_mm_mullo_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 mulLow16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(mulLow16, a, b); }

// mulLow32(a, b): 32-bit lanes, r[i] = low 32 bits of a[i] × b[i].
VANTORIX_INLINE Int128 mulLow32(Int128 a, Int128 b) { return {_mm_mullo_epi32(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 mulLow32(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(mulLow32, a, b); }

// mulHigh16(a, b): 16-bit lanes, r[i] = bits 16–31 of the signed 32-bit
// product a[i] × b[i], i.e. (a[i] × b[i]) >> 16 (−32768 × −32768 gives 16384,
// −1 × 1 gives −1). The four groups of four lanes are computed alike.
VANTORIX_INLINE Int128 mulHigh16(Int128 a, Int128 b) { return {_mm_mulhi_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 mulHigh16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(mulHigh16, a, b); }

// mulHighRound16(a, b): 16-bit lanes, r[i] = low 16 bits of
// ((a[i] × b[i] >> 14) + 1) >> 1 of the signed 32-bit product: the high half
// rounded (16384 × 16384 gives 8192; −32768 × −32768 gives −32768).
VANTORIX_INLINE Int128 mulHighRound16(Int128 a, Int128 b) { return {_mm_mulhrs_epi16(a.raw, b.raw)}; }

// ---------------------------------------------------------------------------
// Shifts

// shiftLeft16<N>(a), shiftRight16<N>(a), shiftRightArith16<N>(a), N = 0…15:
// every 16-bit lane shifted by N, left or logically right with zeros coming
// in, or arithmetically right with copies of the sign bit (−1 >> N stays −1).
template <int N>
VANTORIX_INLINE Int128 shiftLeft16(Int128 a) {
    static_assert(N >= 0 && N < 16, "shiftLeft16: counts 0..15");
    return {_mm_slli_epi16(a.raw, N)};
}
template <int N>
VANTORIX_INLINE Int128 shiftRight16(Int128 a) {
    static_assert(N >= 0 && N < 16, "shiftRight16: counts 0..15");
    return {_mm_srli_epi16(a.raw, N)};
}
template <int N>
VANTORIX_INLINE Int128 shiftRightArith16(Int128 a) {
    static_assert(N >= 0 && N < 16, "shiftRightArith16: counts 0..15");
    return {_mm_srai_epi16(a.raw, N)};
}

// shiftLeft32<N>(a), shiftRight32<N>(a), shiftRightArith32<N>(a), N = 0…31:
// the same on 32-bit lanes.
template <int N>
VANTORIX_INLINE Int128 shiftLeft32(Int128 a) {
    static_assert(N >= 0 && N < 32, "shiftLeft32: counts 0..31");
    return {_mm_slli_epi32(a.raw, N)};
}
template <int N>
VANTORIX_INLINE Int128 shiftRight32(Int128 a) {
    static_assert(N >= 0 && N < 32, "shiftRight32: counts 0..31");
    return {_mm_srli_epi32(a.raw, N)};
}
template <int N>
VANTORIX_INLINE Int128 shiftRightArith32(Int128 a) {
    static_assert(N >= 0 && N < 32, "shiftRightArith32: counts 0..31");
    return {_mm_srai_epi32(a.raw, N)};
}

// shiftRightArith32(a, count): 32-bit lanes, r[i] = a[i] >> count, sign-filling
// (arithmetic); one count for every lane. A count of 31 or more acts as 31:
// non-negative lanes give 0, negative lanes −1 (count 40 and 0xffffffff alike).
VANTORIX_INLINE Int128 shiftRightArith32(Int128 a, uint32_t count) {
    return {_mm_sra_epi32(a.raw, _mm_cvtsi32_si128(int(count > 31u ? 31u : count)))};
}
VANTORIX_INLINE Int256 shiftRightArith32(Int256 a, uint32_t count) {
    return detail::join(shiftRightArith32(detail::low(a), count), shiftRightArith32(detail::high(a), count));
}

// ---------------------------------------------------------------------------
// Bit operations

// bitAnd(a, b), bitOr(a, b), bitXor(a, b): r = a & b, a | b, a ^ b, all bits.
VANTORIX_INLINE Int128 bitAnd(Int128 a, Int128 b) { return {_mm_and_si128(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 bitAnd(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(bitAnd, a, b); }
VANTORIX_INLINE Int128 bitOr(Int128 a, Int128 b) { return {_mm_or_si128(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 bitOr(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(bitOr, a, b); }
VANTORIX_INLINE Int128 bitXor(Int128 a, Int128 b) { return {_mm_xor_si128(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 bitXor(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(bitXor, a, b); }

// allZero(a): true when no bit of a is set (one ptest).
VANTORIX_INLINE bool allZero(Int128 a) { return _mm_testz_si128(a.raw, a.raw) != 0; }

// ---------------------------------------------------------------------------
// Compare: a lane of all ones where true, else all zeros; signed lanes.

// cmpGt8(a, b): 8-bit lanes, a[i] > b[i].
VANTORIX_INLINE Int128 cmpGt8(Int128 a, Int128 b) { return {_mm_cmpgt_epi8(a.raw, b.raw)}; }

// cmpLt8(a, b): 8-bit lanes, a[i] < b[i]; equals cmpGt8(b, a).
VANTORIX_INLINE Int128 cmpLt8(Int128 a, Int128 b) { return {_mm_cmplt_epi8(a.raw, b.raw)}; }

// cmpGt16(a, b): 16-bit lanes, a[i] > b[i].
VANTORIX_INLINE Int128 cmpGt16(Int128 a, Int128 b) { return {_mm_cmpgt_epi16(a.raw, b.raw)}; }
VANTORIX_INLINE Int256 cmpGt16(Int256 a, Int256 b) { return VANTORIX_SIMD_HALVES2(cmpGt16, a, b); }

}  // namespace vantorix::simd
