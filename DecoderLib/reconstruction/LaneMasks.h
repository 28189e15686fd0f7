// Per-lane selection masks for blendLanes, composed from the vector layer's
// float operations (the layer offers no float compare). blendLanes reads only
// bit 31 of each mask lane, so a mask here is any vector whose lane sign bits
// carry the predicate.
#pragma once

#include "services/VectorLayer.h"

namespace vantorix::reconstruction {

// Bit 31 of lane i is set exactly when a[i] < b[i], as an ordered compare:
// false when either lane is NaN, and −0 < +0 is false.
//
// Why it holds: with gradual underflow, a − b is a non-zero negative value
// (−∞ included) exactly when a < b; otherwise it is positive, +0, NaN (either
// operand NaN, or ∞ − ∞) or −0 (only for a = −0, b = +0). min(d, +0) returns d
// when d < +0 and +0 in every other case, NaN and −0 included. Under a host
// that enables flush-to-zero, a difference below 2^−126 in magnitude reads as
// "not less"; the module never changes the floating-point control word itself.
inline simd::Float8 lessThanMask(simd::Float8 a, simd::Float8 b) {
    return simd::min(simd::sub(a, b), simd::VecZero);
}

// Bit 31 of lane i is set exactly when x[i] < 0: set for negative values and
// −∞, clear for −0, +0 and NaN (min returns its second operand, +0, for those).
inline simd::Float8 negativeMask(simd::Float8 x) { return simd::min(x, simd::VecZero); }

}  // namespace vantorix::reconstruction
