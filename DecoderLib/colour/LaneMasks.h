// Per-lane selection on sign-bit masks, on the vector layer. A mask is any
// vector whose lane sign bits carry the predicate; selectLanes reads only
// those bits.
#pragma once

#include "common/Attributes.h"
#include "simd/VectorLayer.h"

namespace vantorix::colour {

// Lane i all ones exactly when a[i] < b[i], as an ordered compare: false when
// either lane is NaN, and −0 < +0 is false.
VANTORIX_INLINE simd::Float8 lessThanMask(simd::Float8 a, simd::Float8 b) { return simd::cmpLt(a, b); }

// Bit 31 of lane i is set exactly when x[i] < 0: set for negative values and
// −∞, clear for −0, +0 and NaN (min returns its second operand, +0, for those).
VANTORIX_INLINE simd::Float8 negativeMask(simd::Float8 x) { return simd::min(x, simd::VecZero); }

// selectLanes(a, b, mask): lane i = bit 31 of mask[i] set ? b[i] : a[i]; the
// layer's blendLanes, which compiles to one vblendvps.
VANTORIX_INLINE simd::Float8 selectLanes(simd::Float8 a, simd::Float8 b, simd::Float8 mask) {
    return simd::blendLanes(a, b, mask);
}

}  // namespace vantorix::colour
