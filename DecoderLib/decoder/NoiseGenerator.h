// The noise generator of the decode kernels: xoroshiro128+ with the
// parameters 55, 14, 36, its state in DecodeJob::noiseState. An all-zero
// state stays zero.
#pragma once

#include <cstdint>

#include "common/Attributes.h"
#include "vantorix/DecodeRecords.h"

namespace vantorix::decoder {

VANTORIX_INLINE uint64_t rotateLeft64(uint64_t value, int count) {
    return (value << count) | (value >> (64 - count));
}

// One step on the two state words: returns s0 + s1 and advances them.
VANTORIX_INLINE uint64_t nextNoiseOutput(uint64_t& s0, uint64_t& s1) {
    const uint64_t output = s0 + s1;
    const uint64_t t = s1 ^ s0;
    s0 = rotateLeft64(s0, 55) ^ t ^ (t << 14);
    s1 = rotateLeft64(t, 36);
    return output;
}

VANTORIX_INLINE uint64_t nextNoiseOutput(NoiseState& state) { return nextNoiseOutput(state.s0, state.s1); }

// Advances the state by steps outputs, discarding them.
VANTORIX_INLINE void advanceNoise(NoiseState& state, int steps) {
    uint64_t s0 = state.s0, s1 = state.s1;
    for (int i = 0; i < steps; ++i) nextNoiseOutput(s0, s1);
    state.s0 = s0;
    state.s1 = s1;
}

}  // namespace vantorix::decoder
