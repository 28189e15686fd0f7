// The smoothBlockEdges family: softens the block boundaries of plane Y inside
// one decode job, after a pixel kernel has written all its macroblock rows.
//
// A macroblock is two BW x BH output blocks side by side (MW = 2 BW wide).
// Every sample next to a boundary is replaced by a weighted mean, in
// sixteenths, of itself (centre weight c) and its two neighbours across the
// boundary (side weight s):
//   b' = ((a + c0) * s + b * c) >> 4,   c0' = ((d + b) * s + c0 * c) >> 4
// for the samples a, b | c0, d across the boundary. Fixed members use s = 4,
// c = 8; coded members pick, per edge segment, the pair
// frameHeader->edgeWeights.pair[k] (low byte s, high byte c) by the 2-bit code
// k stored in the macroblock's side information.
//
// Pass 1 filters the boundaries between macroblock rows (16-bit arithmetic
// that wraps modulo 65536, with the codes of the macroblock below). Pass 2
// then filters, in every macroblock row but the job's first and last, the
// boundary between the two blocks and the right edge of every macroblock but
// the row's last (32-bit arithmetic, low 16 bits stored, the codes of that
// macroblock). Nothing else changes: a one-row job is left as it is, a
// two-row job gets only its horizontal boundary.
//
// Side information (coded members), n = 1 or 2 bytes per macroblock at
// sideInfo + (row * macroblockPitch + column) * n:
//   one byte   bits 7-6 top edge of the left block, 5-4 edge between the
//              blocks, 3-2 top edge of the right block, 1-0 right edge of the
//              macroblock.
//   two bytes  v = 256 * byte0 + byte1: bits 15-14 and 13-12 the two halves
//              (columns 0 .. BW/2 - 1, BW/2 .. BW - 1) of the left block's top
//              edge, 11-10 and 9-8 the upper and lower half (rows) of the edge
//              between the blocks, 7-6 and 5-4 the halves of the right block's
//              top edge, 3-2 and 1-0 the upper and lower half of the right edge.
//
// Contract: reads yPlane, yStride, macroblocksPerRow, macroblockRows and, for
// the coded members, sideInfoBytes, sideInfo, macroblockPitch and
// frameHeader->edgeWeights; reads and writes Y only inside the job's
// macroblock rows and columns. A coded member reads its n bytes per
// macroblock (at stride n) only when the job stores at least n
// (sideInfoBytes >= n) and sideInfo is not null; otherwise it smooths with the
// fixed weights and reads neither sideInfo nor frameHeader. So it reads no
// side-information byte outside the job's own slots. Reentrant; jobs on disjoint rows may be smoothed
// concurrently. No allocation.
#pragma once

#include <cstdint>

#include "vantorix/DecodeRecords.h"

namespace vantorix::decoder {

// Shape of the output blocks whose edges are smoothed.
enum class EdgeBlockShape : uint8_t {
    Block8x8 = 0,
    Block12x12 = 1,
    Block12x6 = 2,  // 12 wide, 6 high
};

// Where the weights come from; the value is the side-information bytes per
// macroblock, which is also the PixelKernelTable column.
enum class EdgeWeightSource : uint8_t {
    Fixed = 0,
    OneByte = 1,
    TwoByte = 2,
};

// The members, named at compile time by the kernel drivers:
// smoothBlockEdges<EdgeBlockShape::Block8x8, EdgeWeightSource::OneByte>(job).
template <EdgeBlockShape shape, EdgeWeightSource weights>
void smoothBlockEdges(DecodeJob* job);

#define VANTORIX_EDGE_SMOOTHING_MEMBERS(X) \
    X(Block8x8, Fixed)                     \
    X(Block8x8, OneByte)                   \
    X(Block8x8, TwoByte)                   \
    X(Block12x12, Fixed)                   \
    X(Block12x12, OneByte)                 \
    X(Block12x12, TwoByte)                 \
    X(Block12x6, Fixed)                    \
    X(Block12x6, OneByte)                  \
    X(Block12x6, TwoByte)

#define VANTORIX_DECLARE_EDGE_SMOOTHING(shape, weights) \
    extern template void smoothBlockEdges<EdgeBlockShape::shape, EdgeWeightSource::weights>(DecodeJob*);
VANTORIX_EDGE_SMOOTHING_MEMBERS(VANTORIX_DECLARE_EDGE_SMOOTHING)
#undef VANTORIX_DECLARE_EDGE_SMOOTHING

}  // namespace vantorix::decoder
