// Even/odd column separation of 16-bit sample runs, shared by the chroma
// reconstruction kernels. The kernels work per 2x2 cell, so every run of 16
// plane samples is taken apart into the 8 samples of the even columns and the
// 8 of the odd columns before anything is computed on it.
#pragma once

#include "common/Attributes.h"
#include "simd/VectorLayer.h"

namespace vantorix::reconstruction {

// The 8 even-column and the 8 odd-column samples of a run of 16, in column
// order: even lane i = sample 2i, odd lane i = sample 2i + 1.
struct ColumnPair {
    simd::Int128 even;
    simd::Int128 odd;
};

// Takes apart 16 consecutive 16-bit samples given as their two halves
// (samples 0-7 in low, 8-15 in high): a byte shuffle in each half, then one
// 64-bit merge per output.
VANTORIX_INLINE ColumnPair splitColumns(simd::Int128 low, simd::Int128 high) {
    using namespace simd;
    // Per half: the four even samples into bytes 0-7, the four odd into 8-15.
    const Int128 pattern = setLanes8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    const Int128 l = shuffleBytes(low, pattern);
    const Int128 h = shuffleBytes(high, pattern);
    const Float4 evens = moveLowToHigh(bitCast<Float4>(l), bitCast<Float4>(h));
    return {bitCast<Int128>(evens), unpackHi64(l, h)};
}

// The same for 16 samples in one vector (samples 0-7 in the low half).
VANTORIX_INLINE ColumnPair splitColumns(simd::Int256 samples) {
    return splitColumns(simd::extractHalf(samples, 0), simd::extractHalf(samples, 1));
}

// splitColumns of the 16 samples (32 bytes) at p.
VANTORIX_INLINE ColumnPair loadColumns(const void* p) { return splitColumns(simd::load<simd::Int256>(p)); }

// The 16-lane vector whose lanes 0-7 are low's and lanes 8-15 high's.
VANTORIX_INLINE simd::Int256 joinHalves(simd::Int128 low, simd::Int128 high) {
    using namespace simd;
    return bitCast<Int256>(combineHalves(bitCast<Float4>(high), bitCast<Float4>(low)));
}

}  // namespace vantorix::reconstruction
