// Gathers: 8 lanes loaded from 8 addresses, one lane at a time in lane order
// 0 to 7 (the processor has no gather instruction). Lane i's address is
// base + index[i] × scale bytes, index[i] and scale signed 32-bit values,
// sign-extended and multiplied in 64 bits. Loads need no alignment. Every
// address that a gather reads must be readable; the masked form reads only the
// addresses of the selected lanes, so an unselected lane may point anywhere.
#pragma once

#include <cstdint>
#include <cstring>

#include "services/LaneView.h"

namespace vantorix::simd {

namespace detail {

VANTORIX_INLINE const void* laneAddress(const void* base, int32_t index, int32_t scale) {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) +
                                         uintptr_t(int64_t(index) * int64_t(scale)));
}

VANTORIX_INLINE float loadLane(const void* p) {
    float x;
    std::memcpy(&x, p, 4);
    return x;
}

// The 4 bytes at each of 8 addresses, lane i from address i, assembled in
// registers (lane by lane into a memory view and one wide reload would stall
// on store forwarding).
VANTORIX_INLINE __m256 loadLanes(const void* const (&from)[8]) {
    const __m128 low = _mm_setr_ps(loadLane(from[0]), loadLane(from[1]), loadLane(from[2]), loadLane(from[3]));
    const __m128 high = _mm_setr_ps(loadLane(from[4]), loadLane(from[5]), loadLane(from[6]), loadLane(from[7]));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// The masked gather on the lane views: a selected lane (mask bit 31 set) loads
// from its address; an unselected one loads its own src lane from the view and
// reads no other memory.
VANTORIX_INLINE __m256 gatherLanes(const LaneView256& src, const void* base, const LaneView256& index,
                                   const LaneView256& mask, int32_t scale) {
    const void* from[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) from[i] = mask.i32[i] < 0 ? laneAddress(base, index.i32[i], scale) : &src.u32[i];
    return loadLanes(from);
}

}  // namespace detail

// gather32(base, index, scale): lane i = the f32 at base + index[i] × scale bytes.
VANTORIX_INLINE Float8 gather32(const float* base, Int256 index, int32_t scale) {
    const LaneView256 lanes = toLanes(index);
    const void* from[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) from[i] = detail::laneAddress(base, lanes.i32[i], scale);
    return {detail::loadLanes(from)};
}

// gatherMasked32(src, base, index, mask, scale): lane i = the 4 bytes at
// base + index[i] × scale if bit 31 of mask[i] is set, else src[i]; an
// unselected lane's address is not read. The float form reads its mask lanes
// as integers too (−0.0 selects). With VecGatherAll as mask every lane loads.
VANTORIX_INLINE Int256 gatherMasked32(Int256 src, const void* base, Int256 index, Int256 mask, int32_t scale) {
    return {_mm256_castps_si256(detail::gatherLanes(toLanes(src), base, toLanes(index), toLanes(mask), scale))};
}
VANTORIX_INLINE Float8 gatherMasked32(Float8 src, const void* base, Int256 index, Float8 mask, int32_t scale) {
    return {detail::gatherLanes(toLanes(src), base, toLanes(index), toLanes(mask), scale)};
}

}  // namespace vantorix::simd
