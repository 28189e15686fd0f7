// The shared 8-lane constants: 32-byte globals, one value repeated in every
// lane. Each gets its value from its own initialiser while the module loads,
// before a host can reach any kernel, and is never written again, so threads
// read them freely.
// Kernels read them by value (mul(x, VecHalf)); a constant that serves as an
// integer and a float mask is converted with bitCast.
//
// "nearest" marks the single-precision value nearest to the number.
#pragma once

#include "simd/VectorTypes.h"

namespace vantorix::simd {

extern Float8 VecZero;               // 0.0f, all bits 0
extern Int256 VecOneInt;             // i32 1
extern Int256 VecGatherAll;          // i32 0xff000000: every lane's sign bit set, so a gather
                                     // masked by it (and with it as src) loads all 8 lanes
extern Float8 VecMinusHalf;          // −0.5f
extern Float8 VecHalf;               // 0.5f
extern Float8 VecOne;                // 1.0f
extern Float8 VecFour;               // 4.0f
extern Float8 VecLutLastInterpIndex; // 32766.0f: upper clamp of an interpolated OutputLut index
extern Float8 VecLutLastIndex;       // 32767.0f: upper clamp of a nearest OutputLut index
extern Float8 VecMax16;              // 65535.0f
extern Float8 VecSaturationEpsilon;  // 0.0001, nearest (9.99999975e-05f)
extern Float8 VecRangeExpandScale;   // 256/219, nearest (1.16894972f)
extern Float8 VecRangeExpandOffset;  // −16/219, nearest (−0.0730593577f)
extern Float8 VecLut3DInputMax;      // 0.9999, nearest (0.999899983f)
extern Float8 VecMax8;               // 255.0f
extern Float8 VecTwoTo31;            // 2147483648.0f: the first float the i32 truncation cannot hold

}  // namespace vantorix::simd
