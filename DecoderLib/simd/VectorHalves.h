// The 128-bit halves of the 256-bit types: split, join, store to two places.
// Also the pattern behind every 256-bit integer operation built "on halves":
// the 128-bit operation runs once on the operands' low halves and once on
// their high halves, and the two results are joined again, so nothing
// crosses from one half to the other.
#pragma once

#include "simd/VectorTypes.h"

namespace vantorix::simd {

namespace detail {

VANTORIX_INLINE Int128 low(Int256 v) { return {_mm256_castsi256_si128(v.raw)}; }
VANTORIX_INLINE Int128 high(Int256 v) { return {_mm256_extractf128_si256(v.raw, 1)}; }
VANTORIX_INLINE Int256 join(Int128 low, Int128 high) {
    return {_mm256_insertf128_si256(_mm256_castsi128_si256(low.raw), high.raw, 1)};
}

}  // namespace detail

// The 256-bit form of a 128-bit integer operation `op`, applied half by half
// (for use inside this namespace only).
#define VANTORIX_SIMD_HALVES1(op, a) detail::join(op(detail::low(a)), op(detail::high(a)))
#define VANTORIX_SIMD_HALVES2(op, a, b) \
    detail::join(op(detail::low(a), detail::low(b)), op(detail::high(a), detail::high(b)))
#define VANTORIX_SIMD_HALVES3(op, a, b, c) \
    detail::join(op(detail::low(a), detail::low(b), detail::low(c)), op(detail::high(a), detail::high(b), detail::high(c)))

// lowHalf(v): lanes 0–3.
VANTORIX_INLINE Float4 lowHalf(Float8 v) { return {_mm256_castps256_ps128(v.raw)}; }

// extractHalf(v, index): half 0 (lanes 0–3 of 32 bits) or half 1 (lanes 4–7).
// Callers pass 0 or 1; any other index gives the high half.
VANTORIX_INLINE Int128 extractHalf(Int256 v, int index) { return index == 0 ? detail::low(v) : detail::high(v); }

// combineHalves(high, low): lanes 0–3 from low, lanes 4–7 from high. Note the
// order: the first argument becomes the high half.
VANTORIX_INLINE Float8 combineHalves(Float4 high, Float4 low) {
    return {_mm256_insertf128_ps(_mm256_castps128_ps256(low.raw), high.raw, 1)};
}
VANTORIX_INLINE Int256 combineHalves(Int128 high, Int128 low) { return detail::join(low, high); }

// lowHalf(v), highHalf(v) of an Int256: its 128-bit halves (32-bit lanes 0–3
// and 4–7).
VANTORIX_INLINE Int128 lowHalf(Int256 v) { return detail::low(v); }
VANTORIX_INLINE Int128 highHalf(Int256 v) { return detail::high(v); }

// storeHalves(highAddress, lowAddress, v): the low half (16 bytes) to the
// second address, the high half to the first.
VANTORIX_INLINE void storeHalves(void* highAddress, void* lowAddress, Float8 v) {
    _mm_storeu_ps(static_cast<float*>(lowAddress), _mm256_castps256_ps128(v.raw));
    _mm_storeu_ps(static_cast<float*>(highAddress), _mm256_extractf128_ps(v.raw, 1));
}
VANTORIX_INLINE void storeHalves(void* highAddress, void* lowAddress, Int256 v) {
    _mm_storeu_si128(static_cast<__m128i*>(lowAddress), detail::low(v).raw);
    _mm_storeu_si128(static_cast<__m128i*>(highAddress), detail::high(v).raw);
}

}  // namespace vantorix::simd
