// The full-size inverse transforms on 8-lane (256-bit) float vectors: the
// members the decode kernels call for their 8x8, 8x4, 12x12 and 12x6 blocks.
//
// Each member performs, in every sample's lane, exactly the operations of
// its 4-lane counterpart in InverseTransform.h (the same one-dimensional
// passes of InverseTransformButterflies.h, the same prescales, the same
// output steps), so the samples are bit for bit those of the 4-lane members
// and of a scalar evaluation. Only the grouping of lanes differs:
// - a block with 8 vertical frequencies (8x8) runs its horizontal pass on
//   all 8 at once and, after an 8x8 transpose, its vertical pass on 8 output
//   columns at once;
// - blocks with fewer are transformed in pairs that share their scale rows,
//   two blocks' lanes per vector: the C1 and C2 blocks of a macroblock (8x4,
//   12x6) and its two luma blocks (12x12, side by side in Y).
// The one exception: the 12x6 pair leaves out a horizontal pass whose inputs
// are all zero (rows 4 and 5 of both blocks), whose outputs are zeros; the
// samples stay the same.
// Integer work (loads, rounding, stores) stays on 128-bit vectors; each row
// is written with stores of exactly its samples.
//
// The output steps are those of SampleRounding.h lane for lane: roundLuma
// adds 2048.5, truncates and clamps to 0..4095 (by an unsigned pack);
// roundChroma truncates |x| + 0.5, gives it the sign of x (truncating the
// negated value, which equals negating the truncation, overflow included),
// saturates and clamps to -2048..2047.
//
// Contract of every member: as for the 4-lane members (InverseTransform.h):
// out and strideBytes place the rows (a pair member takes one output pointer
// per block, or the first block's for the two luma blocks, the second at
// +12 samples), coefficients are read only inside their blocks and never
// written, and exactly the blocks' samples are written. Reentrant.
#pragma once

#include <cstdint>
#include <type_traits>

#include "common/Attributes.h"
#include "common/Rows.h"
#include "decoder/InverseTransformButterflies.h"
#include "decoder/TransformLanes.h"
#include "decoder/TransformScaleTable.h"

namespace vantorix::decoder {

namespace lanes8_detail {

// roundLuma of eight lanes, as eight u16 samples. The unsigned saturation
// of the pack and the unsigned minimum give clamp(t, 0, 4095) of the
// truncated value t, as the signed saturation and clamp of the 4-lane form do.
VANTORIX_INLINE simd::Int128 roundLuma8(Float8 x) {
    using namespace simd;
    const Int256 t = toIntTrunc(x + 2048.5f);
    return minU16(packUSat32To16(lowHalf(t), highHalf(t)), broadcast16<Int128>(4095));
}

// roundChroma of eight lanes, as eight i16 samples.
VANTORIX_INLINE simd::Int128 roundChroma8(Float8 x) {
    using namespace simd;
    const Float8 signBit = broadcast<Float8>(-0.0f);
    const Float8 magnitude = bitAndNot(signBit, x) + 0.5f;
    const Int256 t = toIntTrunc(magnitude | (signBit & x));
    const Int128 packed = packSat32To16(lowHalf(t), highHalf(t));
    return min16(max16(packed, broadcast16<Int128>(-2048)), broadcast16<Int128>(2047));
}

template <class Sample>
VANTORIX_INLINE simd::Int128 round8(Float8 x) {
    static_assert(std::is_same_v<Sample, uint16_t> || std::is_same_v<Sample, int16_t>, "Y is u16, C is i16");
    if constexpr (std::is_same_v<Sample, uint16_t>) {
        return roundLuma8(x);
    } else {
        return roundChroma8(x);
    }
}

// The vertical pass over y[0 .. H - 1] (each times columnScale[v] when
// given), the rows into rows[0 .. Column::outputs - 1].
template <class Column, int H, class Scale>
VANTORIX_INLINE void columnPass(Float8* y, const Scale* columnScale, Float8* rows) {
    if (columnScale != nullptr) {
#pragma GCC unroll 16
        for (int v = 0; v < H; ++v) y[v] = y[v] * scaleLanes8(columnScale[v]);
    }
    Column::template run<Float8>(y, rows);
}

// One 8-row-wide block with 8 vertical frequencies (8x8): the horizontal
// pass on all eight at once, then the vertical pass on the eight columns.
// prescaleByCoefficient: rowScale holds one factor per coefficient (u * 8 +
// v) instead of one per u.
template <class Column, bool prescaleByCoefficient, class Sample, class Scale>
VANTORIX_INLINE void transformEightHigh(Sample* out, int32_t strideBytes, const int16_t* coeffs,
                                        const Scale* rowScale, const Scale* columnScale) {
    Float8 x[8];
#pragma GCC unroll 8
    for (int u = 0; u < 8; ++u) {
        Float8 scale;
        if constexpr (prescaleByCoefficient) {
            scale = simd::load<Float8>(rowScale + 8 * u);
        } else {
            scale = scaleLanes8(rowScale[u]);
        }
        x[u] = loadCoefficients8(coeffs + 8 * u) * scale;
    }
    Float8 w[8];
    Butterfly8::run<Float8>(x, w);
    transpose8(w);
    Float8 rows[8];
    columnPass<Column, 8, Scale>(w, columnScale, rows);
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) simd::store(common::rowAddressBytes(out, r, strideBytes), round8<Sample>(rows[r]));
}

// Two 8-wide blocks with 4 vertical frequencies each (8x4), sharing their
// rows: lanes 0-3 the first block's frequencies, 4-7 the second's in the
// horizontal pass; after the transpose vectors 0-3 are the first block's
// columns, 4-7 the second's.
template <class Column, class Scale>
VANTORIX_INLINE void transformFourHighPair(int16_t* outA, int16_t* outB, int32_t strideBytes, const int16_t* a,
                                           const int16_t* b, const Scale* rowScale, const Scale* columnScale) {
    Float8 x[8];
#pragma GCC unroll 8
    for (int u = 0; u < 8; ++u) x[u] = loadCoefficientPair4(a + 4 * u, b + 4 * u) * scaleLanes8(rowScale[u]);
    Float8 w[8];
    Butterfly8::run<Float8>(x, w);
    transpose8(w);
    Float8 rowsA[4], rowsB[4];
    columnPass<Column, 4, Scale>(w, columnScale, rowsA);
    columnPass<Column, 4, Scale>(w + 4, columnScale, rowsB);
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
        simd::store(common::rowAddressBytes(outA, r, strideBytes), roundChroma8(rowsA[r]));
        simd::store(common::rowAddressBytes(outB, r, strideBytes), roundChroma8(rowsB[r]));
    }
}

}  // namespace lanes8_detail

