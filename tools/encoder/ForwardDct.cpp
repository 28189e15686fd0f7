/*
 * Computes the block transform as two one-dimensional passes, along the rows and then down the
 * columns, each a matrix product with a cosine table cached per size.
 */
#include "encoder/ForwardDct.h"

#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace vantorix::tools {

namespace {

// basis[k * n + i] = c(k) cos(pi (2i + 1) k / 2n), computed once per size.
const std::vector<double>& basis(int n) {
    static std::mutex mutex;
    static std::map<int, std::vector<double>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    // A std::map keeps its elements in place when others are inserted, and a filled table is not
    // written again, so the returned reference stays valid after the lock is released and after
    // calls for other sizes.
    std::vector<double>& b = cache[n];
    if (b.empty()) {
        const double pi = std::acos(-1.0);
        b.resize(size_t(n) * n);
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < n; ++i)
                b[size_t(k) * n + i] =
                    std::sqrt((k == 0 ? 1.0 : 2.0) / n) * std::cos(pi * (2 * i + 1) * k / (2.0 * n));
    }
    return b;
}

}  // namespace

void forwardDct(const double* samples, int rows, int columns, double* coefficients) {
    // The upper bound also limits the cache to 64 tables.
    if (rows < 1 || columns < 1 || rows > 64 || columns > 64) throw std::invalid_argument("block size");
    const std::vector<double>& bh = basis(columns);
    const std::vector<double>& bv = basis(rows);
    // Horizontal pass: h[r][u].
    std::vector<double> h(size_t(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int u = 0; u < columns; ++u) {
            double sum = 0;
            for (int c = 0; c < columns; ++c) sum += bh[size_t(u) * columns + c] * samples[size_t(r) * columns + c];
            h[size_t(r) * columns + u] = sum;
        }
    // Vertical pass into the transposed order.
    for (int u = 0; u < columns; ++u)
        for (int v = 0; v < rows; ++v) {
            // For an 8x8 block of constant x, the first pass gives sqrt(8) x at u = 0, and this
            // one 8x at u = v = 0.
            double sum = 0;
            for (int r = 0; r < rows; ++r) sum += bv[size_t(v) * rows + r] * h[size_t(r) * columns + u];
            coefficients[size_t(u) * rows + v] = sum;
        }
}

}  // namespace vantorix::tools
