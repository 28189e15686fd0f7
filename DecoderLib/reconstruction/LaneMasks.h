// Per-lane selection on sign-bit masks, composed from the vector layer's
// operations (the layer offers no float compare). A mask is any vector whose
// lane sign bits carry the predicate; selectLanes reads only those bits.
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

// selectLanes(a, b, mask): lane i = bit 31 of mask[i] set ? b[i] : a[i], the
// per-lane result of the layer's blendLanes. Composed from byte operations
// because GCC 12 without AVX2 lowers blendLanes (vblendvps) to a chain of
// per-lane branches, which costs several times more on data whose predicate
// varies: here byte 3 of each mask lane (holding bit 31) is copied to the
// lane's four bytes and the bytes are blended on their bit 7.
inline simd::Float8 selectLanes(simd::Float8 a, simd::Float8 b, simd::Float8 mask) {
    using namespace simd;
    const Int256 signByteOfLane =
        setLanes32(0x03030303, 0x07070707, 0x0b0b0b0b, 0x0f0f0f0f, 0x03030303, 0x07070707, 0x0b0b0b0b, 0x0f0f0f0f);
    const Int256 laneMask = shuffleBytes(bitCast<Int256>(mask), signByteOfLane);
    return bitCast<Float8>(blendBytes(bitCast<Int256>(a), bitCast<Int256>(b), laneMask));
}

}  // namespace vantorix::reconstruction
