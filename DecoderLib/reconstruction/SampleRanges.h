// The two 16-bit sample types that float results are stored back into, Y
// unsigned and C1, C2 signed: each names its range and its saturating pack of
// 32-bit lanes. roundClamped is the float-to-sample step of the kernels that
// store such results (de-squeeze resampler, band functions).
#pragma once

#include <cstdint>

#include "common/Attributes.h"
#include "simd/VectorLayer.h"

namespace vantorix::reconstruction {

struct UnsignedSamples {
    using Sample = uint16_t;
    static constexpr float kMin = 0.0f;
    static constexpr float kMax = 65535.0f;
    // The 32-bit lanes of a, then of b (per 128-bit half), saturated to 0 … 65535.
    template <class V>
    static V pack(V a, V b) {
        return simd::packUSat32To16(a, b);
    }
};

struct SignedSamples {
    using Sample = int16_t;
    static constexpr float kMin = -32768.0f;
    static constexpr float kMax = 32767.0f;
    // The 32-bit lanes of a, then of b (per 128-bit half), saturated to −32768 … 32767.
    template <class V>
    static V pack(V a, V b) {
        return simd::packSat32To16(a, b);
    }
};

// v clamped to the sample range in float, then rounded to nearest, ties to
// even. Clamping first makes values beyond the 32-bit range (±∞ included)
// store the nearer end of the range, as smaller out-of-range values do,
// instead of the conversion's −2^31; NaN gives the minimum (the layer's max
// returns its second operand).
template <class Samples>
VANTORIX_INLINE simd::Int256 roundClamped(simd::Float8 v) {
    using namespace simd;
    return toIntRound(clampNanToLow(v, broadcast<Float8>(Samples::kMin), broadcast<Float8>(Samples::kMax)));
}

}  // namespace vantorix::reconstruction
