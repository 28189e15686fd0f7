// Plain statement of the noise generator and the byte reduction of the
// coefficient noise fill, for the tests: xoroshiro128+ as published
// (a = 55, b = 14, c = 36), and a random byte reduced to [-26, 26].
#pragma once

#include <cstdint>

#include "vantorix/DecodeRecords.h"

namespace vantorix::test::reference {

struct ReferenceGenerator {
    uint64_t s[2];
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t next() {
        const uint64_t s0 = s[0];
        uint64_t s1 = s[1];
        const uint64_t result = s0 + s1;
        s1 ^= s0;
        s[0] = rotl(s0, 55) ^ s1 ^ (s1 << 14);
        s[1] = rotl(s1, 36);
        return result;
    }
};

// A job's noise state after `steps` steps.
inline NoiseState advanced(NoiseState state, long steps) {
    ReferenceGenerator generator{{state.s0, state.s1}};
    for (long i = 0; i < steps; ++i) generator.next();
    return {generator.s[0], generator.s[1]};
}

inline int reduceNoiseByte(uint8_t x) {
    if (x == 0) return 0;
    int m = x & 63;
    if (m > 57) m -= 57;
    if (m > 45) m -= 45;
    if (m > 26) m -= 27;
    return x < 128 ? m : -m;
}

}  // namespace vantorix::test::reference
