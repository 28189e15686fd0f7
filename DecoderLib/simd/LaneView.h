// Lane views: the bytes of a vector as arrays of lanes of every width (and,
// for 256 bits, as two 128-bit halves). Converting between a vector and its
// view is a plain copy of its 16 or 32 bytes: toLanes(v) one way, load<V>(&view)
// the other. The lane-by-lane operations (Gathers.h) compute on these views.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "simd/VectorTypes.h"

namespace vantorix::simd {

union alignas(16) LaneView128 {
    int8_t i8[16];
    uint8_t u8[16];
    int16_t i16[8];
    uint16_t u16[8];
    int32_t i32[4];
    uint32_t u32[4];
    int64_t i64[2];
    uint64_t u64[2];
    float f32[4];
};

union alignas(32) LaneView256 {
    int8_t i8[32];
    uint8_t u8[32];
    int16_t i16[16];
    uint16_t u16[16];
    int32_t i32[8];
    uint32_t u32[8];
    int64_t i64[4];
    uint64_t u64[4];
    float f32[8];
    LaneView128 half[2];  // half[0] is the low half
};

static_assert(sizeof(LaneView128) == 16 && sizeof(LaneView256) == 32, "lane views are plain bytes");

// toLanes(v): the lane view of any of the four vector types (LaneView128 for
// Float4 and Int128, LaneView256 for Float8 and Int256).
template <class V>
VANTORIX_INLINE auto toLanes(V v) {
    static_assert(std::is_same_v<V, Float4> || std::is_same_v<V, Float8> || std::is_same_v<V, Int128> ||
                      std::is_same_v<V, Int256>,
                  "toLanes: V is Float4, Float8, Int128 or Int256");
    std::conditional_t<sizeof(V) == 16, LaneView128, LaneView256> view;
    std::memcpy(&view, &v, sizeof view);
    return view;
}

}  // namespace vantorix::simd
