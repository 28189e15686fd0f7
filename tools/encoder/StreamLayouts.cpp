/*
 * Builds the tables that say where each coefficient of a block sits in the streams. Scans start as
 * grid cells sorted by level and zigzag rank, which are then turned into transposed indices, one
 * per cell for square blocks and two per cell for pair blocks. bandPartition cuts the positions
 * into streams, and the two layout functions join scan and partition for a profile. The partition
 * bounds rely on the scan's levels, so the two must change together.
 */
#include "encoder/StreamLayouts.h"

#include <algorithm>
#include <stdexcept>

namespace vantorix::tools {

namespace {

// Rank of cell (r, c) in the zigzag over an n x n grid: whole anti-diagonals
// before it, then its place on its own (odd diagonals top down, even ones
// bottom up).
int zigzagRank(int n, int r, int c) {
    // For n = 4, cell (3, 2) lies on diagonal 5: the diagonals before it hold 1 + 2 + 3 + 4 + 3 =
    // 13 cells, its own starts at row 2, and so its rank is 13 + 1 = 14.
    const int d = r + c;
    int before = 0;
    for (int e = 0; e < d; ++e) before += std::min(e, 2 * (n - 1) - e) + 1;
    const int top = std::max(0, d - n + 1);
    const int bottom = std::min(d, n - 1);
    return before + ((d % 2) ? r - top : bottom - r);
}

// Smallest level holding the cell.
int levelOf(const std::vector<int>& levels, int r, int c) {
    // The first match is the smallest only because the levels ascend: with 1, 2, 4, 8, cell (1, 2)
    // belongs to level 4.
    for (const int level : levels)
        if (r < level && c < level) return level;
    throw std::logic_error("cell outside the levels");
}

struct Cell {
    int r, c;
};

// The cells of an n x n grid ordered by (level, zigzag rank in that level).
std::vector<Cell> hierarchicalCells(int n, const std::vector<int>& levels) {
    std::vector<Cell> cells;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) cells.push_back({r, c});
    std::stable_sort(cells.begin(), cells.end(), [&](const Cell& a, const Cell& b) {
        // Level comes before rank, so the low-frequency corner of each level is complete before
        // the next level begins. Ranks are compared within one level, where both cells use the
        // same grid size.
        const int la = levelOf(levels, a.r, a.c), lb = levelOf(levels, b.r, b.c);
        if (la != lb) return la < lb;
        return zigzagRank(la, a.r, a.c) < zigzagRank(lb, b.r, b.c);
    });
    return cells;
}

std::vector<int> levelsUpTo(int n, std::vector<int> candidates) {
    std::vector<int> levels;
    for (const int level : candidates)
        if (level <= n) levels.push_back(level);
    // The last level must equal n, or cells outside it would have no level; squareScan(6) ends
    // here, as its levels stop at 4.
    if (levels.empty() || levels.back() != n) throw std::invalid_argument("no scan of that size");
    return levels;
}

// A cell stands for two neighbouring columns, 2c and 2c + 1, in the same row. With m = 4, cell (1,
// 2) gives indices 17 and 21.
std::vector<uint8_t> pairIndices(const std::vector<Cell>& cells, int m) {
    std::vector<uint8_t> scan;
    for (const Cell& cell : cells) {
        scan.push_back(static_cast<uint8_t>(2 * cell.c * m + cell.r));
        scan.push_back(static_cast<uint8_t>((2 * cell.c + 1) * m + cell.r));
    }
    return scan;
}

}  // namespace

std::vector<uint8_t> squareScan(int n) {
    std::vector<uint8_t> scan;
    for (const Cell& cell : hierarchicalCells(n, levelsUpTo(n, {1, 2, 4, 8, 12})))
        scan.push_back(static_cast<uint8_t>(cell.c * n + cell.r));
    return scan;
}

std::vector<uint8_t> pairScan(int m) { return pairIndices(hierarchicalCells(m, levelsUpTo(m, {1, 2, 4, 6})), m); }

std::vector<uint8_t> squareScanRowsSixSevenLast() {
    std::vector<uint8_t> scan;
    // The remainder by 8 is the row in transposed order. This pass keeps 48 entries in scan order
    // and the loop below adds the other 16, row by row.
    for (const uint8_t index : squareScan(8))
        if (index % 8 < 6) scan.push_back(index);
    for (int r = 6; r < 8; ++r)
        for (int c = 0; c < 8; ++c) scan.push_back(static_cast<uint8_t>(c * 8 + r));
    return scan;
}

std::vector<uint8_t> zigzagScan8() {
    std::vector<uint8_t> scan;
    for (const Cell& cell : hierarchicalCells(8, {8})) scan.push_back(static_cast<uint8_t>(cell.c * 8 + cell.r));
    return scan;
}

std::vector<uint8_t> zigzagPairScan4() { return pairIndices(hierarchicalCells(4, {4}), 4); }

std::vector<int8_t> bandPartition(int count, int first1, int first2, int first3) {
    std::vector<int8_t> partition(count);
    // Each bound reached adds one to the stream number: with 3, 15 and 31, position 2 gives 0,
    // position 15 gives 2 and position 40 gives 3.
    for (int p = 0; p < count; ++p) partition[p] = static_cast<int8_t>((p >= first1) + (p >= first2) + (p >= first3));
    return partition;
}

BlockLayout lumaBlockLayout(CodingProfile profile) {
    switch (profile) {
        case CodingProfile::SingleStream:
            return {64, zigzagScan8(), {}};
        case CodingProfile::MultiStream8x8:
            // A coefficient's symbol goes by the position placed before it, so bounds sit one
            // below a level's size: positions 0 to 3, the 2 x 2 corner, are all coded in stream 0.
            return {64, squareScan(8), bandPartition(64, 3, 15, 31)};
        case CodingProfile::MultiStream12x12:
            return {144, squareScan(12), bandPartition(144, 3, 15, 63)};
        case CodingProfile::MultiStream12x6:
            // With a bound of 63, just the last position names stream 3.
            return {64, squareScanRowsSixSevenLast(), bandPartition(64, 3, 15, 63)};
    }
    throw std::invalid_argument("coding profile");
}

BlockLayout chromaBlockLayout(CodingProfile profile) {
    switch (profile) {
        case CodingProfile::SingleStream:
            return {32, zigzagPairScan4(), {}};
        case CodingProfile::MultiStream8x8:
            return {32, pairScan(4), bandPartition(32, 1, 7, 15)};
        case CodingProfile::MultiStream12x12:
            return {72, pairScan(6), bandPartition(72, 1, 7, 31)};
        case CodingProfile::MultiStream12x6:
            return {32, pairScan(4), bandPartition(32, 1, 7, 31)};
    }
    throw std::invalid_argument("coding profile");
}

}  // namespace vantorix::tools
