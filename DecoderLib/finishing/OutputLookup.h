// The output lookup table read as 32768 f32 values, indexed by a scaled
// channel value: linearly interpolated between neighbouring entries, or the
// one entry at the truncated index. The float route of the finishing chain
// looks every channel up with one of them; the f32 packers of the integer
// route use the interpolated form.
//
// Both read all eight lanes on every call, one scalar load per lane and
// entry, and every index they read lies in 0..32767 whatever x and scale
// hold: table must point to 32768 readable f32 values. Reentrant.
#pragma once

#include <array>

#include "common/Attributes.h"
#include "simd/VectorLayer.h"

namespace vantorix::finishing {

// lookupLutLinear(x, scale, table), per lane:
//   v = min(max(x·scale, 0), 32766)       (NaN and −0 give +0: the layer's
//                                          max returns its second operand)
//   i = v truncated to an integer (0..32766);  f = v − i, exact, in [0, 1)
//   result = (T[i + 1] − T[i])·f + T[i]
// Values at or above 32766, +∞ included, give T[32766] (entry 32767 is read as
// its upper neighbour with weight 0, so a non-finite T[32767] − T[32766]
// still reaches the result as NaN); negative values, −0 and NaN give T[0].
namespace detail {

// lookupLutLinear from the scaled value v = x·scale.
VANTORIX_INLINE simd::Float8 lookupLinearScaled(simd::Float8 scaled, const float* table) {
    using namespace simd;
    const Float8 v = clampNanToLow(scaled, VecZero, VecLutLastInterpIndex);
    const Int256 index = toIntTrunc(v);
    const Float8 fraction = sub(v, toFloat(index));
    const std::array<Float8, 2> entries = gatherAdjacent32<2>(table, index, 4);  // T[i], T[i + 1]
    return add(mul(sub(entries[1], entries[0]), fraction), entries[0]);
}

// lookupLutNearest from the scaled value v = x·scale.
VANTORIX_INLINE simd::Float8 lookupNearestScaled(simd::Float8 scaled, const float* table) {
    using namespace simd;
    const Float8 v = clampNanToLow(scaled, VecZero, VecLutLastIndex);
    return gatherAdjacent32<1>(table, toIntTrunc(v), 4)[0];
}

}  // namespace detail

VANTORIX_INLINE simd::Float8 lookupLutLinear(simd::Float8 x, simd::Float8 scale, const float* table) {
    return detail::lookupLinearScaled(simd::mul(x, scale), table);
}

// lookupLutNearest(x, scale, table), per lane:
//   v = min(max(x·scale, 0), 32767);  result = T[v truncated toward zero]
// 0.99999 gives T[0], 32766.5 T[32766]; 32767 and above, +∞ included, give
// T[32767]; negative values, −0 and NaN give T[0].
VANTORIX_INLINE simd::Float8 lookupLutNearest(simd::Float8 x, simd::Float8 scale, const float* table) {
    return detail::lookupNearestScaled(simd::mul(x, scale), table);
}

// The lookups with the scale 1.0, as the float route of the finishing chain
// calls them: x·1 is x for every lane (NaN stays a NaN, which the max with 0
// turns into 0 all the same), so the product is left out and the results are
// those of lookupLutLinear(x, VecOne, table) and lookupLutNearest(x, VecOne,
// table) bit for bit.
VANTORIX_INLINE simd::Float8 lookupLutLinearUnscaled(simd::Float8 x, const float* table) {
    return detail::lookupLinearScaled(x, table);
}
VANTORIX_INLINE simd::Float8 lookupLutNearestUnscaled(simd::Float8 x, const float* table) {
    return detail::lookupNearestScaled(x, table);
}

}  // namespace vantorix::finishing
