// Plain scalar statement of the guided chunk reconstruction, written column by column from its
// routing tables and the estimate's steps: which value each output column takes, the ends it is
// estimated from, and every value a reciprocal within the stated error can give.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace vantorix::reconstruction::reference {

inline int16_t wrap16(int v) { return int16_t(uint16_t(unsigned(v))); }
inline int16_t sat16(int v) { return int16_t(std::min(std::max(v, -32768), 32767)); }
inline int16_t abs16(int16_t v) { return wrap16(std::abs(int(v))); }  // -32768 stays -32768

// ---------------------------------------------------------------------------
// Routing, restated from the cell-phase tables: for every output column, the
// kind of value and the plane values and Y values at the ends.

struct Site {
    bool oddRow, oddColumn;
};

inline Site siteOf(int plane, uint32_t phase) {
    // phase: C1 site, C2 site
    const Site lowerLeft{true, false}, upperRight{false, true}, lowerRight{true, true}, upperLeft{false, false};
    const Site c1[4] = {lowerLeft, upperRight, lowerRight, upperLeft};
    const Site c2[4] = {upperRight, lowerLeft, upperLeft, lowerRight};
    return plane == 1 ? c1[phase] : c2[phase];
}

struct Estimate {
    int16_t a, b;                      // plane values at the first and second end
    int16_t yFirst, yTarget, ySecond;  // Y at the first end, the target and the second end
};

struct Output {
    enum Kind { Own, One, Pair } kind;
    int16_t own;
    Estimate e[2];
};

// (row offset, column offset) of the two ends of each direction.
enum Direction { Horizontal, Vertical, Diagonal, AntiDiagonal };
constexpr int kEnds[4][4] = {{0, -1, 0, 1}, {-1, 0, 1, 0}, {-1, -1, 1, 1}, {1, -1, -1, 1}};

struct Chunk {
    const uint16_t* yRow;
    const int16_t* c1Row;
    const int16_t* c2Row;
    int32_t stride;
    int32_t row;
};

inline std::vector<Output> route(const Chunk& k, int plane, uint32_t phase) {
    const Site site = siteOf(plane, phase);
    const int16_t* cRow = plane == 1 ? k.c1Row : k.c2Row;
    const int32_t pitch = k.stride >> 1;
    const auto Y = [&](int dr, int c) { return int16_t(k.yRow[ptrdiff_t(dr) * k.stride + c]); };
    const auto estimate = [&](int16_t a, int16_t b, Direction d, int column) {
        const int* e = kEnds[d];
        return Estimate{a, b, Y(e[0], column + e[1]), Y(0, column), Y(e[2], column + e[3])};
    };
    std::vector<Output> out(32);
    const bool sampleRow = ((k.row & 1) != 0) == site.oddRow;
    for (int j = 0; j < 16; ++j) {
        Output& even = out[2 * j];
        Output& odd = out[2 * j + 1];
        if (sampleRow) {
            const int16_t* s = cRow;
            if (!site.oddColumn) {
                even = {Output::Own, s[j], {}};
                odd = {Output::One, 0, {estimate(s[j], s[j + 1], Horizontal, 2 * j + 1)}};
            } else {
                odd = {Output::Own, s[j], {}};
                even = {Output::One, 0, {estimate(s[j - 1], s[j], Horizontal, 2 * j)}};
            }
        } else {
            const int16_t* A = site.oddRow ? cRow - pitch : cRow;  // plane on odd rows: row is even
            const int16_t* B = site.oddRow ? cRow : cRow + pitch;
            if (!site.oddColumn) {
                even = {Output::One, 0, {estimate(A[j], B[j], Vertical, 2 * j)}};
                odd = {
                    Output::Pair,
                    0,
                    {estimate(A[j], B[j + 1], Diagonal, 2 * j + 1), estimate(B[j], A[j + 1], AntiDiagonal, 2 * j + 1)}};
            } else {
                odd = {Output::One, 0, {estimate(A[j], B[j], Vertical, 2 * j + 1)}};
                even = {Output::Pair,
                        0,
                        {estimate(A[j - 1], B[j], Diagonal, 2 * j), estimate(B[j - 1], A[j], AntiDiagonal, 2 * j)}};
            }
        }
    }
    return out;
}

