// The lane type of the inverse transforms: four single-precision lanes on one
// 128-bit register, with arithmetic operators.
//
// The transforms are raw-intrinsic kernels by choice, not users of the vector
// layer (services/VectorLayer.h): each one-dimensional pass is written once,
// as a template over its lane type with the operators of the written formula
// (x[2] - x[6]) * 1.4142135f - c, and instantiated for float (the scalar
// statement) and for this type, so that the vector form is visibly the same
// sequence of operations as the scalar one. The loads, transposes, rounding
// and stores around the passes are SSE4.1 intrinsics.
//
// Every operator is one lane-wise IEEE-754 operation rounded to nearest even
// (addps, subps, mulps; the build forbids contraction into fused multiply-add),
// so each lane performs exactly the operation sequence of the float
// instantiation.
#pragma once

#include <smmintrin.h>

#include <cstdint>
#include <cstring>

#include "services/Attributes.h"

namespace vantorix::decoder {

struct ButterflyLanes4 {
    __m128 v;

    ButterflyLanes4() = default;
    VANTORIX_INLINE explicit ButterflyLanes4(__m128 value) : v(value) {}
    // Broadcast, so that constants read the same in scalar and vector code:
    // x * 1.5f is a float product in one and four lane products in the other.
    VANTORIX_INLINE ButterflyLanes4(float value) : v(_mm_set1_ps(value)) {}

    friend VANTORIX_INLINE ButterflyLanes4 operator+(ButterflyLanes4 a, ButterflyLanes4 b) { return ButterflyLanes4(_mm_add_ps(a.v, b.v)); }
    friend VANTORIX_INLINE ButterflyLanes4 operator-(ButterflyLanes4 a, ButterflyLanes4 b) { return ButterflyLanes4(_mm_sub_ps(a.v, b.v)); }
    friend VANTORIX_INLINE ButterflyLanes4 operator*(ButterflyLanes4 a, ButterflyLanes4 b) { return ButterflyLanes4(_mm_mul_ps(a.v, b.v)); }
};

// Converts `count` (1, 2 or 4) consecutive 16-bit coefficients to float lanes
// 0 .. count - 1, exactly; the other lanes are 0. Reads only those `count`
// coefficients, so the last column of a block never loads past its end.
template <int count>
VANTORIX_INLINE ButterflyLanes4 loadCoefficients(const int16_t* p) {
    static_assert(count == 1 || count == 2 || count == 4, "coefficient loads are 1, 2 or 4 wide");
    __m128i raw;
    if constexpr (count == 4) {
        raw = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    } else if constexpr (count == 2) {
        int32_t pair;
        std::memcpy(&pair, p, sizeof pair);
        raw = _mm_cvtsi32_si128(pair);
    } else {
        raw = _mm_cvtsi32_si128(uint16_t(*p));
    }
    return ButterflyLanes4(_mm_cvtepi32_ps(_mm_cvtepi16_epi32(raw)));
}

// In-register transpose of a 4x4 tile (pure data movement, no arithmetic).
VANTORIX_INLINE void transpose4(ButterflyLanes4& a, ButterflyLanes4& b, ButterflyLanes4& c, ButterflyLanes4& d) {
    _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v);
}

}  // namespace vantorix::decoder
