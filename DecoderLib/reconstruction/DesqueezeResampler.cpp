// The four de-squeeze resampler members, built from one template over the
// sample type, the knee-curve variant and the mode's filter. Each mode is one
// straight-line path: the call's input rows are loaded, converted (and bent)
// once into 8-lane vectors, every output row is an unrolled chain of
// products with broadcast weight constants and their sums (never fused), and
// nothing branches per sample.
#include "reconstruction/DesqueezeResampler.h"

#include <utility>

#include "colour/SampleConversions.h"
#include "common/Attributes.h"
#include "common/Rows.h"
#include "reconstruction/DesqueezeWeights.h"
#include "reconstruction/SampleRanges.h"
#include "simd/VectorLayer.h"

namespace vantorix::reconstruction {
namespace {

using namespace simd;

// Y: unsigned samples, luma knee form, unsigned saturation.
struct UnsignedRows : UnsignedSamples {
    static Float8 load(const Sample* p) { return colour::loadSamplesU16(p); }
    static Float8 bend(Float8 v, const colour::KneeCurveParams& curve) { return colour::kneeLuma(v, curve); }
    static uint16_t* row(ResampledRows* out, int i) { return out->unsignedRow(i); }
};

// C1, C2: signed samples, chroma knee form, signed saturation.
struct SignedRows : SignedSamples {
    static Float8 load(const Sample* p) { return colour::loadSamplesS16(p); }
    static Float8 bend(Float8 v, const colour::KneeCurveParams& curve) { return colour::kneeChroma(v, curve); }
    static int16_t* row(ResampledRows* out, int i) { return out->signedRow(i); }
};

// Input row row + offset, clamped into [minRow, maxRow]. 64-bit arithmetic,
// so no row or stride combination overflows on the way.
template <class Sample>
const Sample* clampedRow(const Sample* src, int32_t stride, int32_t row, int offset, int32_t minRow,
                         int32_t maxRow) {
    int64_t r = int64_t{row} + offset;
    r = r < minRow ? minRow : r;
    r = r > maxRow ? maxRow : r;
    return common::rowAddress(src, r, stride);
}

template <class Filter, int I>
constexpr int firstTap() {
    int k = 0;
    while (Filter::kWeights[I][k] == 0.0f) ++k;
    return k;
}

// acc + the products of taps K … of output row I, in ascending offset.
template <class Filter, int I, int K>
VANTORIX_INLINE Float8 accumulateTaps(Float8 acc, const Float8* v) {
    if constexpr (K == Filter::kOffsets) {
        return acc;
    } else if constexpr (Filter::kWeights[I][K] == 0.0f) {
        return accumulateTaps<Filter, I, K + 1>(acc, v);
    } else {
        const Float8 product = mul(broadcast<Float8>(Filter::kWeights[I][K]), v[K]);
        return accumulateTaps<Filter, I, K + 1>(add(acc, product), v);
    }
}

// Σ w_k·v_k of output row I: the first product, then each further one added
// in ascending offset (the sum order DesqueezeResampler.h gives).
template <class Filter, int I>
VANTORIX_INLINE Float8 rowSum(const Float8* v) {
    constexpr int first = firstTap<Filter, I>();
    return accumulateTaps<Filter, I, first + 1>(mul(broadcast<Float8>(Filter::kWeights[I][first]), v[first]), v);
}

// Rounds 8 sums to nearest (ties to even), saturates them to the sample
// range and stores them as 8 samples at dst.
template <class Samples, bool kCurve>
VANTORIX_INLINE void storeSamples(typename Samples::Sample* dst, Float8 s) {
    // Only bent inputs can reach ±2^31, ±∞ or NaN: the plain members' sums of
    // 16-bit samples stay far inside the 32-bit range, and the pack saturates.
    const Int256 rounded = kCurve ? roundClamped<Samples>(s) : toIntRound(s);
    store(dst, Samples::pack(extractHalf(rounded, 0), extractHalf(rounded, 1)));
}

template <class Filter, class Samples, bool kCurve, int... I>
VANTORIX_INLINE void storeRows(ResampledRows* out, const Float8* lanes0to7, const Float8* lanes8to15,
                                    std::integer_sequence<int, I...>) {
    ((storeSamples<Samples, kCurve>(Samples::row(out, I), rowSum<Filter, I>(lanes0to7)),
      storeSamples<Samples, kCurve>(Samples::row(out, I) + 8, rowSum<Filter, I>(lanes8to15))),
     ...);
}

template <class Filter, class Samples, bool kCurve>
void resampleGroup(ResampledRows* out, const typename Samples::Sample* src, int32_t stride, int32_t row,
                   int32_t minRow, int32_t maxRow, const colour::KneeCurveParams* curve) {
    Float8 lanes0to7[Filter::kOffsets];
    Float8 lanes8to15[Filter::kOffsets];
    for (int k = 0; k < Filter::kOffsets; ++k) {
        const auto* p = clampedRow(src, stride, row, Filter::kFirstOffset + k, minRow, maxRow);
        lanes0to7[k] = Samples::load(p);
        lanes8to15[k] = Samples::load(p + 8);
        if constexpr (kCurve) {
            lanes0to7[k] = Samples::bend(lanes0to7[k], *curve);
            lanes8to15[k] = Samples::bend(lanes8to15[k], *curve);
        }
    }
    storeRows<Filter, Samples, kCurve>(out, lanes0to7, lanes8to15, std::make_integer_sequence<int, Filter::kNum>{});
}

template <class Samples, bool kCurve>
void resample(ResampledRows* out, const typename Samples::Sample* src, int32_t stride, int32_t row, int32_t minRow,
              int32_t maxRow, DesqueezeMode mode, const colour::KneeCurveParams* curve) {
    switch (mode) {
        case DesqueezeMode::Factor133:
            return resampleGroup<desqueeze::Filter4to3, Samples, kCurve>(out, src, stride, row, minRow, maxRow, curve);
        case DesqueezeMode::Factor150:
            return resampleGroup<desqueeze::Filter3to2, Samples, kCurve>(out, src, stride, row, minRow, maxRow, curve);
        case DesqueezeMode::Factor160:
            return resampleGroup<desqueeze::Filter8to5, Samples, kCurve>(out, src, stride, row, minRow, maxRow, curve);
        case DesqueezeMode::Factor166:
            return resampleGroup<desqueeze::Filter5to3, Samples, kCurve>(out, src, stride, row, minRow, maxRow, curve);
        case DesqueezeMode::Factor180:
            return resampleGroup<desqueeze::Filter9to5, Samples, kCurve>(out, src, stride, row, minRow, maxRow, curve);
        case DesqueezeMode::Factor200:
            return resampleGroup<desqueeze::Filter2to1, Samples, kCurve>(out, src, stride, row, minRow, maxRow, curve);
        case DesqueezeMode::Disabled:
            break;
    }
    // Disabled and every value outside 1 … 6: nothing read, nothing written.
}

}  // namespace

void resampleRowsU16(ResampledRows* out, const uint16_t* src, int32_t stride, int32_t row, int32_t minRow,
                     int32_t maxRow, DesqueezeMode mode, const colour::KneeCurveParams* curve) {
    resample<UnsignedRows, false>(out, src, stride, row, minRow, maxRow, mode, curve);
}

void resampleRowsU16Curve(ResampledRows* out, const uint16_t* src, int32_t stride, int32_t row, int32_t minRow,
                          int32_t maxRow, DesqueezeMode mode, const colour::KneeCurveParams* curve) {
    resample<UnsignedRows, true>(out, src, stride, row, minRow, maxRow, mode, curve);
}

void resampleRowsS16(ResampledRows* out, const int16_t* src, int32_t stride, int32_t row, int32_t minRow,
                     int32_t maxRow, DesqueezeMode mode, const colour::KneeCurveParams* curve) {
    resample<SignedRows, false>(out, src, stride, row, minRow, maxRow, mode, curve);
}

void resampleRowsS16Curve(ResampledRows* out, const int16_t* src, int32_t stride, int32_t row, int32_t minRow,
                          int32_t maxRow, DesqueezeMode mode, const colour::KneeCurveParams* curve) {
    resample<SignedRows, true>(out, src, stride, row, minRow, maxRow, mode, curve);
}

}  // namespace vantorix::reconstruction