struct Measures {
    int16_t rise, span;
};

inline Measures measure(const Estimate& e) {
    const int16_t median = std::max(std::min(e.yFirst, e.ySecond), std::min(std::max(e.yFirst, e.ySecond), e.yTarget));
    return {abs16(wrap16(median - e.yFirst)), abs16(wrap16(e.ySecond - e.yFirst))};
}

// ---------------------------------------------------------------------------
// The estimate W stated step by step, with the quotient's reciprocal error
// bound in place of the processor's estimate: the range of W that a reciprocal
// within 1.5 × 2^-12 of 1/D can give. A divisor of 0 is taken as 1.

struct WRange {
    int lo, hi;
};

inline WRange guidedW(const Estimate& e, int16_t floor) {
    const Measures m = measure(e);
    const int16_t D = std::max(m.span, floor);
    float divisor = float(uint16_t(D));
    if (divisor == 0.0f) divisor = 1.0f;
    const int16_t n = wrap16(2 * m.rise - m.span);
    const int16_t step = sat16(e.b - e.a);
    const int16_t twiceStep = wrap16(2 * step);
    const float product = float(int32_t(n) * int32_t(twiceStep));
    const double exact = double(product) / double(divisor);
    const double eps = 1.5 / 4096.0 + 1.0 / (1 << 23);  // estimate plus the product's rounding
    double lo = exact * (1.0 - eps), hi = exact * (1.0 + eps);
    if (lo > hi) std::swap(lo, hi);
    const int qlo = sat16(int(std::nearbyint(lo))), qhi = sat16(int(std::nearbyint(hi)));
    const int16_t sum = sat16(e.a + e.b);
    const int16_t twiceSum = wrap16(2 * sum);
    return {sat16(qlo + twiceSum), sat16(qhi + twiceSum)};
}

inline int16_t scaleOne(int w) { return int16_t(wrap16(w + 2) >> 2); }
inline int16_t scaleTwo(int w1, int w2) { return int16_t(wrap16(wrap16(w1 + w2) + 4) >> 3); }

// Every value the output may take; one value where the reciprocal cannot matter.
inline std::vector<int16_t> guidedValues(const Output& o, int16_t floor) {
    std::vector<int16_t> values;
    if (o.kind == Output::Own) return {o.own};
    const WRange w1 = guidedW(o.e[0], floor);
    if (o.kind == Output::One) {
        for (int w = w1.lo; w <= w1.hi; ++w) values.push_back(scaleOne(w));
    } else {
        const WRange w2 = guidedW(o.e[1], floor);
        for (int a = w1.lo; a <= w1.hi; ++a)
            for (int b = w2.lo; b <= w2.hi; ++b) values.push_back(scaleTwo(a, b));
    }
    return values;
}

// W where the cases of the interpolation fix it exactly: equal ends give 4a;
// span 0 or a target midway between the ends gives 2(a + b); with span at
// least the floor and |b - a| <= 600 a target at (or clamped to) the second
// end gives 4b and one at the first end 4a.
inline std::optional<int> exactW(const Estimate& e, int16_t floor) {
    const Measures m = measure(e);
    if (e.a == e.b) return 4 * e.a;
    if (m.span == 0 || 2 * e.yTarget == e.yFirst + e.ySecond) return 2 * (e.a + e.b);
    if (m.span >= floor && std::abs(e.b - e.a) <= 600) {
        if (m.rise == m.span) return 4 * e.b;
        if (m.rise == 0) return 4 * e.a;
    }
    return std::nullopt;
}

inline std::optional<int16_t> exactValue(const Output& o, int16_t floor) {
    if (o.kind == Output::Own) return o.own;
    const std::optional<int> w1 = exactW(o.e[0], floor);
    if (!w1) return std::nullopt;
    if (o.kind == Output::One) return scaleOne(*w1);
    const std::optional<int> w2 = exactW(o.e[1], floor);
    if (!w2) return std::nullopt;
    return scaleTwo(*w1, *w2);
}

}  // namespace vantorix::reconstruction::reference
