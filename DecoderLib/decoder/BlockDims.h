// Block sizes of every (coding profile, decode scale).
#pragma once

#include <cstdint>

#include "vantorix/DecodeRecords.h"

namespace vantorix::decoder {

// Output block sizes of one (profile, scale), in samples (equal to the
// coefficient counts of the decoded blocks).
struct BlockDims {
    int8_t lumaRows;       // rows of a luma block
    int8_t lumaColumns;    // columns of a macroblock's luma: two blocks side by side
    int8_t chromaRows;     // rows of a colour-difference block
    int8_t chromaColumns;  // columns of a macroblock's colour difference: one block per plane
};
static_assert(sizeof(BlockDims) == 4, "BlockDims is four signed bytes");

// Indexed by scale + 4 * codingProfile (see blockDimsIndex).
inline constexpr BlockDims BlockDimsTable[16] = {
    // SingleStream: Full, Half, Quarter, Eighth
    {8, 16, 4, 8}, {4, 8, 4, 8}, {2, 4, 2, 4}, {1, 2, 1, 2},
    // MultiStream8x8
    {8, 16, 4, 8}, {4, 8, 2, 4}, {2, 4, 1, 2}, {1, 2, 1, 2},
    // MultiStream12x12
    {12, 24, 6, 12}, {8, 16, 4, 8}, {4, 8, 2, 4}, {2, 4, 1, 2},
    // MultiStream12x6
    {6, 24, 6, 12}, {8, 16, 4, 8}, {4, 8, 2, 4}, {2, 4, 1, 2},
};

// True when profile and scale both name a table row (0..3 each).
constexpr bool isKnownProfileAndScale(CodingProfile profile, DecodeScale scale) {
    return static_cast<unsigned>(profile) <= 3u && static_cast<int32_t>(scale) >= 0 &&
           static_cast<int32_t>(scale) <= 3;
}

// Row of the per-(profile, scale) tables. Precondition: isKnownProfileAndScale.
constexpr int blockDimsIndex(CodingProfile profile, DecodeScale scale) {
    return static_cast<int>(scale) + 4 * static_cast<int>(profile);
}

constexpr BlockDims blockDims(CodingProfile profile, DecodeScale scale) {
    return BlockDimsTable[blockDimsIndex(profile, scale)];
}

}  // namespace vantorix::decoder
