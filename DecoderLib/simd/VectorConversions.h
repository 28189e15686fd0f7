// Conversions between integer and float lanes, and integer widening.
#pragma once

#include "simd/VectorHalves.h"

namespace vantorix::simd {

// toFloat(a): r[i] = (f32) a[i] for signed 32-bit lanes; exact for |a| ≤ 2^24,
// otherwise rounded to nearest-even.
VANTORIX_INLINE Float4 toFloat(Int128 a) { return {_mm_cvtepi32_ps(a.raw)}; }
VANTORIX_INLINE Float8 toFloat(Int256 a) { return {_mm256_cvtepi32_ps(a.raw)}; }

// toIntRound(a): r[i] = a[i] to a signed 32-bit integer in the current
// rounding mode, round-to-nearest-even since no kernel sets another (2.5
// gives 2, 3.5 gives 4). NaN, ±∞ and values outside the i32 range give
// −2147483648.
VANTORIX_INLINE Int256 toIntRound(Float8 a) { return {_mm256_cvtps_epi32(a.raw)}; }

// toIntTrunc(a): r[i] = a[i] rounded towards zero to a signed 32-bit integer
// (−1.7 gives −1); NaN, ±∞ and values outside the range give −2147483648.
VANTORIX_INLINE Int128 toIntTrunc(Float4 a) { return {_mm_cvttps_epi32(a.raw)}; }
VANTORIX_INLINE Int256 toIntTrunc(Float8 a) { return {_mm256_cvttps_epi32(a.raw)}; }

// truncateToInt32(x): the scalar form of toIntTrunc, the processor's
// conversion (cvttss2si): toward zero, and −2147483648 for NaN, ±∞ and values
// outside the 32-bit range, where a C++ cast would be undefined.
VANTORIX_INLINE int32_t truncateToInt32(float x) { return _mm_cvttss_si32(_mm_set_ss(x)); }

// widen8To16(a): 16-bit lane i = byte lane i of a (i = 0…7), sign-extended.
VANTORIX_INLINE Int128 widen8To16(Int128 a) { return {_mm_cvtepi8_epi16(a.raw)}; }

// widen16To32<V>(a), sign extension of the signed 16-bit lanes of a:
// V = Int128: 32-bit lane i = 16-bit lane i of a, i = 0…3 (lanes 4–7 unused);
// V = Int256: 32-bit lane i = 16-bit lane i of a, i = 0…7 (lanes 0–3 widen into
// the low half, lanes 4–7 into the high half).
template <class V>
VANTORIX_INLINE V widen16To32(Int128 a) {
    const Int128 group0{_mm_cvtepi16_epi32(a.raw)};
    if constexpr (std::is_same_v<V, Int128>) {
        return group0;
    } else if constexpr (std::is_same_v<V, Int256>) {
        return detail::join(group0, Int128{_mm_cvtepi16_epi32(_mm_unpackhi_epi64(a.raw, a.raw))});
    } else {
        static_assert(detail::kNotAVector<V>, "widen16To32<V>: V is Int128 or Int256");
    }
}

// widenU16To32(a): 32-bit lane i = unsigned 16-bit lane i of a, i = 0…7,
// zero-extended (lanes 0–3 into the low half, 4–7 into the high half).
VANTORIX_INLINE Int256 widenU16To32(Int128 a) {
    return detail::join(Int128{_mm_cvtepu16_epi32(a.raw)}, Int128{_mm_unpackhi_epi16(a.raw, _mm_setzero_si128())});
}

}  // namespace vantorix::simd
