// The output steps of the inverse transforms: transform value to stored
// sample. One definition each, shared by every transform and decode kernel;
// the scalar and the 8-lane forms give the same sample for every float.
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

#include <cmath>
#include <cstdint>

#include "decoder/TransformLanes.h"

namespace vantorix::decoder {

namespace rounding_detail {

VANTORIX_INLINE int32_t truncate(float x) { return simd::truncateToInt32(x); }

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
    const float magnitude = std::fabs(x) + 0.5f;  // the sign bit cleared, NaN kept
    int32_t i = truncate(magnitude);
    if (std::signbit(x)) i = int32_t(0u - uint32_t(i));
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
VANTORIX_INLINE simd::Int128 roundLuma(Float4 lo, Float4 hi) {
    using namespace simd;
    const Int128 packed = packSat32To16(toIntTrunc(lo + 2048.5f), toIntTrunc(hi + 2048.5f));
    return min16(max16(packed, zero()), broadcast16<Int128>(4095));
}

// Eight samples at once: lanes 0-3 from lo, 4-7 from hi, as i16.
VANTORIX_INLINE simd::Int128 roundChroma(Float4 lo, Float4 hi) {
    using namespace simd;
    const Float4 signBit = broadcast<Float4>(-0.0f);
    // m = trunc(|x| + 0.5), then negated in lanes whose x has its sign bit set.
    const Int128 mLo = toIntTrunc(bitAndNot(signBit, lo) + 0.5f);
    const Int128 mHi = toIntTrunc(bitAndNot(signBit, hi) + 0.5f);
    const Int128 negLo = shiftRightArith32<31>(bitCast<Int128>(lo));
    const Int128 negHi = shiftRightArith32<31>(bitCast<Int128>(hi));
    const Int128 sLo = sub32(mLo ^ negLo, negLo);
    const Int128 sHi = sub32(mHi ^ negHi, negHi);
    const Int128 packed = packSat32To16(sLo, sHi);
    return min16(max16(packed, broadcast16<Int128>(-2048)), broadcast16<Int128>(2047));
}

}  // namespace vantorix::decoder
