// Permutes that move lanes across the two 128-bit halves of a 256-bit vector.
// They are built from AVX float-domain moves (vperm2f128, vpermilps,
// vpermilpd, vblendvps/pd), which copy bits unchanged whatever the lanes hold,
// so the same code serves integer and float vectors. Selectors and indices are
// run-time values and every value is valid; a constant selector folds to a few
// instructions, a run-time one costs a few dozen (branches or scalar set-up).
#pragma once

#include <cstdint>

#include "simd/FloatOps.h"
#include "simd/VectorHalves.h"

namespace vantorix::simd {

namespace detail {

// One result half of permuteHalves from the four bits of its selector field:
// bit 3 set: zeros; else half (bit 0) of (bit 1 ? b : a).
VANTORIX_INLINE __m128 selectedHalf(__m256 a, __m256 b, unsigned field) {
    if (field & 8u) return _mm_setzero_ps();
    const __m256 source = (field & 2u) ? b : a;
    return (field & 1u) ? _mm256_extractf128_ps(source, 1) : _mm256_castps256_ps128(source);
}

}  // namespace detail

// permuteHalves(a, b, selector): each result half is a half of a or b, or zeros.
// Low half: zeros if selector bit 3 is set, else half (bit 0) of (bit 1 ? b : a),
// half 0 being the low half. High half: the same from bits 7, 4 and 5. Bits 2
// and 6 are ignored. 0x20 gives {low of a, low of b}, 0x31 {high of a, high of
// b}, 0x08 {zeros, low of a} (low half first), 0x88 all zeros. With a constant
// selector this is the processor's permute of 128-bit halves.
VANTORIX_INLINE Float8 permuteHalves(Float8 a, Float8 b, int selector) {
    const unsigned s = unsigned(selector);
    const __m128 low = detail::selectedHalf(a.raw, b.raw, s & 15u);
    const __m128 high = detail::selectedHalf(a.raw, b.raw, (s >> 4) & 15u);
    return {_mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1)};
}
VANTORIX_INLINE Int256 permuteHalves(Int256 a, Int256 b, int selector) {
    return bitCast<Int256>(permuteHalves(bitCast<Float8>(a), bitCast<Float8>(b), selector));
}

// permuteHalves<Selector>(a, b): the same with the selector fixed at compile
// time, always one vperm2f128 (the run-time form may take a few more).
template <int Selector>
VANTORIX_INLINE Float8 permuteHalves(Float8 a, Float8 b) {
    static_assert(Selector >= 0 && Selector < 256, "permuteHalves: an 8-bit selector");
    return {_mm256_permute2f128_ps(a.raw, b.raw, Selector)};
}

// permute64(a, selector): 64-bit lane i (i = 0…3) takes lane
// (selector >> 2i) & 3 of a; any 8-bit selector works, repeats included.
// 0x1b reverses the four lanes, 0x4e swaps the halves, 0xd8 undoes the lane
// order of a pack on halves.
VANTORIX_INLINE Int256 permute64(Int256 a, int selector) {
    const uint64_t s = uint64_t(unsigned(selector));
    const __m256d v = _mm256_castsi256_pd(a.raw);
    const __m256d swapped = _mm256_permute2f128_pd(v, v, 0x01);
    // Result lane i takes lane (source & 1) of a half, source = bits 2i, 2i + 1
    // of the selector; vpermilpd reads that bit at bit 1 of its control. It is
    // the other half's lane where the source half (source >> 1) differs from
    // i >> 1: the sign bits of `cross`. Plain expressions, so that a constant
    // selector folds into constant vectors.
    const __m256i control = _mm256_setr_epi64x(int64_t((s << 1) & 2), int64_t((s >> 1) & 2), int64_t((s >> 3) & 2),
                                               int64_t((s >> 5) & 2));
    const __m256i cross = _mm256_setr_epi64x(-int64_t((s >> 1) & 1), -int64_t((s >> 3) & 1),
                                             int64_t((s >> 5) & 1) - 1, int64_t((s >> 7) & 1) - 1);
    const __m256d fromOwn = _mm256_permutevar_pd(v, control);
    const __m256d fromOther = _mm256_permutevar_pd(swapped, control);
    return {_mm256_castpd_si256(detail::blendBySign(fromOwn, fromOther, _mm256_castsi256_pd(cross)))};
}

// permute32(a, index): 32-bit lane i = lane (index[i] & 7) of a, across the
// halves; the other bits of index[i] are ignored (9 selects lane 1, −1 lane 7).
VANTORIX_INLINE Float8 permute32(Float8 a, Int256 index) {
    const __m256 swapped = _mm256_permute2f128_ps(a.raw, a.raw, 0x01);
    // vpermilps picks lane (index & 3) inside a half; bit 2 of the index names
    // the source half. Lane i must take the other half where that bit differs
    // from i >> 2: move bit 2 to the sign bit and flip it in the high half.
    const Int128 lowSelect{_mm_slli_epi32(detail::low(index).raw, 29)};
    const Int128 highSelect{_mm_xor_si128(_mm_slli_epi32(detail::high(index).raw, 29), _mm_set1_epi32(INT32_MIN))};
    const __m256 cross = _mm256_castsi256_ps(detail::join(lowSelect, highSelect).raw);
    const __m256 fromOwn = _mm256_permutevar_ps(a.raw, index.raw);
    const __m256 fromOther = _mm256_permutevar_ps(swapped, index.raw);
    return {detail::blendBySign(fromOwn, fromOther, cross)};
}
VANTORIX_INLINE Int256 permute32(Int256 a, Int256 index) {
    return bitCast<Int256>(permute32(bitCast<Float8>(a), index));
}

}  // namespace vantorix::simd
