// Structured random coefficient blocks for the transform tests: flat,
// sparse, small, large and extreme values (index u * H + v).
#pragma once

#include <cstdint>
#include <random>

namespace vantorix::test {

// The block shapes' random inputs: flat, sparse, small, large, extreme.
enum class Pattern { Zero, DcOnly, OneCoefficient, Sparse, Small, Medium, Natural, Full, Extremes, count };

// Writes U * H values to c, which must have room for them, and needs U * H of at least 1 because
// the position draws use 0 to n - 1. Clearing first lets the shapes that set only a few entries
// leave the rest zero.
inline void fillPattern(Pattern pattern, int16_t* c, int U, int H, std::mt19937& rng) {
    const int n = U * H;
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < n; ++i) c[i] = 0;
    switch (pattern) {
        case Pattern::Zero: break;
        case Pattern::DcOnly: c[0] = int16_t(uniform(-32768, 32767)); break;
        case Pattern::OneCoefficient: c[uniform(0, n - 1)] = int16_t(uniform(-32768, 32767)); break;
        // The three positions are drawn independently and may coincide, so the block ends with at
        // most three nonzero values.
        case Pattern::Sparse:
            for (int k = 0; k < 3; ++k) c[uniform(0, n - 1)] = int16_t(uniform(-4096, 4096));
            break;
        case Pattern::Small:
            for (int i = 0; i < n; ++i) c[i] = int16_t(uniform(-16, 16));
            break;
        case Pattern::Medium:
            for (int i = 0; i < n; ++i) c[i] = int16_t(uniform(-1024, 1024));
            break;
        case Pattern::Natural:
            // The bound shrinks with distance from entry 0: up to 8192 at u = v = 0, but 8192 / 15
            // = 546 at u = v = 7.
            for (int u = 0; u < U; ++u)
                for (int v = 0; v < H; ++v) c[u * H + v] = int16_t(uniform(-8192, 8192) / (1 + u + v));
            break;
        case Pattern::Full:
            for (int i = 0; i < n; ++i) c[i] = int16_t(uniform(-32768, 32767));
            break;
        case Pattern::Extremes:
            // Half the draws give 32767, the rest split evenly between -32768 and -32767.
            for (int i = 0; i < n; ++i) c[i] = int16_t(uniform(0, 1) ? 32767 : -32768 + uniform(0, 1));
            break;
        case Pattern::count: break;
    }
}

}  // namespace vantorix::test