// ---------------------------------------------------------------------------
// Multi-stream members.

// inverseTransform8x8 (8x8 Y from 64 coefficients) on 8 lanes. The scale
// rows are the rows' floats, or (Scale = Float8) those floats
// already broadcast, as a kernel prepares them once per job.
template <class Scale>
VANTORIX_INLINE void inverseTransform8x8Lanes8(uint16_t* out, int32_t strideBytes, const int16_t* coeffs,
                                               const Scale* hScale, const Scale* vScale) {
    lanes8_detail::transformEightHigh<Butterfly8, false>(out, strideBytes, coeffs, hScale, vScale);
}

// inverseTransform8x4 of the C1 block c1 into c1Out and of the C2 block c2
// into c2Out (both 8 wide x 4 high, 32 coefficients, the same scale rows).
template <class Scale>
VANTORIX_INLINE void inverseTransformPair8x4Lanes8(int16_t* c1Out, int16_t* c2Out, int32_t strideBytes,
                                                   const int16_t* c1, const int16_t* c2, const Scale* hScale,
                                                   const Scale* vScale) {
    lanes8_detail::transformFourHighPair<Butterfly4>(c1Out, c2Out, strideBytes, c1, c2, hScale, vScale);
}

// inverseTransform12x12 of the two luma blocks of a macroblock: block0 into
// out (columns 0 .. 11), block1 into out + 12 (columns 12 .. 23).
//
// Horizontal pass, three vectors per frequency u: P = block 0 v 0..7, Q =
// block 1 v 0..7, R = [block 0 v 8..11 | block 1 v 8..11]. Vertical pass,
// three vectors per v: A = block 0 x 0..7, B = block 1 x 0..7, C = [block 0
// x 8..11 | block 1 x 8..11], gathered from P, Q, R by 8x8 transposes and
// 4x4 transposes inside the halves.
template <class Scale>
inline void inverseTransformPair12x12Lanes8(uint16_t* out, int32_t strideBytes, const int16_t* block0,
                                            const int16_t* block1, const Scale* hScale, const Scale* vScale) {
    using namespace lanes8_detail;
    Float8 p[12], q[12], r[12];
    {
        Float8 xp[12], xq[12], xr[12];
#pragma GCC unroll 12
        for (int u = 0; u < 12; ++u) {
            const Float8 scale = scaleLanes8(hScale[u]);
            xp[u] = loadCoefficients8(block0 + 12 * u) * scale;
            xq[u] = loadCoefficients8(block1 + 12 * u) * scale;
            xr[u] = loadCoefficientPair4(block0 + 12 * u + 8, block1 + 12 * u + 8) * scale;
        }
        Butterfly12::run<Float8>(xp, p);
        Butterfly12::run<Float8>(xq, q);
        Butterfly12::run<Float8>(xr, r);
    }
    Float8 a[12], b[12], c[12];
    {
        Float8 t[8];
        for (int i = 0; i < 8; ++i) t[i] = p[i];
        transpose8(t);
        for (int i = 0; i < 8; ++i) a[i] = t[i];
        for (int i = 0; i < 8; ++i) t[i] = q[i];
        transpose8(t);
        for (int i = 0; i < 8; ++i) b[i] = t[i];
        for (int i = 0; i < 4; ++i) {
            t[i] = p[8 + i];
            t[4 + i] = q[8 + i];
        }
        transpose8(t);
        for (int i = 0; i < 8; ++i) c[i] = t[i];
        for (int i = 0; i < 4; ++i) {
            a[8 + i] = lowHalves(r[i], r[4 + i]);
            b[8 + i] = highHalves(r[i], r[4 + i]);
            c[8 + i] = r[8 + i];
        }
        transpose4Halves(a[8], a[9], a[10], a[11]);
        transpose4Halves(b[8], b[9], b[10], b[11]);
        transpose4Halves(c[8], c[9], c[10], c[11]);
    }
    Float8 rowsA[12], rowsB[12], rowsC[12];
    columnPass<Butterfly12, 12, Scale>(a, vScale, rowsA);
    columnPass<Butterfly12, 12, Scale>(b, vScale, rowsB);
    columnPass<Butterfly12, 12, Scale>(c, vScale, rowsC);
#pragma GCC unroll 12
    for (int y = 0; y < 12; ++y) {
        uint16_t* row = common::rowAddressBytes(out, y, strideBytes);
        const simd::Int128 tail = roundLuma8(rowsC[y]);
        simd::store(row, roundLuma8(rowsA[y]));
        simd::storeLow64(row + 8, tail);
        simd::store(row + 12, roundLuma8(rowsB[y]));
        simd::storeHigh64(row + 20, tail);
    }
}

