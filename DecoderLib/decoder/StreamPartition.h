// Stream partitions of the multi-stream profiles.
//
// StreamPartitionTable[p] (a signed byte) is the stream from which the next
// symbol is read once a coefficient has landed at scan position p; entry 0
// serves the first AC symbol after the DC. Stream 0 carries the DC and the
// lowest band, streams 1, 2 and 3 the higher bands in turn.
#pragma once

#include <array>
#include <cstdint>

namespace vantorix::decoder {

namespace partition_detail {

// Positions below first1 -> 0, below first2 -> 1, below first3 -> 2, rest -> 3.
template <int N>
constexpr std::array<int8_t, N> byBands(int first1, int first2, int first3) {
    std::array<int8_t, N> table{};
    for (int p = 0; p < N; ++p) table[p] = static_cast<int8_t>(p < first1 ? 0 : p < first2 ? 1 : p < first3 ? 2 : 3);
    return table;
}

}  // namespace partition_detail

// 8x8 luma: 0-2, 3-14, 15-30, 31-63.
inline constexpr std::array<int8_t, 64> StreamPartitionTable8x8 = partition_detail::byBands<64>(3, 15, 31);
// 8x4 colour difference: 0, 1-6, 7-14, 15-31.
inline constexpr std::array<int8_t, 32> StreamPartitionTable8x4 = partition_detail::byBands<32>(1, 7, 15);
// 12x12 luma: 0-2, 3-14, 15-62, 63-143.
inline constexpr std::array<int8_t, 144> StreamPartitionTable12x12 = partition_detail::byBands<144>(3, 15, 63);
// 12x6 colour difference: 0, 1-6, 7-30, 31-71.
inline constexpr std::array<int8_t, 72> StreamPartitionTable12x6 = partition_detail::byBands<72>(1, 7, 31);
// MultiStream12x6 luma: 0-2, 3-14, 15-62, 63.
inline constexpr std::array<int8_t, 64> StreamPartitionTable12x6Luma = partition_detail::byBands<64>(3, 15, 63);
// MultiStream12x6 colour difference: 0, 1-6, 7-30, 31.
inline constexpr std::array<int8_t, 32> StreamPartitionTable12x6Chroma = partition_detail::byBands<32>(1, 7, 31);

}  // namespace vantorix::decoder
