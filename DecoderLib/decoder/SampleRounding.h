// The output steps of the inverse transforms: transform value to stored
// sample. One definition each, shared by every transform and decode kernel;
// the scalar and the 8-lane forms give the same sample for every float.
// Raw SSE4.1 intrinsics on the transforms' own lane type (TransformLanes.h).
//
//   roundLuma(x)         Y  = clamp(trunc(x + 2048.5f), 0, 4095)
//                        (halves round up: 0.5 -> 2049, -0.5 -> 2048)
//   roundChroma(x)       C  = clamp(sign(x) * trunc(|x| + 0.5f), -2048, 2047)
//                        (halves away from zero; the float addition turns
//                        |x| = 0.49999997 into 1.0, so it gives +-1)
//   roundChromaExact(x)  C  = clamp(round-half-away(x), -2048, 2047), exact:
//                        0.49999997 gives 0 (the 2x1 chroma forms)
//
// Truncation is the processor's: a value outside the 32-bit range becomes
// INT32_MIN, then 16-bit saturation and the clamp apply, as in the vector form.
// Samples of a transform never come near that range.
#pragma once

#include <smmintrin.h>

#include <cstdint>

#include "decoder/TransformLanes.h"

namespace vantorix::decoder {

namespace rounding_detail {

VANTORIX_INLINE int32_t truncate(float x) { return _mm_cvttss_si32(_mm_set_ss(x)); }

VANTORIX_INLINE int32_t saturate16(int32_t i) { return i < -32768 ? -32768 : (i > 32767 ? 32767 : i); }

VANTORIX_INLINE int32_t clampTo(int32_t i, int32_t low, int32_t high) {
    return i < low ? low : (i > high ? high : i);
}

}  // namespace rounding_detail

VANTORIX_INLINE uint16_t roundLuma(float x) {
    using namespace rounding_detail;
    return uint16_t(clampTo(saturate16(truncate(x + 2048.5f)), 0, 4095));
}

VANTORIX_INLINE int16_t roundChroma(float x) {
    using namespace rounding_detail;
    const float magnitude = _mm_cvtss_f32(_mm_andnot_ps(_mm_set_ss(-0.0f), _mm_set_ss(x))) + 0.5f;
    int32_t i = truncate(magnitude);
    if (_mm_movemask_ps(_mm_set_ss(x)) & 1) i = int32_t(0u - uint32_t(i));
    return int16_t(clampTo(saturate16(i), -2048, 2047));
}

// Nearest integer, halves away from zero, with no float addition (x minus its
// truncation is exact); then clamped to -2048 .. 2047.
VANTORIX_INLINE int16_t roundChromaExact(float x) {
    using namespace rounding_detail;
    if (!(x > -4096.0f && x < 4096.0f)) return x > 0.0f ? 2047 : -2048;  // beyond the clamp either way
    int32_t i = truncate(x);
    const float fraction = x - float(i);
    if (fraction >= 0.5f) ++i;
    if (fraction <= -0.5f) --i;
    return int16_t(clampTo(i, -2048, 2047));
}

// Eight samples at once: lanes 0-3 from lo, 4-7 from hi, as u16.
VANTORIX_INLINE __m128i roundLuma(ButterflyLanes4 lo, ButterflyLanes4 hi) {
    const __m128 bias = _mm_set1_ps(2048.5f);
    const __m128i packed = _mm_packs_epi32(_mm_cvttps_epi32(_mm_add_ps(lo.v, bias)),
                                           _mm_cvttps_epi32(_mm_add_ps(hi.v, bias)));
    return _mm_min_epi16(_mm_max_epi16(packed, _mm_setzero_si128()), _mm_set1_epi16(4095));
}

// Eight samples at once: lanes 0-3 from lo, 4-7 from hi, as i16.
VANTORIX_INLINE __m128i roundChroma(ButterflyLanes4 lo, ButterflyLanes4 hi) {
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    // m = trunc(|x| + 0.5), then negated in lanes whose x has its sign bit set.
    const __m128i mLo = _mm_cvttps_epi32(_mm_add_ps(_mm_andnot_ps(signBit, lo.v), half));
    const __m128i mHi = _mm_cvttps_epi32(_mm_add_ps(_mm_andnot_ps(signBit, hi.v), half));
    const __m128i negLo = _mm_srai_epi32(_mm_castps_si128(lo.v), 31);
    const __m128i negHi = _mm_srai_epi32(_mm_castps_si128(hi.v), 31);
    const __m128i sLo = _mm_sub_epi32(_mm_xor_si128(mLo, negLo), negLo);
    const __m128i sHi = _mm_sub_epi32(_mm_xor_si128(mHi, negHi), negHi);
    const __m128i packed = _mm_packs_epi32(sLo, sHi);
    return _mm_min_epi16(_mm_max_epi16(packed, _mm_set1_epi16(-2048)), _mm_set1_epi16(2047));
}

}  // namespace vantorix::decoder
