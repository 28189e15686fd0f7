// How the blocks of each coding profile are laid out in the coefficient
// streams: scan orders (stream position -> coefficient index, transposed
// order: coefficient (r, c) of an R-row block at c * R + r) and, for the
// multi-stream profiles, the stream partition (entry p: the stream holding
// the symbol after a coefficient at position p).
#pragma once

#include <cstdint>
#include <vector>

#include "vantorix/DecodeRecords.h"

namespace vantorix::tools {

// Hierarchical square scan of an n x n block (n = 2, 4, 8, 12).
std::vector<uint8_t> squareScan(int n);
// Hierarchical pair scan of an m-row, 2m-column block (m = 1, 2, 4, 6).
std::vector<uint8_t> pairScan(int m);
// The 8x8 square scan with the cells of rows 6 and 7 moved to the end.
std::vector<uint8_t> squareScanRowsSixSevenLast();
// Single-stream scans: zigzag of the 8x8 luma block, and zigzag of the
// column pairs of the 4-row, 8-column colour-difference block.
std::vector<uint8_t> zigzagScan8();
std::vector<uint8_t> zigzagPairScan4();

// The stream partition of positions [0, count) with bands starting at
// first1, first2 and first3 (streams 1, 2, 3).
std::vector<int8_t> bandPartition(int count, int first1, int first2, int first3);

// The coded layout of one block: count stream positions (at the largest
// scale that the profile decodes completely), its scan and partition.
struct BlockLayout {
    int count = 0;
    std::vector<uint8_t> scan;
    std::vector<int8_t> partition;  // empty for SingleStream
};

// Full layouts per profile. MultiStream12x6 is laid out as its Half blocks
// (64 luma, 32 colour-difference positions), the largest it decodes into
// planes. SingleStream: 64 luma and 32 colour-difference positions, no
// partition.
BlockLayout lumaBlockLayout(CodingProfile profile);
BlockLayout chromaBlockLayout(CodingProfile profile);

}  // namespace vantorix::tools
