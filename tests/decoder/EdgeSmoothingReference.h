// Plain statement of the block-edge smoothing, written for the tests from
// the definition alone: pass 1 over every horizontal boundary with every
// intermediate taken modulo 65536, then pass 2 over the vertical boundaries
// of the inner macroblock rows in 32 bits, sample by sample.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorix::test::reference {

struct Pair {
    unsigned s, c;
};

inline Pair pairOf(const uint16_t weights[4], unsigned code) { return {weights[code] & 0xffu, unsigned(weights[code] >> 8)}; }

// Code of macroblock (j, m) governing: the top edge at macroblock column xm,
// the edge between the blocks in macroblock row line y, the right edge in row y.
struct Codes {
    int bytes;  // 0, 1, 2
    const uint8_t* side;
    int pitch, bw, bh;

    unsigned value(int j, int m) const {
        const uint8_t* p = side + (size_t(j) * pitch + m) * bytes;
        return bytes == 1 ? p[0] : 256u * p[0] + p[1];
    }
    unsigned top(int j, int m, int xm) const {
        if (bytes == 0) return 4;
        const unsigned v = value(j, m);
        if (bytes == 1) return xm < bw ? (v >> 6) & 3 : (v >> 2) & 3;
        const int quarter = xm / (bw / 2);
        const int shift[4] = {14, 12, 6, 4};
        return (v >> shift[quarter]) & 3;
    }
    unsigned between(int j, int m, int y) const {
        if (bytes == 0) return 4;
        const unsigned v = value(j, m);
        if (bytes == 1) return (v >> 4) & 3;
        return y < bh / 2 ? (v >> 10) & 3 : (v >> 8) & 3;
    }
    unsigned right(int j, int m, int y) const {
        if (bytes == 0) return 4;
        const unsigned v = value(j, m);
        if (bytes == 1) return v & 3;
        return y < bh / 2 ? (v >> 2) & 3 : v & 3;
    }
};

// Code 4 stands for the fixed pair.
inline Pair weightsFor(unsigned code, const uint16_t weights[4]) { return code == 4 ? Pair{4, 8} : pairOf(weights, code); }

// Smooths the R x K macroblocks of the plane at y (rows `stride` samples
// apart) in place.
inline void smooth(uint16_t* y, size_t stride, int bw, int bh, int R, int K, const Codes& codes,
                            const uint16_t weights[4]) {
    const int mw = 2 * bw;
    auto at = [&](int row, int col) -> uint16_t& { return y[size_t(row) * stride + col]; };
    if (R > 1) {
        for (int j = 0; j + 1 < R; ++j) {
            const int r = (j + 1) * bh;
            for (int m = 0; m < K; ++m) {
                for (int xm = 0; xm < mw; ++xm) {
                    const int x = m * mw + xm;
                    const Pair w = weightsFor(codes.top(j + 1, m, xm), weights);
                    const uint16_t a = at(r - 2, x), b = at(r - 1, x), c0 = at(r, x), d = at(r + 1, x);
                    // Every intermediate taken modulo 65536.
                    const uint16_t s1 = uint16_t(a + c0), p1 = uint16_t(s1 * w.s), q1 = uint16_t(b * w.c);
                    const uint16_t s2 = uint16_t(d + b), p2 = uint16_t(s2 * w.s), q2 = uint16_t(c0 * w.c);
                    at(r - 1, x) = uint16_t(uint16_t(p1 + q1) >> 4);
                    at(r, x) = uint16_t(uint16_t(p2 + q2) >> 4);
                }
            }
        }
    }
    if (R >= 3) {
        for (int j = 1; j <= R - 2; ++j) {
            for (int m = 0; m <= K - 2; ++m) {
                for (int line = 0; line < bh; ++line) {
                    const int row = j * bh + line;
                    const int edges[2] = {m * mw + bw, (m + 1) * mw};
                    const unsigned edgeCodes[2] = {codes.between(j, m, line), codes.right(j, m, line)};
                    for (int e = 0; e < 2; ++e) {
                        const int x0 = edges[e];
                        const Pair w = weightsFor(edgeCodes[e], weights);
                        const uint32_t a = at(row, x0 - 2), b = at(row, x0 - 1), c0 = at(row, x0),
                                       d = at(row, x0 + 1);
                        at(row, x0 - 1) = uint16_t(((a + c0) * w.s + b * w.c) >> 4);
                        at(row, x0) = uint16_t(((d + b) * w.s + c0 * w.c) >> 4);
                    }
                }
            }
        }
    }
}

}  // namespace vantorix::test::reference
