// The inputs of the IEEE 1180 inverse-DCT accuracy procedure, for blocks of
// any size: random sample blocks in [-low, high], forward DCT in double,
// coefficients rounded to integers (and, for the sign-inverted runs, negated),
// stored at index u * H + v.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vantorix::test {

// Orthonormal DCT-II basis: basis[k][n] = a_k cos((2n + 1) k pi / 2N).
inline std::vector<std::vector<double>> dctBasis(int n) {
    constexpr double kPi = 3.14159265358979323846;
    std::vector<std::vector<double>> b(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n)));
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            b[size_t(k)][size_t(i)] =
                (k == 0 ? std::sqrt(1.0 / n) : std::sqrt(2.0 / n)) * std::cos((2 * i + 1) * k * kPi / (2.0 * n));
    return b;
}

struct Ieee1180Range {
    int low, high;  // samples in [-low, high]
    int sign;       // 1, or -1 for the runs with the coefficient signs inverted
};

// One block of W x H coefficients (bx, by: dctBasis(W), dctBasis(H)).
inline void ieee1180Coefficients(const Ieee1180Range& range, int W, int H, const std::vector<std::vector<double>>& bx,
                                 const std::vector<std::vector<double>>& by, std::mt19937_64& rng, int16_t* coeffs) {
    std::uniform_int_distribution<int> sample(-range.low, range.high);
    std::vector<double> pixels(size_t(W) * H), temp(size_t(W) * H);
    for (double& p : pixels) p = sample(rng);
    // Forward: F[u][v] = sum_x sum_y p[y][x] bx[u][x] by[v][y].
    for (int u = 0; u < W; ++u)
        for (int y = 0; y < H; ++y) {
            double s = 0;
            for (int x = 0; x < W; ++x) s += pixels[size_t(y * W + x)] * bx[size_t(u)][size_t(x)];
            temp[size_t(u * H + y)] = s;
        }
    for (int u = 0; u < W; ++u)
        for (int v = 0; v < H; ++v) {
            double s = 0;
            for (int y = 0; y < H; ++y) s += temp[size_t(u * H + y)] * by[size_t(v)][size_t(y)];
            const double c = std::clamp(std::nearbyint(s) * range.sign, -32768.0, 32767.0);
            coeffs[size_t(u * H + v)] = int16_t(c);
        }
}

}  // namespace vantorix::test
