// What the block decoders of both families (multi-stream, BlockDecoding.h;
// SingleStream, SingleStreamBlockDecoding.h) share: the failure value in
// place of a DC predictor, the store rule of a dequantised coefficient, and
// the big-endian load of their bit readers.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/Attributes.h"
#include "decoder/FixedPoint.h"

namespace vantorix::decoder {

// Returned by a block decoder in place of the next DC predictor when a code
// ended past its stream's end or a stream held an invalid code.
inline constexpr int32_t StreamOverrun = 0x7fffffff;

// The stored coefficient of a coded value: the low 16 bits of the 16.16
// product with its rounding, mulFixed16(factor, value), no saturation. The
// low 16 bits do not depend on whether the factor is read as signed or
// unsigned, so the 16.16 word is passed as it is stored.
VANTORIX_INLINE int16_t dequantise(uint32_t factor, int32_t value) {
    return static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint64_t>(mulFixed16(static_cast<int32_t>(factor), value))));
}

// The 8 bytes at `bytes` as a big-endian value (the first byte in bits 63-56).
VANTORIX_INLINE uint64_t loadBigEndian64(const uint8_t* bytes) {
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return __builtin_bswap64(value);
}

}  // namespace vantorix::decoder
