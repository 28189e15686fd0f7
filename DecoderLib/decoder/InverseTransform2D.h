// The two-pass procedure shared by every inverse transform, on 4-lane float
// vectors.
//
// Blocks hold their coefficients by columns: index u * H + v for horizontal
// frequency u and vertical frequency v, H vertical frequencies per column.
// A column is contiguous, so one 4-lane load brings four values of v.
//
//   1. Horizontal pass, four vertical frequencies per vector:
//      x_u = float(coeffs[u * H + v]) (times the row prescale), Row::run.
//   2. The W_out outputs per group are transposed in registers, so that each
//      vector then holds four output columns of one vertical frequency.
//   3. Vertical pass, four output columns per vector:
//      y_v = w[x][v] (times columnScale[v]), Column::run.
//   4. Each output row is rounded and written with whole-row stores of exactly
//      W_out samples (4, 8, 16, or 16 + 8 bytes).
// Lanes never mix, and lanes past H or W_out (padding) are discarded, so each
// sample is the scalar evaluation of the same steps in the same order.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "common/Rows.h"
#include "decoder/SampleRounding.h"
#include "decoder/TransformLanes.h"

namespace vantorix::decoder::transform_detail {

// What multiplies the coefficients before the horizontal pass.
enum class RowPrescale {
    None,         // nothing (the reduced single-stream forms carry their weights)
    Frequency,    // rowScale[u], broadcast
    Coefficient,  // rowScale[u * H + v], one factor per coefficient
};

constexpr int vectorsFor(int n) { return (n + 3) / 4; }

template <class Sample>
VANTORIX_INLINE simd::Int128 roundSamples(Float4 lo, Float4 hi) {
    static_assert(std::is_same_v<Sample, uint16_t> || std::is_same_v<Sample, int16_t>, "Y is u16, C is i16");
    if constexpr (std::is_same_v<Sample, uint16_t>) {
        return roundLuma(lo, hi);
    } else {
        return roundChroma(lo, hi);
    }
}

// Writes `width` samples of one output row from vectorsFor(width) vectors of
// four columns each.
template <int width, class Sample>
VANTORIX_INLINE void storeRow(Sample* row, const Float4* columns) {
    static_assert(width == 2 || width == 4 || width == 8 || width == 12, "output rows are 2, 4, 8 or 12 wide");
    if constexpr (width >= 8) simd::store(row, roundSamples<Sample>(columns[0], columns[1]));
    if constexpr (width == 12) {
        simd::storeLow64(row + 8, roundSamples<Sample>(columns[2], columns[2]));
    } else if constexpr (width == 4) {
        simd::storeLow64(row, roundSamples<Sample>(columns[0], columns[0]));
    } else if constexpr (width == 2) {
        simd::storeLow32(row, roundSamples<Sample>(columns[0], columns[0]));
    }
}

// Horizontal pass over vertical frequencies 4g .. 4g + 3 (fewer in the last
// group when H is not a multiple of 4), transposed into wt[xg][v].
template <class Row, int H, RowPrescale prescale, int g, int columnVectors>
VANTORIX_INLINE void horizontalGroup(const int16_t* coeffs, const float* rowScale,
                                               Float4 (&wt)[columnVectors][4 * vectorsFor(H)]) {
    constexpr int lanes = H - 4 * g < 4 ? H - 4 * g : 4;
    static_assert(prescale != RowPrescale::Coefficient || lanes == 4, "per-coefficient prescale needs whole groups");
    Float4 x[Row::inputs];
#pragma GCC unroll 16
    for (int u = 0; u < Row::inputs; ++u) {
        if (!((Row::reads >> u) & 1u)) {
            x[u] = simd::zero<Float4>();
            continue;
        }
        x[u] = loadCoefficients<lanes>(coeffs + u * H + 4 * g);
        if constexpr (prescale == RowPrescale::Frequency) {
            x[u] = x[u] * rowScale[u];
        } else if constexpr (prescale == RowPrescale::Coefficient) {
            x[u] = x[u] * simd::load<Float4>(rowScale + u * H + 4 * g);
        }
    }
    Float4 o[4 * columnVectors];
    Row::template run<Float4>(x, o);
#pragma GCC unroll 16
    for (int x0 = Row::outputs; x0 < 4 * columnVectors; ++x0) o[x0] = simd::zero<Float4>();
#pragma GCC unroll 4
    for (int xg = 0; xg < columnVectors; ++xg) {
        transpose4(o[4 * xg], o[4 * xg + 1], o[4 * xg + 2], o[4 * xg + 3]);
        wt[xg][4 * g + 0] = o[4 * xg + 0];
        wt[xg][4 * g + 1] = o[4 * xg + 1];
        wt[xg][4 * g + 2] = o[4 * xg + 2];
        wt[xg][4 * g + 3] = o[4 * xg + 3];
    }
}

template <class Row, int H, RowPrescale prescale, int columnVectors, int... groups>
VANTORIX_INLINE void horizontalPass(const int16_t* coeffs, const float* rowScale,
                                              Float4 (&wt)[columnVectors][4 * vectorsFor(H)],
                                              std::integer_sequence<int, groups...>) {
    (horizontalGroup<Row, H, prescale, groups, columnVectors>(coeffs, rowScale, wt), ...);
}

// The whole member: Row over u, Column over v, H vertical frequencies stored
// per u. rowScale / columnScale are read as `prescale` / `scaleColumns` say
// (and not at all otherwise, so null is then fine).
template <class Row, class Column, int H, RowPrescale prescale, bool scaleColumns, class Sample>
VANTORIX_INLINE void transform2d(Sample* out, int32_t strideBytes, const int16_t* coeffs,
                                           const float* rowScale, const float* columnScale) {
    static_assert(Column::inputs == H, "the column pass takes the block's vertical frequencies");
    constexpr int width = Row::outputs;
    constexpr int height = Column::outputs;
    constexpr int columnVectors = vectorsFor(width);

    Float4 wt[columnVectors][4 * vectorsFor(H)];
    horizontalPass<Row, H, prescale, columnVectors>(coeffs, rowScale, wt,
                                                    std::make_integer_sequence<int, vectorsFor(H)>());

    Float4 samples[height][columnVectors];
#pragma GCC unroll 4
    for (int xg = 0; xg < columnVectors; ++xg) {
        Float4 y[H];
#pragma GCC unroll 16
        for (int v = 0; v < H; ++v) {
            if (!((Column::reads >> v) & 1u)) {
                y[v] = simd::zero<Float4>();
                continue;
            }
            y[v] = wt[xg][v];
            if constexpr (scaleColumns) y[v] = y[v] * columnScale[v];
        }
        Float4 o[height];
        Column::template run<Float4>(y, o);
#pragma GCC unroll 16
        for (int r = 0; r < height; ++r) samples[r][xg] = o[r];
    }

#pragma GCC unroll 16
    for (int r = 0; r < height; ++r) storeRow<width>(common::rowAddressBytes(out, r, strideBytes), samples[r]);
}

}  // namespace vantorix::decoder::transform_detail
