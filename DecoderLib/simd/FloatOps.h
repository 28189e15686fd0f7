// Float arithmetic, bit operations and lane moves. Arithmetic is IEEE single
// precision with rounding to nearest, ties to even, one rounding per operation:
// the layer never fuses a multiply and an add.
#pragma once

#include "simd/VectorTypes.h"

namespace vantorix::simd {

// ---------------------------------------------------------------------------
// Arithmetic

// add(a, b): r[i] = a[i] + b[i].
VANTORIX_INLINE Float4 add(Float4 a, Float4 b) { return {_mm_add_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float8 add(Float8 a, Float8 b) { return {_mm256_add_ps(a.raw, b.raw)}; }

// sub(a, b): r[i] = a[i] − b[i].
VANTORIX_INLINE Float4 sub(Float4 a, Float4 b) { return {_mm_sub_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float8 sub(Float8 a, Float8 b) { return {_mm256_sub_ps(a.raw, b.raw)}; }

// mul(a, b): r[i] = a[i] × b[i].
VANTORIX_INLINE Float4 mul(Float4 a, Float4 b) { return {_mm_mul_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float8 mul(Float8 a, Float8 b) { return {_mm256_mul_ps(a.raw, b.raw)}; }

// div(a, b): r[i] = a[i] / b[i], correctly rounded.
VANTORIX_INLINE Float4 div(Float4 a, Float4 b) { return {_mm_div_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float8 div(Float8 a, Float8 b) { return {_mm256_div_ps(a.raw, b.raw)}; }

// min(a, b): r[i] = a[i] < b[i] ? a[i] : b[i]. Not symmetric: when either lane
// is NaN, or both are zeros of any sign, the result is b[i].
VANTORIX_INLINE Float8 min(Float8 a, Float8 b) { return {_mm256_min_ps(a.raw, b.raw)}; }

// max(a, b): r[i] = a[i] > b[i] ? a[i] : b[i]; b[i] on NaN or two zeros, as min.
VANTORIX_INLINE Float8 max(Float8 a, Float8 b) { return {_mm256_max_ps(a.raw, b.raw)}; }

// The two clamps, named after where a NaN lane goes (and what a lower bound
// above the upper bound gives):
// clampNanToHigh(x, lo, hi) = max(min(x, hi), lo): NaN gives hi; lo > hi gives lo.
// clampNanToLow(x, lo, hi)  = min(max(x, lo), hi): NaN gives lo; lo > hi gives hi.
VANTORIX_INLINE Float8 clampNanToHigh(Float8 x, Float8 lo, Float8 hi) { return max(min(x, hi), lo); }
VANTORIX_INLINE Float8 clampNanToLow(Float8 x, Float8 lo, Float8 hi) { return min(max(x, lo), hi); }

// roundDown(a): r[i] = floor(a[i]), rounding towards −∞ (−0.5 gives −1.0,
// −0.0 stays −0.0, NaN stays NaN).
VANTORIX_INLINE Float8 roundDown(Float8 a) { return {_mm256_floor_ps(a.raw)}; }

// reciprocalApprox(a): r[i] ≈ 1 / a[i] within a relative 1.5 × 2^−12. The bits
// vary between processor models, so no bit-exact result may use it.
VANTORIX_INLINE Float8 reciprocalApprox(Float8 a) { return {_mm256_rcp_ps(a.raw)}; }

// ---------------------------------------------------------------------------
// Comparisons
//
// Each result lane is all ones (bit pattern 0xffffffff, a NaN with the sign
// bit set) where the relation holds and all zeros (+0.0) where it does not,
// so it serves blendLanes and the bit operations as a mask. The compares are
// ordered and quiet: false whenever either lane is NaN; −0 equals +0;
// infinities compare as the extreme values.

// cmpLt(a, b): a[i] < b[i].
VANTORIX_INLINE Float8 cmpLt(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.raw, b.raw, _CMP_LT_OQ)}; }

// cmpGt(a, b): a[i] > b[i] (the same lanes as cmpLt(b, a)).
VANTORIX_INLINE Float8 cmpGt(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.raw, b.raw, _CMP_GT_OQ)}; }

// cmpEq(a, b): a[i] == b[i].
VANTORIX_INLINE Float8 cmpEq(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.raw, b.raw, _CMP_EQ_OQ)}; }

// allLanes(mask): true when the sign bit of every lane is set (every lane of
// a compare result holds); a scalar test, for branching around work that no
// lane needs.
VANTORIX_INLINE bool allLanes(Float8 mask) { return _mm256_movemask_ps(mask.raw) == 0xff; }

// ---------------------------------------------------------------------------
// Bit operations on the float bit patterns

// bitAnd(a, b), bitOr(a, b), bitXor(a, b): r = a & b, a | b, a ^ b, all bits.
VANTORIX_INLINE Float4 bitAnd(Float4 a, Float4 b) { return {_mm_and_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float8 bitAnd(Float8 a, Float8 b) { return {_mm256_and_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float4 bitOr(Float4 a, Float4 b) { return {_mm_or_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float8 bitOr(Float8 a, Float8 b) { return {_mm256_or_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float4 bitXor(Float4 a, Float4 b) { return {_mm_xor_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float8 bitXor(Float8 a, Float8 b) { return {_mm256_xor_ps(a.raw, b.raw)}; }

// bitAndNot(a, b): r = ~a & b, all bits. Note the order: the first operand is
// the one inverted.
VANTORIX_INLINE Float4 bitAndNot(Float4 a, Float4 b) { return {_mm_andnot_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float8 bitAndNot(Float8 a, Float8 b) { return {_mm256_andnot_ps(a.raw, b.raw)}; }

// ---------------------------------------------------------------------------
// Lane moves

// unpackLo(a, b): {a0, b0, a1, b1}; in Float8 the same inside each half:
// {a0, b0, a1, b1, a4, b4, a5, b5}.
VANTORIX_INLINE Float4 unpackLo(Float4 a, Float4 b) { return {_mm_unpacklo_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float8 unpackLo(Float8 a, Float8 b) { return {_mm256_unpacklo_ps(a.raw, b.raw)}; }

// unpackHi(a, b): {a2, b2, a3, b3}; in Float8 {a2, b2, a3, b3, a6, b6, a7, b7}.
VANTORIX_INLINE Float4 unpackHi(Float4 a, Float4 b) { return {_mm_unpackhi_ps(a.raw, b.raw)}; }
VANTORIX_INLINE Float8 unpackHi(Float8 a, Float8 b) { return {_mm256_unpackhi_ps(a.raw, b.raw)}; }

// moveHighToLow(a, b): {b2, b3, a2, a3}.
VANTORIX_INLINE Float4 moveHighToLow(Float4 a, Float4 b) { return {_mm_movehl_ps(a.raw, b.raw)}; }

// moveLowToHigh(a, b): {a0, a1, b0, b1}.
VANTORIX_INLINE Float4 moveLowToHigh(Float4 a, Float4 b) { return {_mm_movelh_ps(a.raw, b.raw)}; }

// shuffleInHalves<I0, I1, I2, I3>(a, b): in each half, {a[I0], a[I1], b[I2],
// b[I3]} with the indices counted inside that half (0–3): the low half picks
// from lanes 0–3 of a and b, the high half from lanes 4–7 (index k there
// selects lane 4 + k). One vshufps.
template <int I0, int I1, int I2, int I3>
VANTORIX_INLINE Float8 shuffleInHalves(Float8 a, Float8 b) {
    static_assert(I0 >= 0 && I0 < 4 && I1 >= 0 && I1 < 4 && I2 >= 0 && I2 < 4 && I3 >= 0 && I3 < 4,
                  "shuffleInHalves: indices 0..3");
    return {_mm256_shuffle_ps(a.raw, b.raw, (I3 << 6) | (I2 << 4) | (I1 << 2) | I0)};
}

// permuteInHalves(a, index): lane i = lane (index[i] & 3) of the half of a
// that holds lane i (the low half picks among lanes 0–3, the high half among
// 4–7); only the two low bits of each index lane count, so a mask lane of all
// ones selects lane 3 and a zero lane lane 0. Bits are copied unchanged. One
// vpermilps: a lane-wise table lookup among four values.
VANTORIX_INLINE Float8 permuteInHalves(Float8 a, Int256 index) {
    return {_mm256_permutevar_ps(a.raw, index.raw)};
}

namespace detail {

// vblendvps / vblendvpd: lane i = sign bit of mask[i] set ? b[i] : a[i]. GCC 12
// without AVX2 turns the intrinsics into a lane-by-lane compare and branch
// sequence (about 50 instructions) whenever the mask is not a constant, so
// for GCC the instruction is written out.
VANTORIX_INLINE __m256 blendBySign(__m256 a, __m256 b, __m256 mask) {
#if defined(__GNUC__) && !defined(__clang__) && !defined(__AVX2__)
    __m256 r;
    __asm__("vblendvps {%3, %2, %1, %0|%0, %1, %2, %3}" : "=x"(r) : "x"(a), "x"(b), "x"(mask));
    return r;
#else
    return _mm256_blendv_ps(a, b, mask);
#endif
}

VANTORIX_INLINE __m256d blendBySign(__m256d a, __m256d b, __m256d mask) {
#if defined(__GNUC__) && !defined(__clang__) && !defined(__AVX2__)
    __m256d r;
    __asm__("vblendvpd {%3, %2, %1, %0|%0, %1, %2, %3}" : "=x"(r) : "x"(a), "x"(b), "x"(mask));
    return r;
#else
    return _mm256_blendv_pd(a, b, mask);
#endif
}

}  // namespace detail

// blendLanes(a, b, mask): r[i] = bit 31 of mask[i] set ? b[i] : a[i]. Only
// the sign bit of each mask lane counts (−0.0 selects b).
VANTORIX_INLINE Float8 blendLanes(Float8 a, Float8 b, Float8 mask) {
    return {detail::blendBySign(a.raw, b.raw, mask.raw)};
}

}  // namespace vantorix::simd
