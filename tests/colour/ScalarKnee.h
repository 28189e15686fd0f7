// Plain scalar statement of the two knee-curve forms, written lane by lane
// from their definitions, for checking the vector kernels. Every operation is
// a separate single-precision step (the tests build with -ffp-contract=off).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "vantorix/ProcessingState.h"

namespace vantorix::test {

namespace reference {

inline float kneeLuma(float x, const KneeCurve& k) {
    if (x < k.threshold) {
        const float p = x * k.lowSlope;
        return p + k.lowOffset;
    }
    const float inner = x * k.highSquare;
    const float nested = (inner + k.highSlope) * x;
    return nested + k.highOffset;
}

inline float kneeChroma(float x, const KneeCurve& k) {
    const float x4 = 4.0f * x;
    const float negated = 0.0f - x4;
    const float magnitude = x4 > negated ? x4 : negated;  // the layer's max: second operand otherwise
    const float t = magnitude + k.threshold;
    const float linear = t * k.highSlope + k.highOffset;
    const float square = (t * t) * k.highSquare;
    const float q = linear + square;
    const float sign = x < 0.0f ? -0.5f : 0.5f;
    return (q - k.chromaZero) * sign;
}

}  // namespace reference

inline uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

inline float bitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Equal bit patterns, or both NaN (NaN payloads may legitimately differ with
// the operand order the compiler picks for the scalar statement).
inline bool sameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return floatBits(a) == floatBits(b);
}

}  // namespace vantorix::test
