// Parameter vectors that the callers of the reconstruction kernels (output
// pipelines and band functions) build once per call from the ProcessingState:
// the luma floor and black level go to the float kernels broadcast unchanged
// (simd::broadcast<Float8>), and to the 16-bit kernels in the form below.
#pragma once

#include <cstdint>

#include "simd/VectorLayer.h"

namespace vantorix::reconstruction {

// The 16-bit form of a float setting: int32_t(x) (truncation), then its low
// 16 bits (2.7 gives 2, -2.7 gives -2, 70000 gives 4464). NaN, infinities and values outside the 32-bit range
// truncate to -2147483648 as the processor's conversion does, so they give 0
// rather than undefined behaviour.
inline int16_t truncatedSample16(float value) {
    using namespace simd;
    const int32_t whole = firstLane32(toIntTrunc(broadcast<Float4>(value)));
    return int16_t(uint16_t(uint32_t(whole)));
}

// truncatedSample16(value) in all 16 lanes.
inline simd::Int256 broadcastTruncated16(float value) {
    return simd::broadcast16<simd::Int256>(truncatedSample16(value));
}

}  // namespace vantorix::reconstruction
