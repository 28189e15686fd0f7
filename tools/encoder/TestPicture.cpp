/*
 * Makes repeatable synthetic pictures and measures how far a decoded plane is from its source.
 * makeTestPicture samples field at relative positions for each plane, so luma and chroma of
 * different sizes show features at matching scales, and adds hashed texture to luma. The psnr12
 * overloads share one template for unsigned and signed samples.
 */
#include "encoder/TestPicture.h"

#include <cmath>
#include <limits>

namespace vantorix::tools {

namespace {

// Each step can be undone in 32 bits, so different inputs never give the same result.
uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Smooth field in [-1, 1] with features at several scales.
double field(double u, double v, int channel, uint32_t seed) {
    // Seeds that differ by a multiple of 97 share this phase and differ only in the luma texture.
    const double phase = channel * 1.7 + (seed % 97) * 0.01;
    double value = 0.45 * (u - 0.5) + 0.35 * std::sin(6.2831853 * (v * 1.5 + phase));
    // Zone plate in the lower right quarter.
    if (u > 0.5 && v > 0.5) {
        // The rings tighten away from the centre at (0.75, 0.75), reaching about 72 cycles per
        // picture width at the quarter's edge.
        const double du = u - 0.75, dv = v - 0.75;
        value = 0.6 * std::cos(900.0 * (du * du + dv * dv) + phase);
    }
    // Hard-edged rectangles.
    if (u > 0.1 && u < 0.3 && v > 0.15 && v < 0.45) value = channel == 0 ? 0.8 : -0.6;
    if (u > 0.6 && u < 0.7 && v > 0.1 && v < 0.4) value = channel == 0 ? -0.7 : 0.5;
    return value;
}

template <typename T>
double psnr(const T* a, const T* b, size_t count) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    // Identical planes would divide by zero below; a count of 0 ends here as well.
    if (sum == 0) return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(4095.0 * 4095.0 / (sum / double(count)));
}

}  // namespace

TestPicture makeTestPicture(int width, int height, int chromaWidth, int chromaHeight, uint32_t seed) {
    TestPicture p;
    p.width = width;
    p.height = height;
    p.chromaWidth = chromaWidth;
    p.chromaHeight = chromaHeight;
    p.y.resize(size_t(width) * height);
    p.c1.resize(size_t(chromaWidth) * chromaHeight);
    p.c2.resize(size_t(chromaWidth) * chromaHeight);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const double u = (c + 0.5) / width, v = (r + 0.5) / height;
            // field stays within +-0.8 and the texture within +-30, so luma keeps within 2048 +-
            // 1390, clear of the clamp's limits.
            double value = 2048.0 + 1700.0 * field(u, v, 0, seed);
            // Fine texture in the upper left quarter.
            if (u < 0.5 && v < 0.5) value += double(int(hash32(uint32_t(r * 7919 + c) ^ seed) % 61) - 30);
            const long q = std::lround(value);
            p.y[size_t(r) * width + c] = uint16_t(q < 0 ? 0 : q > 4095 ? 4095 : q);
        }
    }
    for (int r = 0; r < chromaHeight; ++r) {
        for (int c = 0; c < chromaWidth; ++c) {
            const double u = (c + 0.5) / chromaWidth, v = (r + 0.5) / chromaHeight;
            const long q1 = std::lround(900.0 * field(u, v, 1, seed));
            // Mirroring u puts the features of C2 on the opposite side from those of C1. Both
            // planes stay within +-540, as field reaches at most 0.6 for these channels.
            const long q2 = std::lround(900.0 * field(1.0 - u, v, 2, seed));
            p.c1[size_t(r) * chromaWidth + c] = int16_t(q1);
            p.c2[size_t(r) * chromaWidth + c] = int16_t(q2);
        }
    }
    return p;
}

double psnr12(const uint16_t* a, const uint16_t* b, size_t count) { return psnr(a, b, count); }
double psnr12(const int16_t* a, const int16_t* b, size_t count) { return psnr(a, b, count); }

}  // namespace vantorix::tools
