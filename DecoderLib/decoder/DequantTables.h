// Dequantisation factor tables of DecodeConstants: the luma and
// colour-difference factors of one frame at one decode scale, in float and in
// 16.16 fixed point, in transposed coefficient order (coefficient (r, c) of an
// R-row block at index c * R + r).
#pragma once

#include <cstdint>

#include "simd/VectorConversions.h"
#include "vantorix/DecodeRecords.h"

namespace vantorix::decoder {

// [codingProfile][scale]: low and high byte each name a luma coefficient
// index whose factor is capped like the DC factor when capFirstAc is set;
// 0xff names none.
inline constexpr uint16_t FirstAcCapTable[4][4] = {
    {0x0108, 0x0108, 0x0108, 0xff08},
    {0x0108, 0x0104, 0x0102, 0xffff},
    {0x010c, 0x0108, 0x0104, 0x0102},
    {0xffff, 0x0108, 0x0104, 0x0102},
};

// The FirstAcCapTable word of a profile and scale; 0xffff (no capped AC
// factor) outside the table.
constexpr uint16_t firstAcCapPositions(CodingProfile profile, DecodeScale scale) {
    const unsigned p = static_cast<unsigned>(profile);
    const int32_t s = static_cast<int32_t>(scale);
    return (p > 3 || s < 0 || s > 3) ? uint16_t{0xffff} : FirstAcCapTable[p][s];
}

// A factor in 16.16 fixed point: trunc(factor * 65536) by the processor's
// truncating conversion, so a factor of 32768 or more (outside 16.16) gives
// 0x80000000 rather than undefined behaviour.
inline uint32_t toFixed16(float factor) {
    return static_cast<uint32_t>(simd::truncateToInt32(factor * 65536.0f));
}

// Writes bytes 0x000-0xd7f of *out (the six factor tables) from the header's
// quality, block shape, capFirstAc, DC caps, quantisation levels or own
// matrices, and coding profile. Tables past the block's coefficient count
// (L for luma, 2C for colour difference) are zero. A profile above 3, a
// scale outside 0..3, block shape 3 in a multi-stream frame, or a block
// shape whose matrices are smaller than the profile's blocks give all-zero
// tables.
void buildDequantTables(DecodeConstants* out, DecodeScale scale, const FrameHeader* header);

}  // namespace vantorix::decoder
