// Operators on the vector types, shorthand for the named operations so that
// a formula reads the same on vectors as on scalars:
// - Float4, Float8: a + b, a - b, a * b, a / b are add, sub, mul, div, lane
//   by lane, one IEEE rounding each; a float operand is broadcast to every
//   lane first (x * 1.5f multiplies each lane by 1.5f). +=, -=, *= assign the
//   result.
// - every type: a & b, a | b, a ^ b are bitAnd, bitOr, bitXor on all bits.
// Integer arithmetic has no operators: the lane width is part of every
// integer operation's name (add16, add32, …).
#pragma once

#include "simd/FloatOps.h"
#include "simd/IntOps.h"
#include "simd/VectorSet.h"

namespace vantorix::simd {

#define VANTORIX_SIMD_FLOAT_OPERATORS(V)                                                               \
    VANTORIX_INLINE V operator+(V a, V b) { return add(a, b); }                                       \
    VANTORIX_INLINE V operator-(V a, V b) { return sub(a, b); }                                       \
    VANTORIX_INLINE V operator*(V a, V b) { return mul(a, b); }                                       \
    VANTORIX_INLINE V operator/(V a, V b) { return div(a, b); }                                       \
    VANTORIX_INLINE V operator+(V a, float b) { return add(a, broadcast<V>(b)); }                     \
    VANTORIX_INLINE V operator-(V a, float b) { return sub(a, broadcast<V>(b)); }                     \
    VANTORIX_INLINE V operator*(V a, float b) { return mul(a, broadcast<V>(b)); }                     \
    VANTORIX_INLINE V operator/(V a, float b) { return div(a, broadcast<V>(b)); }                     \
    VANTORIX_INLINE V operator+(float a, V b) { return add(broadcast<V>(a), b); }                     \
    VANTORIX_INLINE V operator-(float a, V b) { return sub(broadcast<V>(a), b); }                     \
    VANTORIX_INLINE V operator*(float a, V b) { return mul(broadcast<V>(a), b); }                     \
    VANTORIX_INLINE V& operator+=(V& a, V b) { return a = add(a, b); }                                \
    VANTORIX_INLINE V& operator-=(V& a, V b) { return a = sub(a, b); }                                \
    VANTORIX_INLINE V& operator*=(V& a, V b) { return a = mul(a, b); }

VANTORIX_SIMD_FLOAT_OPERATORS(Float4)
VANTORIX_SIMD_FLOAT_OPERATORS(Float8)
#undef VANTORIX_SIMD_FLOAT_OPERATORS

#define VANTORIX_SIMD_BIT_OPERATORS(V)                                   \
    VANTORIX_INLINE V operator&(V a, V b) { return bitAnd(a, b); }      \
    VANTORIX_INLINE V operator|(V a, V b) { return bitOr(a, b); }       \
    VANTORIX_INLINE V operator^(V a, V b) { return bitXor(a, b); }

VANTORIX_SIMD_BIT_OPERATORS(Float4)
VANTORIX_SIMD_BIT_OPERATORS(Float8)
VANTORIX_SIMD_BIT_OPERATORS(Int128)
VANTORIX_SIMD_BIT_OPERATORS(Int256)
#undef VANTORIX_SIMD_BIT_OPERATORS

}  // namespace vantorix::simd
