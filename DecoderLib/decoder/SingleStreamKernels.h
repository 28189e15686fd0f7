// The SingleStream decode kernels: rows 0 to 3 of the pixel and coefficient
// kernel tables, indexed by scale (and, for pixel output, by the
// side-information column 0..2).
//
// Contract of every member (a DecodeKernel): decodes the job's
// macroblocksPerRow x macroblockRows macroblocks from its one stream
// (streamOffset[0], streamSize[0] from bitstream; streams 1 to 3 and the
// frame header are not read, except the header's edge weights by the coded
// smoothing columns), advances job->noiseState by 1 step plus 10 per
// macroblock reached (6 at Eighth), and returns false after the first
// macroblock in which a code ends past the stream or is no code at all
// (true otherwise). Reads after the stream's end only within the SingleStream
// slack of DecodeKernel (vantorix/Vantorix.h). Pixel output: Y blocks of 8, 4, 2, 1 samples square, C1 and
// C2 blocks of 8x4, 8x4, 4x2, 2x1 (so C1 and C2 have Y's size below Full);
// the Full members smooth Y after the last row (column 0 fixed weights, 1 and
// 2 the coded ones). Coefficient output: 192 entries per macroblock at Full,
// Half and Quarter, 12 at Eighth, at (row * macroblockPitch + column) slots.
// Side information is stored at Full only (sideInfo may be null with
// sideInfoBits 0); the coded smoothing columns read it back only from a job
// that stores their byte count (DecodeKernel, vantorix/Vantorix.h). Reentrant, no allocation.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::decoder {

extern const DecodeKernel kSingleStreamPixelKernels[4][3];
extern const DecodeKernel kSingleStreamCoefficientKernels[4];

}  // namespace vantorix::decoder
