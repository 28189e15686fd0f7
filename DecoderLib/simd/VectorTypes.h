// The four vector types of the vector layer and the bit casts between them.
//
// Lanes count from the least significant end, which memory holds first.
// Each type wraps one native register in `raw`; kernels use the layer's
// operations on it, never `raw` and intrinsics directly. Every operation of the
// layer is forced inline (VANTORIX_INLINE, common/Attributes.h), so a kernel
// pays no call for any of them in any build that optimises.
#pragma once

#include <immintrin.h>

#include <type_traits>

#include "common/Attributes.h"

namespace vantorix::simd {

// 128 bits: 4 × f32.
struct Float4 {
    __m128 raw;
};

// 256 bits: 8 × f32, the low 128-bit half holding lanes 0–3.
struct Float8 {
    __m256 raw;
};

// 128 bits read as 16 × 8, 8 × 16, 4 × 32 or 2 × 64-bit lanes, signed or
// unsigned, as each operation says.
struct Int128 {
    __m128i raw;
};

// 256 bits: two Int128 halves, lane numbers running on from the low half
// into the high one (32-bit lane 4 is the high half's lane 0). The processor has no
// 256-bit integer instructions, so every integer operation on this type is
// composed of 128-bit ones (VectorHalves.h), except the float-domain lane
// moves, which are bit-exact on any data.
struct Int256 {
    __m256i raw;
};

namespace detail {
template <class>
inline constexpr bool kNotAVector = false;
}  // namespace detail

// bitCast<To>(v): the same bits read as the other type of the same width
// (Float4 <-> Int128, Float8 <-> Int256). No instruction.
template <class To, class From>
VANTORIX_INLINE To bitCast(From v) {
    if constexpr (std::is_same_v<To, From>) {
        return v;
    } else if constexpr (std::is_same_v<To, Float4> && std::is_same_v<From, Int128>) {
        return {_mm_castsi128_ps(v.raw)};
    } else if constexpr (std::is_same_v<To, Int128> && std::is_same_v<From, Float4>) {
        return {_mm_castps_si128(v.raw)};
    } else if constexpr (std::is_same_v<To, Float8> && std::is_same_v<From, Int256>) {
        return {_mm256_castsi256_ps(v.raw)};
    } else if constexpr (std::is_same_v<To, Int256> && std::is_same_v<From, Float8>) {
        return {_mm256_castps_si256(v.raw)};
    } else {
        static_assert(detail::kNotAVector<To>, "bitCast: types of different widths");
    }
}

}  // namespace vantorix::simd
