// Vertical de-squeeze resampler: for one 16-column strip of one plane, turns
// the den input rows of a group into the num output rows of its DesqueezeMode
// (4:3, 3:2, 8:5, 5:3, 9:5, 2:1) with fixed, stored Lanczos-2 weights.
//
// The output pipelines call it on their de-squeeze path once per group of den
// rows and 16-column strip: a U16 member on Y and an S16 member on C1 and C2,
// the Curve members only when the knee curve is applied in the plane domain to
// full-resolution planes.
#pragma once

#include <cstdint>

#include "colour/KneeCurve.h"
#include "vantorix/Geometry.h"

namespace vantorix::reconstruction {

// Five rows of 16 samples of 16 bits, row-major: samples[i][j] is column j of
// the strip in output row i of one call. The U16 members store unsigned
// samples, the S16 members the two's-complement bits of signed samples; read
// them through unsignedRow / signedRow. A call writes rows 0 … num − 1 only;
// the others keep what they held.
struct alignas(32) ResampledRows {
    static constexpr int kRows = 5;
    static constexpr int kSamples = 16;
    uint16_t samples[kRows][kSamples];

    uint16_t* unsignedRow(int i) { return samples[i]; }
    const uint16_t* unsignedRow(int i) const { return samples[i]; }
    int16_t* signedRow(int i) { return reinterpret_cast<int16_t*>(samples[i]); }
    const int16_t* signedRow(int i) const { return reinterpret_cast<const int16_t*>(samples[i]); }
};
static_assert(sizeof(ResampledRows) == 160, "5 rows of 16 samples of 16 bits");

// The four members share one contract:
//
//   out     destination; rows 0 … num − 1 are written, nothing else.
//   src     the plane's row 0, at the strip's first column (any alignment);
//           row r is at src + r × stride.
//   stride  samples from one plane row to the next.
//   row     first input row of the group (tap offsets count from it).
//   minRow, maxRow  first and last valid row. Every row read is clamped into
//           [minRow, maxRow] (callers keep minRow ≤ row ≤ maxRow, so rows
//           above the group clamp to minRow and rows below it to maxRow);
//           16 samples are read from each selected row, and rows outside the
//           range are never touched.
//   mode    DesqueezeMode 1 … 6. Any other value (Disabled included) returns
//           at once: nothing is read and out is left untouched.
//   curve   read by the Curve members only (may be null for the others).
//
// Per output row i and lane j: s = Σ w_k·v_k over the row's stored taps
// (k, w_k), v_k being input row row + k (clamped) converted exactly to float
// and, in the Curve members, bent by the knee form (each input row bent once
// per call). Sum order, fixed so that results are deterministic: the
// products w_k·v_k in ascending offset k, accumulated left to right starting
// from the first product, each product and sum rounded to single precision
// (no grouping of taps that share a weight). s is then rounded to nearest,
// ties to even, and saturated to the member's range (0 … 65535 for U16,
// −32768 … 32767 for S16). In the Curve members, where extreme curve
// coefficients can make s infinite or NaN, s is clamped to the range before
// rounding: +∞ stores the maximum, −∞ and NaN store the minimum.
using ResampleRowsU16Fn = void (*)(ResampledRows* out, const uint16_t* src, int32_t stride, int32_t row,
                                   int32_t minRow, int32_t maxRow, DesqueezeMode mode,
                                   const colour::KneeCurveParams* curve);
using ResampleRowsS16Fn = void (*)(ResampledRows* out, const int16_t* src, int32_t stride, int32_t row,
                                   int32_t minRow, int32_t maxRow, DesqueezeMode mode,
                                   const colour::KneeCurveParams* curve);

// Y: unsigned samples, zero-extended.
void resampleRowsU16(ResampledRows* out, const uint16_t* src, int32_t stride, int32_t row, int32_t minRow,
                     int32_t maxRow, DesqueezeMode mode, const colour::KneeCurveParams* curve);
// Y, with the luma knee form on every input sample.
void resampleRowsU16Curve(ResampledRows* out, const uint16_t* src, int32_t stride, int32_t row, int32_t minRow,
                          int32_t maxRow, DesqueezeMode mode, const colour::KneeCurveParams* curve);
// C1, C2: signed samples, sign-extended.
void resampleRowsS16(ResampledRows* out, const int16_t* src, int32_t stride, int32_t row, int32_t minRow,
                     int32_t maxRow, DesqueezeMode mode, const colour::KneeCurveParams* curve);
// C1, C2, with the chroma knee form on every input sample.
void resampleRowsS16Curve(ResampledRows* out, const int16_t* src, int32_t stride, int32_t row, int32_t minRow,
                          int32_t maxRow, DesqueezeMode mode, const colour::KneeCurveParams* curve);

}  // namespace vantorix::reconstruction
