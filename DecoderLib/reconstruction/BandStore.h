// Stores of the band functions: one output row of a CellBlock (16 pixels of
// Y, C1 and C2) rounded to 16-bit samples and written into the output planes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/Rows.h"
#include "reconstruction/CellBlock.h"
#include "reconstruction/SampleRanges.h"
#include "simd/VectorLayer.h"

namespace vantorix::reconstruction {

// The three output planes of a band function at the first sample of one row.
struct OutputRow {
    uint16_t* y;
    int16_t* c1;
    int16_t* c2;
};

VANTORIX_INLINE OutputRow outputRow(uint16_t* y, int16_t* c1, int16_t* c2, int32_t row, int32_t pitch) {
    return {common::rowAddress(y, row, pitch), common::rowAddress(c1, row, pitch), common::rowAddress(c2, row, pitch)};
}

namespace band {

// The 16 samples of one row in pixel order (pixel 2i from lane i of even,
// pixel 2i + 1 from lane i of odd), each value clamped to the sample range
// and rounded (roundClamped).
template <class Samples>
VANTORIX_INLINE simd::Int256 roundPixels(simd::Float8 even, simd::Float8 odd) {
    using namespace simd;
    // Per 128-bit half: {e0 o0 e1 o1 | e4 o4 e5 o5} and {e2 o2 e3 o3 | e6 o6 e7 o7},
    // which the pack joins to pixels 0-7 in the low half and 8-15 in the high half.
    const Int256 first = roundClamped<Samples>(unpackLo(even, odd));
    const Int256 second = roundClamped<Samples>(unpackHi(even, odd));
    return Samples::pack(first, second);
}

// Writes pixels [first, end) of a 16-pixel run to dst[first … end − 1]: the
// whole run in one 32-byte store, or, for a run clipped at a plane's edge,
// only the samples inside it.
template <class Sample>
VANTORIX_INLINE void storeRun(Sample* dst, simd::Int256 pixels, int first, int end) {
    if (first == 0 && end == 16) {
        simd::store(dst, pixels);
        return;
    }
    Sample run[16];
    simd::store(run, pixels);
    std::memcpy(dst + first, run + first, sizeof(Sample) * size_t(end - first));
}

}  // namespace band

// One output row of a CellBlock: pixels column … column + 15, pixel 2i from
// lane i of `even` and 2i + 1 from lane i of `odd`, of which [first, end) are
// written. WithY: the Y channel is stored too (rounded and saturated as C1
// and C2); otherwise row.y is left alone.
template <bool WithY>
VANTORIX_INLINE void storeBlockRow(const OutputRow& row, int32_t column, const SiteChannels& even, const SiteChannels& odd,
                          int first = 0, int end = 16) {
    using namespace band;
    if constexpr (WithY) storeRun(row.y + column, roundPixels<UnsignedSamples>(even.y, odd.y), first, end);
    storeRun(row.c1 + column, roundPixels<SignedSamples>(even.c1, odd.c1), first, end);
    storeRun(row.c2 + column, roundPixels<SignedSamples>(even.c2, odd.c2), first, end);
}

}  // namespace vantorix::reconstruction
