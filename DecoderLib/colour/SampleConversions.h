// Exact conversions of 16-bit plane samples to 8-lane float vectors, shared
// by every kernel that reads the planes into floats (plane block loaders,
// de-squeeze resampler, chroma reconstructions). Every 16-bit value is a
// float, so no conversion rounds.
#pragma once

#include <cstdint>

#include "common/Attributes.h"
#include "simd/VectorLayer.h"

namespace vantorix::colour {

// 8 signed 16-bit lanes, sign-extended, to float.
VANTORIX_INLINE simd::Float8 signedToFloat(simd::Int128 lanes) {
    return simd::toFloat(simd::widen16To32<simd::Int256>(lanes));
}

// 8 unsigned 16-bit lanes, zero-extended, to float (65535 gives 65535.0).
VANTORIX_INLINE simd::Float8 unsignedToFloat(simd::Int128 lanes) { return simd::toFloat(simd::widenU16To32(lanes)); }

// The 8 consecutive samples at p (no alignment), converted. Reads exactly 16 bytes.
VANTORIX_INLINE simd::Float8 loadSamplesU16(const uint16_t* p) { return unsignedToFloat(simd::load<simd::Int128>(p)); }
VANTORIX_INLINE simd::Float8 loadSamplesS16(const int16_t* p) { return signedToFloat(simd::load<simd::Int128>(p)); }

}  // namespace vantorix::colour
