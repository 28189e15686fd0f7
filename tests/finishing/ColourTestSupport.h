// Helpers of the colour kernel tests: blocks to and from pixel arrays, the
// whole-output comparison against the scalar statements, and structured
// random colours (greys, primaries and secondaries, every order and tie of
// the three channels, signed zeros, NaN, infinities, huge values).
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "colour/PixelBlock.h"
#include "simd/VectorLayer.h"
#include "tests/finishing/ColourReference.h"

namespace vantorix::test {

using colour::PixelBlock;

inline const float kInf = std::numeric_limits<float>::infinity();
inline const float kNaN = std::numeric_limits<float>::quiet_NaN();

inline float fromBits(uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Pixels px[0..7] as one block (lane i = pixel i), and back.
inline colour::PixelBlock toBlock(const Rgb* px) {
    alignas(32) float lanes[3][8];
    for (int i = 0; i < 8; ++i) lanes[0][i] = px[i].r, lanes[1][i] = px[i].g, lanes[2][i] = px[i].b;
    colour::PixelBlock block;
    for (int c = 0; c < 3; ++c) block.channel[c] = simd::load<simd::Float8>(lanes[c]);
    return block;
}

inline void fromBlock(const colour::PixelBlock& block, Rgb* px) {
    alignas(32) float lanes[3][8];
    for (int c = 0; c < 3; ++c) simd::store(lanes[c], block.channel[c]);
    for (int i = 0; i < 8; ++i) px[i] = {lanes[0][i], lanes[1][i], lanes[2][i]};
}

inline simd::Float8 toVector(const float* x) { return simd::load<simd::Float8>(x); }

// The outputs of a kernel and of its statement, compared as whole arrays with
// memcmp after every NaN is mapped to one pattern (reference::canonicalBits): signed
// zeros, infinities and all finite values must match bit for bit. On a
// difference, names the first element and shows the input it came from.
template <class Describe>
::testing::AssertionResult sameOutputs(const std::vector<float>& got, const std::vector<float>& want,
                                       Describe describeInput) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "outputs of different sizes";
    std::vector<uint32_t> a(got.size()), b(want.size());
    for (size_t i = 0; i < got.size(); ++i) a[i] = reference::canonicalBits(got[i]), b[i] = reference::canonicalBits(want[i]);
    if (std::memcmp(a.data(), b.data(), a.size() * sizeof(uint32_t)) == 0) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (a[i] == b[i]) ++i;
    std::ostringstream text;
    text.precision(9);
    text << "element " << i << ": got " << got[i] << " (0x" << std::hex << a[i] << "), want " << std::dec << want[i]
         << " (0x" << std::hex << b[i] << ")" << std::dec << "; input " << describeInput(i);
    return ::testing::AssertionFailure() << text.str();
}

inline std::vector<float> flatten(const std::vector<Rgb>& px) {
    std::vector<float> out;
    out.reserve(px.size() * 3);
    for (const Rgb& p : px) out.insert(out.end(), {p.r, p.g, p.b});
    return out;
}

inline std::string describeRgb(const Rgb& p) {
    std::ostringstream text;
    text.precision(9);
    text << "(" << p.r << ", " << p.g << ", " << p.b << ")";
    return text.str();
}

// The 13 orders of three channels with ties, as ranks of R, G, B (equal ranks
// are equal values): a grey, the six strict orders, the six with one tie.
inline constexpr int kChannelOrders[13][3] = {
    {0, 0, 0},                                                        // R = G = B
    {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0},  // strict
    {1, 1, 0}, {1, 0, 1}, {0, 1, 1},                                  // two equal above the third
    {0, 0, 1}, {0, 1, 0}, {1, 0, 0},                                  // two equal below the third
};

class ColourRandom {
public:
    explicit ColourRandom(uint32_t seed) : engine_(seed) {}

    uint32_t bits() { return uint32_t(engine_()); }
    int pick(int count) { return int(bits() % uint32_t(count)); }
    bool chance(int oneIn) { return pick(oneIn) == 0; }

    // Uniform in [lo, hi).
    float uniform(float lo, float hi) { return lo + (hi - lo) * float(bits() >> 8) * (1.0f / 16777216.0f); }

    // Values that exercise the edges of float arithmetic.
    float special() {
        static const float values[] = {0.0f,   -0.0f, 1.0f,    -1.0f,    0.5f,     kInf,    -kInf,
                                       kNaN,   fromBits(0xffc00000u), fromBits(0x7fc12345u), 1e30f,
                                       -1e30f, FLT_MAX, -FLT_MAX, FLT_MIN, 1e-45f, -1e-45f, 65535.0f,
                                       1e-4f,  0.9999f, 1.0000001f, 2.0f};
        return values[pick(int(std::size(values)))];
    }

    // A channel value: mostly in the colour range, sometimes wide or special.
    float value() {
        switch (pick(8)) {
            case 0: return special();
            case 1: return uniform(-2.0f, 3.0f);
            case 2: return uniform(0.0f, 65536.0f);
            case 3: return float(pick(17)) * 0.0625f;  // dyadic, so ties and exact sums are common
            case 4: {
                const float x = fromBits(bits());
                return std::isnan(x) ? 0.25f : x;  // any finite or infinite pattern
            }
            default: return uniform(0.0f, 1.0f);
        }
    }

    // A pixel: greys, scaled primaries and secondaries, every channel order
    // and tie pattern, or three independent values.
    Rgb colour() {
        switch (pick(6)) {
            case 0: {
                const float v = value();
                return {v, v, v};
            }
            case 1: {
                // A primary or secondary of some level over some black.
                static constexpr int corners[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
                const int* k = corners[pick(6)];
                const float level = chance(2) ? 1.0f : value();
                const float black = chance(2) ? 0.0f : uniform(-0.5f, 0.5f);
                return {k[0] ? level : black, k[1] ? level : black, k[2] ? level : black};
            }
            case 2:
            case 3: {
                // Distinct sorted values placed by one of the 13 orders.
                float v[3] = {value(), value(), value()};
                sort3(v);
                const int* rank = kChannelOrders[pick(13)];
                return {v[rank[0]], v[rank[1]], v[rank[2]]};
            }
            default: return {value(), value(), value()};
        }
    }

private:
    static void sort3(float (&v)[3]) {
        auto order = [](float& a, float& b) {
            if (b < a) std::swap(a, b);
        };
        order(v[0], v[1]);
        order(v[1], v[2]);
        order(v[0], v[1]);
    }

    std::mt19937 engine_;
};

}  // namespace vantorix::test
