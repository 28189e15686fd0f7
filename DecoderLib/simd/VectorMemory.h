// Loads, stores and scalar extraction. Memory operands are plain pointers and
// need no alignment; every store writes exactly the bytes it names and nothing
// around them.
#pragma once

#include <cstdint>
#include <cstring>

#include "simd/VectorTypes.h"

namespace vantorix::simd {

// load<V>(p): the 16 (Float4, Int128) or 32 (Float8, Int256) bytes at p.
template <class V>
VANTORIX_INLINE V load(const void* p) {
    if constexpr (std::is_same_v<V, Float4>) {
        return {_mm_loadu_ps(static_cast<const float*>(p))};
    } else if constexpr (std::is_same_v<V, Float8>) {
        return {_mm256_loadu_ps(static_cast<const float*>(p))};
    } else if constexpr (std::is_same_v<V, Int128>) {
        return {_mm_loadu_si128(static_cast<const __m128i*>(p))};
    } else if constexpr (std::is_same_v<V, Int256>) {
        return {_mm256_loadu_si256(static_cast<const __m256i*>(p))};
    } else {
        static_assert(detail::kNotAVector<V>, "load<V>: V is Float4, Float8, Int128 or Int256");
    }
}

// store(p, v): all 16 or 32 bytes of v to p.
VANTORIX_INLINE void store(void* p, Float4 v) { _mm_storeu_ps(static_cast<float*>(p), v.raw); }
VANTORIX_INLINE void store(void* p, Float8 v) { _mm256_storeu_ps(static_cast<float*>(p), v.raw); }
VANTORIX_INLINE void store(void* p, Int128 v) { _mm_storeu_si128(static_cast<__m128i*>(p), v.raw); }
VANTORIX_INLINE void store(void* p, Int256 v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v.raw); }

// loadUnaligned(p): the 16 bytes at p, as load<Int128>; the form for data that
// may straddle a cache line.
VANTORIX_INLINE Int128 loadUnaligned(const void* p) { return {_mm_lddqu_si128(static_cast<const __m128i*>(p))}; }

// loadLow64(p): the 8 bytes at p as bytes 0–7, bytes 8–15 zero (vmovq).
VANTORIX_INLINE Int128 loadLow64(const void* p) { return {_mm_loadl_epi64(static_cast<const __m128i*>(p))}; }

// loadLow32(p): the 4 bytes at p as bytes 0–3, the rest zero (vmovd).
VANTORIX_INLINE Int128 loadLow32(const void* p) {
    int32_t lane;
    std::memcpy(&lane, p, sizeof lane);
    return {_mm_cvtsi32_si128(lane)};
}

// storeLow32(p, v): bytes 0–3 of v (32-bit lane 0) to p; nothing else.
VANTORIX_INLINE void storeLow32(void* p, Int128 v) {
    const int32_t lane = _mm_cvtsi128_si32(v.raw);
    std::memcpy(p, &lane, sizeof lane);
}

// storeLow64(p, v): bytes 0–7 of v (64-bit lane 0) to p; nothing else.
VANTORIX_INLINE void storeLow64(void* p, Int128 v) { _mm_storel_epi64(static_cast<__m128i*>(p), v.raw); }

// storeHigh64(p, v): bytes 8–15 of v (64-bit lane 1) to p; nothing else.
// One vpextrq to memory, an integer store at any alignment.
VANTORIX_INLINE void storeHigh64(void* p, Int128 v) {
    const int64_t lane = _mm_extract_epi64(v.raw, 1);
    std::memcpy(p, &lane, sizeof lane);
}

// storeFirst(p, v): lane 0 of v to the 4 bytes at p; nothing else. p need not
// be float-aligned (copied, not assigned through a float pointer).
VANTORIX_INLINE void storeFirst(float* p, Float4 v) {
    const float lane = _mm_cvtss_f32(v.raw);
    std::memcpy(p, &lane, sizeof lane);
}

// firstLane32(v): 32-bit lane 0 as a signed scalar.
VANTORIX_INLINE int32_t firstLane32(Int128 v) { return _mm_cvtsi128_si32(v.raw); }

// extractLane32<K>(v): 32-bit lane K (0–3) as a signed scalar (vmovd for
// lane 0, vpextrd otherwise).
template <int K>
VANTORIX_INLINE int32_t extractLane32(Int128 v) {
    static_assert(K >= 0 && K < 4, "extractLane32: lanes 0..3");
    return _mm_extract_epi32(v.raw, K);
}

// firstLane64(v): 64-bit lane 0 as a signed scalar.
VANTORIX_INLINE int64_t firstLane64(Int128 v) { return _mm_cvtsi128_si64(v.raw); }

// broadcastLoad(p): *p in all 4 lanes.
VANTORIX_INLINE Float4 broadcastLoad(const float* p) { return {_mm_broadcast_ss(p)}; }

// broadcastHalfLoad(p): the 16 bytes at p as both halves of a Float8 (lanes
// 0–3 and again 4–7). One vbroadcastf128.
VANTORIX_INLINE Float8 broadcastHalfLoad(const void* p) {
    return {_mm256_broadcast_ps(static_cast<const __m128*>(p))};
}

}  // namespace vantorix::simd
