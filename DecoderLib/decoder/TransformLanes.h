// Four single-precision lanes on one 128-bit register, the vector type of the
// inverse transforms.
//
// Every operator is one lane-wise IEEE-754 operation rounded to nearest even
// (addps, subps, mulps; the build forbids contraction into fused multiply-add),
// so a transform written once as a template over its lane type performs in
// each lane exactly the operation sequence of its scalar (float) instantiation.
#pragma once

#include <smmintrin.h>

#include <cstdint>
#include <cstring>

#define VANTORIX_TRANSFORM_INLINE inline __attribute__((always_inline))

namespace vantorix::decoder {

struct Float4 {
    __m128 v;

    Float4() = default;
    VANTORIX_TRANSFORM_INLINE explicit Float4(__m128 value) : v(value) {}
    // Broadcast, so that constants read the same in scalar and vector code:
    // x * 1.5f is a float product in one and four lane products in the other.
    VANTORIX_TRANSFORM_INLINE Float4(float value) : v(_mm_set1_ps(value)) {}

    friend VANTORIX_TRANSFORM_INLINE Float4 operator+(Float4 a, Float4 b) { return Float4(_mm_add_ps(a.v, b.v)); }
    friend VANTORIX_TRANSFORM_INLINE Float4 operator-(Float4 a, Float4 b) { return Float4(_mm_sub_ps(a.v, b.v)); }
    friend VANTORIX_TRANSFORM_INLINE Float4 operator*(Float4 a, Float4 b) { return Float4(_mm_mul_ps(a.v, b.v)); }
};

// Converts `count` (1, 2 or 4) consecutive 16-bit coefficients to float lanes
// 0 .. count - 1, exactly; the other lanes are 0. Reads only those `count`
// coefficients, so the last column of a block never loads past its end.
template <int count>
VANTORIX_TRANSFORM_INLINE Float4 loadCoefficients(const int16_t* p) {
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
    return Float4(_mm_cvtepi32_ps(_mm_cvtepi16_epi32(raw)));
}

// In-register transpose of a 4x4 tile (pure data movement, no arithmetic).
VANTORIX_TRANSFORM_INLINE void transpose4(Float4& a, Float4& b, Float4& c, Float4& d) {
    _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v);
}

}  // namespace vantorix::decoder