namespace lanes8_detail {

// True when rows 4 and 5 (v = 4, 5) of both 12x6 blocks are all zero.
VANTORIX_INLINE bool upperRowsZero12x6(const int16_t* c1, const int16_t* c2) {
    // The blocks' nine 16-byte pieces, masked to their row-4 and row-5
    // lanes (entry 6u + v is in row v; the lanes' rows repeat every three
    // pieces), ORed. 16-byte loads, as the transform's own: narrower loads
    // of entries just stored one by one wait far longer.
    simd::Int128 any = simd::zero();
#pragma GCC unroll 9
    for (int k = 0; k < 9; ++k) {
        // Lane j of piece k is entry 8k + j, in row (8k + j) mod 6.
        alignas(16) static constexpr uint16_t kMasks[3][8] = {
            {0, 0, 0, 0, 0xffff, 0xffff, 0, 0},          // 8k mod 24 = 0: rows 0..5, 0, 1
            {0, 0, 0xffff, 0xffff, 0, 0, 0, 0},          // 8: rows 2..5, 0..3
            {0xffff, 0xffff, 0, 0, 0, 0, 0xffff, 0xffff}, // 16: rows 4, 5, 0..3, 4, 5
        };
        const simd::Int128 mask = simd::load<simd::Int128>(kMasks[k % 3]);
        const simd::Int128 a = simd::load<simd::Int128>(c1 + 8 * k);
        const simd::Int128 b = simd::load<simd::Int128>(c2 + 8 * k);
        any = any | ((a | b) & mask);
    }
    return simd::allZero(any);
}

// The 12x6 pair (below); UpperRowsZero: rows 4 and 5 of both blocks are
// zero, so W's horizontal pass gives zeros (up to the sign of a zero, which
// no later step can tell from the other with finite scale rows, as every
// table's are: every later value is the same number, and both zeros round
// to the same sample) and is left out.
template <bool UpperRowsZero, class Scale>
VANTORIX_INLINE void transformPair12x6(int16_t* c1Out, int16_t* c2Out, int32_t strideBytes, const int16_t* c1,
                                       const int16_t* c2, const Scale* hScale, const Scale* vScale) {
    Float8 vv[12], ww[12];
    {
        Float8 xv[12], xw[12];
#pragma GCC unroll 12
        for (int u = 0; u < 12; ++u) {
            const Float8 scale = scaleLanes8(hScale[u]);
            xv[u] = loadCoefficientPair4(c1 + 6 * u, c2 + 6 * u) * scale;
            if constexpr (!UpperRowsZero) xw[u] = loadCoefficientPair2(c1 + 6 * u + 4, c2 + 6 * u + 4) * scale;
        }
        Butterfly12::run<Float8>(xv, vv);
        if constexpr (UpperRowsZero) {
#pragma GCC unroll 12
            for (int u = 0; u < 12; ++u) ww[u] = simd::zero<Float8>();
        } else {
            Butterfly12::run<Float8>(xw, ww);
        }
    }
    Float8 d[8], e[8], f[8];
    for (int i = 0; i < 4; ++i) {
        d[i] = lowHalves(vv[i], vv[4 + i]);
        e[i] = highHalves(vv[i], vv[4 + i]);
        f[i] = vv[8 + i];
        d[4 + i] = lowHalves(ww[i], ww[4 + i]);
        e[4 + i] = highHalves(ww[i], ww[4 + i]);
        f[4 + i] = ww[8 + i];
    }
    transpose4Halves(d[0], d[1], d[2], d[3]);
    transpose4Halves(e[0], e[1], e[2], e[3]);
    transpose4Halves(f[0], f[1], f[2], f[3]);
    transpose4Halves(d[4], d[5], d[6], d[7]);  // v 4, 5 (6, 7: the zero lanes)
    transpose4Halves(e[4], e[5], e[6], e[7]);
    transpose4Halves(f[4], f[5], f[6], f[7]);
    Float8 rowsD[6], rowsE[6], rowsF[6];
    columnPass<Butterfly6, 6, Scale>(d, vScale, rowsD);
    columnPass<Butterfly6, 6, Scale>(e, vScale, rowsE);
    columnPass<Butterfly6, 6, Scale>(f, vScale, rowsF);
#pragma GCC unroll 6
    for (int y = 0; y < 6; ++y) {
        int16_t* rowC1 = common::rowAddressBytes(c1Out, y, strideBytes);
        int16_t* rowC2 = common::rowAddressBytes(c2Out, y, strideBytes);
        const simd::Int128 tail = roundChroma8(rowsF[y]);
        simd::store(rowC1, roundChroma8(rowsD[y]));
        simd::storeLow64(rowC1 + 8, tail);
        simd::store(rowC2, roundChroma8(rowsE[y]));
        simd::storeHigh64(rowC2 + 8, tail);
    }
}

}  // namespace lanes8_detail

