// The lanes of the inverse transforms and the loads and transposes around
// them. The lane types are the vector layer's Float4 and Float8: each
// one-dimensional pass is written once, as a template over its lane type with
// the formula's own operators, (x[2] - x[6]) * 1.4142135f - c, and
// instantiated for float (the scalar statement) and for the vectors, whose
// operators broadcast the float constants. Every operator is one lane-wise
// IEEE-754 operation rounded to nearest even (the build forbids contraction
// into fused multiply-add), so each lane does exactly what the float
// instantiation does.
#pragma once

#include <cstdint>

#include "common/Attributes.h"
#include "simd/VectorLayer.h"

namespace vantorix::decoder {

using simd::Float4;
using simd::Float8;

// Converts `count` (1, 2 or 4) consecutive 16-bit coefficients to float lanes
// 0 .. count - 1, exactly; the other lanes are 0. Reads only those `count`
// coefficients, so the last column of a block never loads past its end.
template <int count>
VANTORIX_INLINE Float4 loadCoefficients(const int16_t* p) {
    using namespace simd;
    static_assert(count == 1 || count == 2 || count == 4, "coefficient loads are 1, 2 or 4 wide");
    Int128 raw;
    if constexpr (count == 4) {
        raw = loadLow64(p);
    } else if constexpr (count == 2) {
        raw = loadLow32(p);
    } else {
        raw = setLow32(uint16_t(*p));
    }
    return toFloat(widen16To32<Int128>(raw));
}

// In-register transpose of a 4x4 tile (pure data movement, no arithmetic).
VANTORIX_INLINE void transpose4(Float4& a, Float4& b, Float4& c, Float4& d) {
    using namespace simd;
    const Float4 t0 = unpackLo(a, b), t1 = unpackLo(c, d);
    const Float4 t2 = unpackHi(a, b), t3 = unpackHi(c, d);
    a = moveLowToHigh(t0, t1);
    b = moveHighToLow(t1, t0);
    c = moveLowToHigh(t2, t3);
    d = moveHighToLow(t3, t2);
}

// ---------------------------------------------------------------------------
// Eight lanes: two 4-lane halves (lanes 0-3 low, 4-7 high).

namespace lanes_detail {

// Two groups of four 16-bit integers (the low 64 bits of lo and of hi) as
// lanes 0-3 and 4-7 of eight exact floats.
VANTORIX_INLINE Float8 toFloat8(simd::Int128 lo, simd::Int128 hi) {
    using namespace simd;
    return toFloat(combineHalves(widen16To32<Int128>(hi), widen16To32<Int128>(lo)));
}

}  // namespace lanes_detail

// A scale factor as eight lanes: a float broadcast, or an already broadcast
// Float8 as it is (the members take either).
VANTORIX_INLINE Float8 scaleLanes8(float s) { return simd::broadcast<Float8>(s); }
VANTORIX_INLINE Float8 scaleLanes8(Float8 s) { return s; }

// Coefficients p[0 .. 7] as lanes 0-7.
VANTORIX_INLINE Float8 loadCoefficients8(const int16_t* p) {
    const simd::Int128 raw = simd::load<simd::Int128>(p);
    return lanes_detail::toFloat8(raw, simd::unpackHi64(raw, raw));
}

// a[0 .. 3] as lanes 0-3 and b[0 .. 3] as lanes 4-7 (two blocks' columns).
VANTORIX_INLINE Float8 loadCoefficientPair4(const int16_t* a, const int16_t* b) {
    return lanes_detail::toFloat8(simd::loadLow64(a), simd::loadLow64(b));
}

// a[0], a[1] as lanes 0, 1 and b[0], b[1] as lanes 4, 5; the other lanes 0.
// Reads only those four coefficients.
VANTORIX_INLINE Float8 loadCoefficientPair2(const int16_t* a, const int16_t* b) {
    return lanes_detail::toFloat8(simd::loadLow32(a), simd::loadLow32(b));
}

// In-register transpose of an 8x8 tile: lane j of r[i] becomes lane i of r[j].
VANTORIX_INLINE void transpose8(Float8 (&r)[8]) {
    using namespace simd;
    Float8 t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = unpackLo(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = unpackHi(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i) {
        u[4 * i + 0] = shuffleInHalves<0, 1, 0, 1>(t[4 * i + 0], t[4 * i + 2]);
        u[4 * i + 1] = shuffleInHalves<2, 3, 2, 3>(t[4 * i + 0], t[4 * i + 2]);
        u[4 * i + 2] = shuffleInHalves<0, 1, 0, 1>(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = shuffleInHalves<2, 3, 2, 3>(t[4 * i + 1], t[4 * i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = permuteHalves<0x20>(u[i], u[4 + i]);
        r[4 + i] = permuteHalves<0x31>(u[i], u[4 + i]);
    }
}

// A 4x4 transpose inside each 128-bit half at once: in each half, lane j of
// the i-th vector becomes lane i of the j-th.
VANTORIX_INLINE void transpose4Halves(Float8& a, Float8& b, Float8& c, Float8& d) {
    using namespace simd;
    const Float8 t0 = unpackLo(a, b), t1 = unpackLo(c, d);
    const Float8 t2 = unpackHi(a, b), t3 = unpackHi(c, d);
    a = shuffleInHalves<0, 1, 0, 1>(t0, t1);
    b = shuffleInHalves<2, 3, 2, 3>(t0, t1);
    c = shuffleInHalves<0, 1, 0, 1>(t2, t3);
    d = shuffleInHalves<2, 3, 2, 3>(t2, t3);
}

// [low half of a | low half of b] and [high half of a | high half of b].
VANTORIX_INLINE Float8 lowHalves(Float8 a, Float8 b) { return simd::permuteHalves<0x20>(a, b); }
VANTORIX_INLINE Float8 highHalves(Float8 a, Float8 b) { return simd::permuteHalves<0x31>(a, b); }

}  // namespace vantorix::decoder
