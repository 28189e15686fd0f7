// Gathers: 8 lanes loaded from 8 addresses, one lane at a time in lane order
// 0 to 7 (the processor has no gather instruction). Lane i's address is
// base + index[i] × scale bytes, index[i] and scale signed 32-bit values,
// sign-extended and multiplied in 64 bits (gatherAdjacent32 reads its index
// lanes as unsigned). Loads need no alignment. Every address that a gather
// reads must be readable; the masked form reads only the addresses of the
// selected lanes, so an unselected lane may point anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "simd/LaneView.h"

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

// The 8 index lanes as unsigned 32-bit values, each zero-extended to 64 bits:
// moved to general registers one by one (vmovd, vpextrd), which on the
// targeted processors beats a store and eight reloads.
struct UnsignedLanes {
    uint64_t lane[8];
};

VANTORIX_INLINE UnsignedLanes unsignedLanes(Int256 index) {
    const __m128i low = _mm256_castsi256_si128(index.raw);
    const __m128i high = _mm256_extractf128_si256(index.raw, 1);
    return {{uint32_t(_mm_cvtsi128_si32(low)), uint32_t(_mm_extract_epi32(low, 1)),
             uint32_t(_mm_extract_epi32(low, 2)), uint32_t(_mm_extract_epi32(low, 3)),
             uint32_t(_mm_cvtsi128_si32(high)), uint32_t(_mm_extract_epi32(high, 1)),
             uint32_t(_mm_extract_epi32(high, 2)), uint32_t(_mm_extract_epi32(high, 3))}};
}

// gatherAdjacent32 on raw registers: element k lane i from
// base + lanes[i] × scale + 4k bytes.
template <int N>
VANTORIX_INLINE std::array<Float8, N> gatherAdjacentLanes(const void* base, Int256 index, int32_t scale) {
    static_assert(N >= 1 && N <= 4, "gatherAdjacent32: 1 to 4 adjacent values");
    const UnsignedLanes lanes = unsignedLanes(index);
    const uint8_t* const bytes = static_cast<const uint8_t*>(base);
    std::array<Float8, N> out;
    for (int k = 0; k < N; ++k) {
        const void* from[8];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) from[i] = bytes + (int64_t(lanes.lane[i]) * scale + 4 * k);
        out[size_t(k)] = {loadLanes(from)};
    }
    return out;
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

// gatherAdjacent32<N>(base, index, scale), N = 1 … 4: N gathers that share one
// index vector, for tables of records of N adjacent 32-bit values (an entry
// and its upper neighbour; the R, G, B of a 3D-table node). Element k lane i =
// the 4 bytes at base + index[i] × scale + 4k, with index[i] read as an
// unsigned 32-bit value (zero-extended, 0 … 2^32 − 1; for indices below 2^31
// the same addresses as gather32(base + k, index, scale)), the product formed
// in 64 bits. The lanes are read once and moved to general registers once for
// all N loads. The float form yields f32 lanes, the u32 form the lanes' 32
// bits; either copies the bits unchanged (NaN payloads included).
template <int N>
VANTORIX_INLINE std::array<Float8, N> gatherAdjacent32(const float* base, Int256 index, int32_t scale) {
    return detail::gatherAdjacentLanes<N>(base, index, scale);
}
template <int N>
VANTORIX_INLINE std::array<Int256, N> gatherAdjacent32(const uint32_t* base, Int256 index, int32_t scale) {
    const std::array<Float8, N> lanes = detail::gatherAdjacentLanes<N>(base, index, scale);
    std::array<Int256, N> out;
    for (int k = 0; k < N; ++k) out[size_t(k)] = bitCast<Int256>(lanes[size_t(k)]);
    return out;
}

// gatherMasked32(src, base, index, mask, scale): lane i = the 4 bytes at
// base + index[i] × scale if bit 31 of mask[i] is set, else src[i]; an
// unselected lane's address is not read. The float form reads its mask lanes
// as integers too (−0.0 selects). With VecGatherAll as mask every lane loads,
// exactly the lanes gather32 loads without a mask.
VANTORIX_INLINE Int256 gatherMasked32(Int256 src, const void* base, Int256 index, Int256 mask, int32_t scale) {
    return {_mm256_castps_si256(detail::gatherLanes(toLanes(src), base, toLanes(index), toLanes(mask), scale))};
}
VANTORIX_INLINE Float8 gatherMasked32(Float8 src, const void* base, Int256 index, Float8 mask, int32_t scale) {
    return {detail::gatherLanes(toLanes(src), base, toLanes(index), toLanes(mask), scale)};
}

}  // namespace vantorix::simd