// inverseTransform12x6 of the C1 block c1 into c1Out and of the C2 block c2
// into c2Out (12 wide x 6 high, 72 coefficients, the same scale rows).
//
// Horizontal pass, two vectors per u: V = [C1 v 0..3 | C2 v 0..3], W = [C1 v
// 4, 5 | C2 v 4, 5] (lanes 2, 3, 6, 7 zero). Vertical pass, three vectors
// per v: D = C1 x 0..7, E = C2 x 0..7, F = [C1 x 8..11 | C2 x 8..11], by 4x4
// transposes inside the halves. When rows 4 and 5 of both blocks are zero
// (common in colour-difference blocks at small sizes), W's pass is left
// out: the samples are the same.
template <class Scale>
inline void inverseTransformPair12x6Lanes8(int16_t* c1Out, int16_t* c2Out, int32_t strideBytes, const int16_t* c1,
                                           const int16_t* c2, const Scale* hScale, const Scale* vScale) {
    using namespace lanes8_detail;
    if (upperRowsZero12x6(c1, c2)) {
        transformPair12x6<true>(c1Out, c2Out, strideBytes, c1, c2, hScale, vScale);
    } else {
        transformPair12x6<false>(c1Out, c2Out, strideBytes, c1, c2, hScale, vScale);
    }
}

// The twelve entries of a scale row, each broadcast to eight lanes (what the
// members above multiply by).
struct ScaleRowLanes8 {
    Float8 lanes[12];
};

VANTORIX_INLINE ScaleRowLanes8 broadcastScaleRow(const float* row) {
    ScaleRowLanes8 broadcast;
    for (int k = 0; k < 12; ++k) broadcast.lanes[k] = simd::broadcast<Float8>(row[k]);
    return broadcast;
}

// ---------------------------------------------------------------------------
// SingleStream members.

// inverseTransformSingle8x8 (8x8 Y, each coefficient times
// singleStreamPrescale[u][v]) on 8 lanes.
VANTORIX_INLINE void inverseTransformSingle8x8Lanes8(uint16_t* out, int32_t strideBytes, const int16_t* coeffs) {
    lanes8_detail::transformEightHigh<Butterfly8, true, uint16_t, float>(out, strideBytes, coeffs,
                                                                         &singleStreamPrescale[0][0], nullptr);
}

// inverseTransformSingle8x4 of c1 into c1Out and of c2 into c2Out.
VANTORIX_INLINE void inverseTransformSinglePair8x4Lanes8(int16_t* c1Out, int16_t* c2Out, int32_t strideBytes,
                                                         const int16_t* c1, const int16_t* c2) {
    lanes8_detail::transformFourHighPair<Butterfly4Rotation, float>(c1Out, c2Out, strideBytes, c1, c2,
                                                                    singleStreamChromaPrescale, nullptr);
}

}  // namespace vantorix::decoder
