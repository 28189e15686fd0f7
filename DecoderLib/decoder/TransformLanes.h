// The lane types of the inverse transforms: four (ButterflyLanes4) or eight
// (ButterflyLanes8) single-precision lanes on one 128- or 256-bit register,
// with arithmetic operators, and the loads and transposes around them.
//
// The transforms are raw-intrinsic kernels by choice, not users of the vector
// layer (simd/VectorLayer.h): each one-dimensional pass is written once,
// as a template over its lane type with the operators of the formula itself,
// (x[2] - x[6]) * 1.4142135f - c, and instantiated for float (the scalar
// statement) and for this type, so that the vector form is visibly the same
// sequence of operations as the scalar one. The loads, transposes, rounding
// and stores around the passes are SSE4.1 intrinsics, the 8-lane lane moves
// AVX float shuffles.
//
// Every operator is one lane-wise IEEE-754 operation rounded to nearest even
// (addps, subps, mulps; the build forbids contraction into fused multiply-add),
// so each lane performs exactly the operation sequence of the float
// instantiation.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "common/Attributes.h"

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

// ---------------------------------------------------------------------------
// Eight lanes: two 4-lane halves (lanes 0-3 low, 4-7 high). The arithmetic is
// the same lane-wise IEEE-754 operations (vaddps, vsubps, vmulps on ymm).

struct ButterflyLanes8 {
    __m256 v;

    ButterflyLanes8() = default;
    VANTORIX_INLINE explicit ButterflyLanes8(__m256 value) : v(value) {}
    VANTORIX_INLINE ButterflyLanes8(float value) : v(_mm256_set1_ps(value)) {}

    friend VANTORIX_INLINE ButterflyLanes8 operator+(ButterflyLanes8 a, ButterflyLanes8 b) { return ButterflyLanes8(_mm256_add_ps(a.v, b.v)); }
    friend VANTORIX_INLINE ButterflyLanes8 operator-(ButterflyLanes8 a, ButterflyLanes8 b) { return ButterflyLanes8(_mm256_sub_ps(a.v, b.v)); }
    friend VANTORIX_INLINE ButterflyLanes8 operator*(ButterflyLanes8 a, ButterflyLanes8 b) { return ButterflyLanes8(_mm256_mul_ps(a.v, b.v)); }
};

namespace lanes_detail {

// Eight 16-bit integers (lanes 0-3 in lo, 4-7 in hi of a __m128i each) to
// eight exact floats.
VANTORIX_INLINE ButterflyLanes8 toFloat8(__m128i lo, __m128i hi) {
    const __m256i wide = _mm256_insertf128_si256(_mm256_castsi128_si256(_mm_cvtepi16_epi32(lo)),
                                                  _mm_cvtepi16_epi32(hi), 1);
    return ButterflyLanes8(_mm256_cvtepi32_ps(wide));
}

VANTORIX_INLINE __m128i loadLow64(const int16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

VANTORIX_INLINE __m128i loadLow32(const int16_t* p) {
    int32_t pair;
    std::memcpy(&pair, p, sizeof pair);
    return _mm_cvtsi32_si128(pair);
}

}  // namespace lanes_detail

// Coefficients p[0 .. 7] as lanes 0-7.
VANTORIX_INLINE ButterflyLanes8 loadCoefficients8(const int16_t* p) {
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return lanes_detail::toFloat8(raw, _mm_unpackhi_epi64(raw, raw));
}

// a[0 .. 3] as lanes 0-3 and b[0 .. 3] as lanes 4-7 (two blocks' columns).
VANTORIX_INLINE ButterflyLanes8 loadCoefficientPair4(const int16_t* a, const int16_t* b) {
    return lanes_detail::toFloat8(lanes_detail::loadLow64(a), lanes_detail::loadLow64(b));
}

// a[0], a[1] as lanes 0, 1 and b[0], b[1] as lanes 4, 5; the other lanes 0.
// Reads only those four coefficients.
VANTORIX_INLINE ButterflyLanes8 loadCoefficientPair2(const int16_t* a, const int16_t* b) {
    return lanes_detail::toFloat8(lanes_detail::loadLow32(a), lanes_detail::loadLow32(b));
}

// In-register transpose of an 8x8 tile: lane j of r[i] becomes lane i of r[j].
VANTORIX_INLINE void transpose8(ButterflyLanes8 (&r)[8]) {
    __m256 t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_ps(r[2 * i].v, r[2 * i + 1].v);
        t[2 * i + 1] = _mm256_unpackhi_ps(r[2 * i].v, r[2 * i + 1].v);
    }
    for (int i = 0; i < 2; ++i) {
        u[4 * i + 0] = _mm256_shuffle_ps(t[4 * i + 0], t[4 * i + 2], 0x44);
        u[4 * i + 1] = _mm256_shuffle_ps(t[4 * i + 0], t[4 * i + 2], 0xee);
        u[4 * i + 2] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], 0x44);
        u[4 * i + 3] = _mm256_shuffle_ps(t[4 * i + 1], t[4 * i + 3], 0xee);
    }
    for (int i = 0; i < 4; ++i) {
        r[i].v = _mm256_permute2f128_ps(u[i], u[4 + i], 0x20);
        r[4 + i].v = _mm256_permute2f128_ps(u[i], u[4 + i], 0x31);
    }
}

// A 4x4 transpose inside each 128-bit half at once: in each half, lane j of
// the i-th vector becomes lane i of the j-th.
VANTORIX_INLINE void transpose4Halves(ButterflyLanes8& a, ButterflyLanes8& b, ButterflyLanes8& c, ButterflyLanes8& d) {
    const __m256 t0 = _mm256_unpacklo_ps(a.v, b.v);
    const __m256 t1 = _mm256_unpacklo_ps(c.v, d.v);
    const __m256 t2 = _mm256_unpackhi_ps(a.v, b.v);
    const __m256 t3 = _mm256_unpackhi_ps(c.v, d.v);
    a.v = _mm256_shuffle_ps(t0, t1, 0x44);
    b.v = _mm256_shuffle_ps(t0, t1, 0xee);
    c.v = _mm256_shuffle_ps(t2, t3, 0x44);
    d.v = _mm256_shuffle_ps(t2, t3, 0xee);
}

// [low half of a | low half of b] and [high half of a | high half of b].
VANTORIX_INLINE ButterflyLanes8 lowHalves(ButterflyLanes8 a, ButterflyLanes8 b) {
    return ButterflyLanes8(_mm256_permute2f128_ps(a.v, b.v, 0x20));
}
VANTORIX_INLINE ButterflyLanes8 highHalves(ButterflyLanes8 a, ButterflyLanes8 b) {
    return ButterflyLanes8(_mm256_permute2f128_ps(a.v, b.v, 0x31));
}

}  // namespace vantorix::decoder
