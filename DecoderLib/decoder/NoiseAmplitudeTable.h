// The NoiseAmplitudes vectors of DecodeConstants: the per-lane amplitudes
// that the noise fills multiply their random values by.
#pragma once

#include <cstdint>

#include "vantorix/DecodeRecords.h"

namespace vantorix::decoder {

// Luma amplitude a and colour-difference amplitude b of 8.8 noise levels:
// trunc(level * 40/119) and trunc(level * 80/119), single-precision products
// (the factors are the floats nearest 40/119 and 80/119).
inline int32_t lumaNoiseAmplitude(uint16_t lumaNoise) {
    return static_cast<int32_t>(static_cast<float>(lumaNoise) * 0.33613446f);
}
inline int32_t chromaNoiseAmplitude(uint16_t chromaNoise) {
    return static_cast<int32_t>(static_cast<float>(chromaNoise) * 0.6722689f);
}

// Stores vectors 0-4 and 6-11 from the amplitudes a and b (each lane keeps
// the low 16 bits of a, 2a or b); vector 5 is left as it is.
void setNoiseAmplitudes(NoiseAmplitudes* out, int32_t lumaAmplitude, int32_t chromaAmplitude);

}  // namespace vantorix::decoder
