// Scan orders: stream position p (0 = DC) -> coefficient index in the
// block's transposed order (coefficient (r, c) of an R-row block at index
// c * R + r).
//
// The hierarchical scans finish each square band before starting the next,
// so decoding at a smaller scale reads only the start of the scan into its
// smaller block: H8's positions 0-3 are its 2x2 band, 0-15 its 4x4 band.
#pragma once

#include <array>
#include <cstdint>

namespace vantorix::decoder {

namespace scan_detail {

struct Cell {
    int row;
    int column;
};

// Cell k of the zigzag Z(n) over an n x n grid: anti-diagonals d = r + c in
// increasing order, odd d in increasing r, even d in decreasing r (the T.81
// zigzag).
constexpr Cell zigzagCell(int n, int k) {
    for (int d = 0; d <= 2 * (n - 1); ++d) {
        const int first = d < n ? 0 : d - n + 1;
        const int last = d < n ? d : n - 1;
        const int count = last - first + 1;
        if (k < count) {
            const int row = (d & 1) ? first + k : last - k;
            return {row, d - row};
        }
        k -= count;
    }
    return {-1, -1};
}

// Hierarchical square scan of an n x n block: levels 1, 2, 4, 8 (and 12)
// up to n, each adding the cells of Z(level) outside the previous level's
// square, in Z(level) order.
template <int N>
constexpr std::array<uint8_t, N * N> hierarchicalSquare() {
    static_assert(N == 2 || N == 4 || N == 8 || N == 12, "square scans exist for 2, 4, 8, 12");
    std::array<uint8_t, N * N> scan{};
    const int levels[] = {1, 2, 4, 8, 12};
    int p = 0, previous = 0;
    for (const int level : levels) {
        if (level > N) break;
        for (int k = 0; k < level * level; ++k) {
            const Cell cell = zigzagCell(level, k);
            if (cell.row < previous && cell.column < previous) continue;
            scan[p++] = static_cast<uint8_t>(cell.column * N + cell.row);
        }
        previous = level;
    }
    return scan;
}

// Pair scan of an m-row, 2m-column colour-difference block: the cells are
// horizontal pairs (r, k) over columns 2k and 2k + 1, taken level by level
// (1, 2, 4 and 6, up to m) as in the square scans when Hierarchical, or in
// plain Z(m) order otherwise; each gives 2k * m + r, then (2k + 1) * m + r.
template <int M, bool Hierarchical>
constexpr std::array<uint8_t, 2 * M * M> pairScan() {
    std::array<uint8_t, 2 * M * M> scan{};
    const int hierarchicalLevels[] = {1, 2, 4, 6};
    int p = 0, previous = 0;
    for (const int level : hierarchicalLevels) {
        const int size = Hierarchical ? level : M;
        if (size > M) break;
        for (int k = 0; k < size * size; ++k) {
            const Cell cell = zigzagCell(size, k);
            if (cell.row < previous && cell.column < previous) continue;
            scan[p++] = static_cast<uint8_t>(2 * cell.column * M + cell.row);
            scan[p++] = static_cast<uint8_t>((2 * cell.column + 1) * M + cell.row);
        }
        previous = size;
        if (size == M) break;
    }
    return scan;
}

// H8 with rows 6 and 7 moved to the end: first every cell above them in H8
// order, then row 6 left to right, then row 7.
constexpr std::array<uint8_t, 64> h8RowsSixSevenLast() {
    const std::array<uint8_t, 64> h8 = hierarchicalSquare<8>();
    std::array<uint8_t, 64> scan{};
    int p = 0;
    for (const uint8_t index : h8)
        if (index % 8 < 6) scan[p++] = index;
    for (int row = 6; row < 8; ++row)
        for (int column = 0; column < 8; ++column) scan[p++] = static_cast<uint8_t>(column * 8 + row);
    return scan;
}

// Z(8) in transposed indexing.
constexpr std::array<uint8_t, 64> zigzag8() {
    std::array<uint8_t, 64> scan{};
    for (int k = 0; k < 64; ++k) {
        const Cell cell = zigzagCell(8, k);
        scan[k] = static_cast<uint8_t>(cell.column * 8 + cell.row);
    }
    return scan;
}

}  // namespace scan_detail

// Multi-stream luma scans (square blocks).
inline constexpr std::array<uint8_t, 4> kScanH2 = scan_detail::hierarchicalSquare<2>();
inline constexpr std::array<uint8_t, 16> kScanH4 = scan_detail::hierarchicalSquare<4>();
inline constexpr std::array<uint8_t, 64> kScanH8 = scan_detail::hierarchicalSquare<8>();
inline constexpr std::array<uint8_t, 144> kScanH12 = scan_detail::hierarchicalSquare<12>();
// MultiStream12x6 at Half: 8x8 luma blocks whose rows 6 and 7 come last.
inline constexpr std::array<uint8_t, 64> kScanH8RowsSixSevenLast = scan_detail::h8RowsSixSevenLast();

// Multi-stream colour-difference scans (m rows, 2m columns).
inline constexpr std::array<uint8_t, 2> kScanP1 = scan_detail::pairScan<1, true>();
inline constexpr std::array<uint8_t, 8> kScanP2 = scan_detail::pairScan<2, true>();
inline constexpr std::array<uint8_t, 32> kScanP4 = scan_detail::pairScan<4, true>();
inline constexpr std::array<uint8_t, 72> kScanP6 = scan_detail::pairScan<6, true>();

// Single-stream scans: Z8 (8x8 luma), ZP4 (the 4 x 8 colour-difference block,
// column pairs in Z(4) order) and, for the Eighth scale, ZP4Eighth: only
// row 0 at columns 0, 1, 3, 5 and 7 is kept, every other entry is 255.
inline constexpr std::array<uint8_t, 64> kScanZ8 = scan_detail::zigzag8();
inline constexpr std::array<uint8_t, 32> kScanZP4 = scan_detail::pairScan<4, false>();
inline constexpr std::array<uint8_t, 32> kScanZP4Eighth = {
    0,   4,   255, 12,  255, 255, 255, 255, 255, 255, 255, 20,  255, 28,  255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

}  // namespace vantorix::decoder
