// The knee curve in the plane domain. When ProcessingFlags::KneeCurveOnPlanes
// is set, the curve bends the decoded planes themselves (the luma form on Y,
// an odd chroma form on C1 and C2) before reconstruction or de-squeeze, and
// the colour finishing skips its per-channel curve.
//
// Every kernel that bends a sample (plane loaders, de-squeeze resampler,
// luma-ratio reconstructions, band functions, pipelines) calls kneeLuma /
// kneeChroma below rather than restating the arithmetic, so one sample gets
// the same float value whichever kernel bends it. The operation order is part
// of the contract: single precision, one rounding per operation, no fused
// multiply-add, each form computed left to right in the order shown below.
#pragma once

#include "colour/LaneMasks.h"
#include "common/Attributes.h"
#include "simd/VectorLayer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::colour {

// The seven KneeCurve coefficients, each broadcast to all 8 lanes. Built once
// per call by its user (makeKneeCurveParams) on its own stack; read-only to
// the kernels, which take it by pointer or reference.
struct KneeCurveParams {
    simd::Float8 lowSlope;    // linear segment (luma form only)
    simd::Float8 lowOffset;   // linear segment (luma form only)
    simd::Float8 highSquare;  // quadratic segment: square coefficient
    simd::Float8 highSlope;   // quadratic segment: linear coefficient
    simd::Float8 highOffset;  // quadratic segment: constant
    simd::Float8 threshold;   // luma: start of the quadratic segment;
                              // chroma: added to the magnitude of 4·x
    simd::Float8 chromaZero;  // chroma form only: subtracted from the quadratic value
};

inline KneeCurveParams makeKneeCurveParams(const KneeCurve& knee) {
    using simd::Float8;
    using simd::broadcast;
    return {broadcast<Float8>(knee.lowSlope),   broadcast<Float8>(knee.lowOffset),
            broadcast<Float8>(knee.highSquare), broadcast<Float8>(knee.highSlope),
            broadcast<Float8>(knee.highOffset), broadcast<Float8>(knee.threshold),
            broadcast<Float8>(knee.chromaZero)};
}

// Luma form, per lane:
//   x <  threshold: x·lowSlope + lowOffset
//   otherwise:      (x·highSquare + highSlope)·x + highOffset   (nested form)
// The test is an ordered less-than, so x == threshold and NaN inputs take the
// quadratic segment. Both segments are evaluated and one is picked per lane;
// no clamp (the finishing chain's per-channel ceiling is not part of it).
VANTORIX_INLINE simd::Float8 kneeLuma(simd::Float8 x, const KneeCurveParams& c) {
    using namespace simd;
    const Float8 linear = add(mul(x, c.lowSlope), c.lowOffset);
    const Float8 quadratic = add(mul(add(mul(x, c.highSquare), c.highSlope), x), c.highOffset);
    return selectLanes(quadratic, linear, lessThanMask(x, c.threshold));
}

// Chroma form, per lane:
//   a = max(4·x, 0 − 4·x)                  (layer max: the second operand on ties and NaN)
//   t = a + threshold
//   q = (t·highSlope + highOffset) + (t·t)·highSquare
//   y = (q − chromaZero)·s,  s = −0.5 for x < 0, +0.5 otherwise (x = ±0 and NaN: +0.5)
// Odd in x for x ≠ 0; lowSlope and lowOffset are not read. An input of 0 gives
// 0.5·(q(threshold) − chromaZero), so the host makes it 0 by setting
// chromaZero to the quadratic segment's value at threshold.
VANTORIX_INLINE simd::Float8 kneeChroma(simd::Float8 x, const KneeCurveParams& c) {
    using namespace simd;
    const Float8 x4 = mul(x, VecFour);
    const Float8 t = add(max(x4, sub(VecZero, x4)), c.threshold);
    const Float8 q = add(add(mul(t, c.highSlope), c.highOffset), mul(mul(t, t), c.highSquare));
    const Float8 sign = selectLanes(VecHalf, VecMinusHalf, negativeMask(x));
    return mul(sub(q, c.chromaZero), sign);
}

}  // namespace vantorix::colour
