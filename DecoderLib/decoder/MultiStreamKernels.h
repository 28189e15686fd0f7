// The multi-stream decode kernels (MultiStream8x8, MultiStream12x12,
// MultiStream12x6): rows 4 to 15 of the pixel and coefficient kernel tables.
//
// Every member is one driver instantiated per (profile, scale, smoothing):
// it sets up the bit reader over the job's streams (FrameHeader::streamCount,
// DecodeJob::streamOffset / streamSize), advances the job's noise generator
// by one discarded step, and then decodes macroblock after macroblock in row
// order: the noise fill of its four blocks, luma block 0 and 1 (one DC chain),
// C1 and C2 (a chain each; every chain starts at 0 in each job), and the
// side-information bits from stream 0. Pixel members inverse-transform each
// block into Y, C1 or C2 right after decoding it (the two luma blocks of a
// 12x12 macroblock, and the C1 and C2 blocks of 8x4 and 12x6 ones, together
// once the second is decoded) and, where the output blocks are 8 samples or
// more, smooth the block edges of Y after the last row;
// coefficient members leave the dequantised, noise-filled blocks in the job's
// coefficient slots:
//
//   profile, scale                          entries per slot  luma0 luma1 C1  C2
//   8x8 Full; 12x12, 12x6 Half              192               64    64    32  32
//   8x8 Half; 12x12, 12x6 Quarter           48                16    16    8   8
//   8x8 Quarter; 12x12, 12x6 Eighth         12                4     4     2   2
//   8x8 Eighth                              6                 1     1     2   2 (the luma DCs)
//   12x12 Full                              432               144   144   72  72
//
// each block whole in transposed order (coefficient (r, c) of an R-row block at
// c * R + r), macroblock m of row j at coefficients + (j * macroblockPitch + m)
// * entries. Pixels: macroblock (j, m) puts its two luma blocks next to each
// other from Y row j * LR, at columns m * LC and m * LC + LC / 2, and its C1
// and C2 blocks at row j * CR, column m * CC (vantorix/DecodeSizes.h); yStride and
// cStride samples between rows.
//
// Side information: the members whose output blocks are 8x8, 12x12 (or 12x6)
// and the coefficient members of the same rows store each macroblock's
// sideInfoBits bits (first bit most significant) as an unsigned value,
// little-endian in sideInfoBytes bytes at sideInfo + (j * macroblockPitch + m)
// * sideInfoBytes; given a null sideInfo they store nothing. Every other
// member reads the bits and drops them. The smoothing after the last row
// reads back the byte count of the member's column only from a job that
// stores at least that many (DecodeKernel, vantorix/Vantorix.h).
//
// Result: true when every macroblock was decoded. false when a block's code
// ran past its stream's end or was invalid: decoding stops at that block, the
// noise state has advanced for the whole failing macroblock (so it is the
// same as if the macroblock's remaining blocks had been decoded), the failing
// macroblock's outputs and side information carry no meaning, no later
// macroblock is touched, and Y is not smoothed. Every earlier macroblock is
// complete. Memory read: the 8 bytes at bitstream and at most the 8 bytes
// after each stream's end, whatever the streams hold.
//
// Noise state: 1 + steps x macroblocks reached, steps = 20 for the members
// with 8x8 / 12x12 / 4x4 luma blocks, 12 for 2x2, 0 for MultiStream8x8 at
// Eighth; independent of the stream contents and of the amplitudes.
//
// MultiStream12x6 at Full is not decoded: the module has no scan, partition or
// transform for those blocks, so both of its cells hold refuseDecode.
//
// Stack scratch only, no allocation, no global state: jobs on disjoint outputs
// decode concurrently.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::decoder {

// [codingProfile - 1][scale][side-information bytes per macroblock, 0..2]
extern const DecodeKernel kMultiStreamPixelKernels[3][4][3];
// [codingProfile - 1][scale]
extern const DecodeKernel kMultiStreamCoefficientKernels[3][4];

}  // namespace vantorix::decoder
