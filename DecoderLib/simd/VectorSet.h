// Vectors made from scalars: zero, broadcasts and lane-by-lane sets.
#pragma once

#include <cstdint>

#include "simd/VectorHalves.h"

namespace vantorix::simd {

// zero(): all 128 bits 0; zero<V>() for V = Float4, Float8, Int128 or Int256.
template <class V = Int128>
VANTORIX_INLINE V zero() {
    if constexpr (std::is_same_v<V, Int128>) {
        return {_mm_setzero_si128()};
    } else if constexpr (std::is_same_v<V, Int256>) {
        return {_mm256_setzero_si256()};
    } else if constexpr (std::is_same_v<V, Float4>) {
        return {_mm_setzero_ps()};
    } else if constexpr (std::is_same_v<V, Float8>) {
        return {_mm256_setzero_ps()};
    } else {
        static_assert(detail::kNotAVector<V>, "zero<V>: V is a vector type");
    }
}

// broadcast8(x): x in all 16 byte lanes.
VANTORIX_INLINE Int128 broadcast8(int8_t x) { return {_mm_set1_epi8(x)}; }

// broadcast16<V>(x), V = Int128 or Int256: x in every 16-bit lane (in Int256
// the 128-bit broadcast in both halves).
template <class V>
VANTORIX_INLINE V broadcast16(int16_t x) {
    const Int128 half{_mm_set1_epi16(x)};
    if constexpr (std::is_same_v<V, Int128>) {
        return half;
    } else if constexpr (std::is_same_v<V, Int256>) {
        return detail::join(half, half);
    } else {
        static_assert(detail::kNotAVector<V>, "broadcast16<V>: V is Int128 or Int256");
    }
}

// broadcast32<V>(x), V = Int128 or Int256 (the default): x in every 32-bit
// lane (in Int256 the 128-bit broadcast in both halves).
template <class V = Int256>
VANTORIX_INLINE V broadcast32(int32_t x) {
    const Int128 half{_mm_set1_epi32(x)};
    if constexpr (std::is_same_v<V, Int128>) {
        return half;
    } else if constexpr (std::is_same_v<V, Int256>) {
        return detail::join(half, half);
    } else {
        static_assert(detail::kNotAVector<V>, "broadcast32<V>: V is Int128 or Int256");
    }
}

// setLow32(x): 32-bit lane 0 = x, the other lanes zero (vmovd).
VANTORIX_INLINE Int128 setLow32(int32_t x) { return {_mm_cvtsi32_si128(x)}; }

// broadcast<V>(x), V = Float4 or Float8: x in every lane.
template <class V>
VANTORIX_INLINE V broadcast(float x) {
    if constexpr (std::is_same_v<V, Float4>) {
        return {_mm_set1_ps(x)};
    } else if constexpr (std::is_same_v<V, Float8>) {
        return {_mm256_set1_ps(x)};
    } else {
        static_assert(detail::kNotAVector<V>, "broadcast<V>: V is Float4 or Float8");
    }
}

// setLanes8(x0, …, x15): byte lane i = argument i.
VANTORIX_INLINE Int128 setLanes8(int8_t x0, int8_t x1, int8_t x2, int8_t x3, int8_t x4, int8_t x5, int8_t x6, int8_t x7,
                                 int8_t x8, int8_t x9, int8_t x10, int8_t x11, int8_t x12, int8_t x13, int8_t x14,
                                 int8_t x15) {
    return {_mm_setr_epi8(x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13, x14, x15)};
}

// setLanes16(x0, …, x7): 16-bit lane i = argument i.
VANTORIX_INLINE Int128 setLanes16(int16_t x0, int16_t x1, int16_t x2, int16_t x3, int16_t x4, int16_t x5, int16_t x6,
                                  int16_t x7) {
    return {_mm_setr_epi16(x0, x1, x2, x3, x4, x5, x6, x7)};
}

// setLanes32(x0, …, x7): 32-bit lane i = argument i (x0–x3 the low half).
VANTORIX_INLINE Int256 setLanes32(int32_t x0, int32_t x1, int32_t x2, int32_t x3, int32_t x4, int32_t x5, int32_t x6,
                                  int32_t x7) {
    return detail::join(Int128{_mm_setr_epi32(x0, x1, x2, x3)}, Int128{_mm_setr_epi32(x4, x5, x6, x7)});
}

// set64(high, low): 64-bit lane 1 = high, lane 0 = low. Note the order.
VANTORIX_INLINE Int128 set64(int64_t high, int64_t low) { return {_mm_set_epi64x(high, low)}; }

}  // namespace vantorix::simd
