// Guided chroma reconstruction of one 32-pixel run of a row: full-resolution
// C1 and C2 from cell planes (one sample of each per 2x2 cell of Y).
//
// Where a plane has its sample, the sample is the result. Elsewhere the
// value is a blend of the two nearest samples of that plane on either side:
// left and right in the rows holding the plane's samples; above and below,
// or the average of both diagonal pairs, in the others. The blend weight is
// where the target pixel's luma falls between the luma at the two sites, so
// colour edges follow luma edges. The luma floor damps this: with a luma
// step smaller than the floor the weight moves toward one half.
//
// All arithmetic is 16-bit integer, wrapping or saturating step by step as
// stated, except one single-precision quotient per estimate, which multiplies
// by the processor's reciprocal estimate (relative error at most 1.5 × 2^−12):
// results need not match an exact division bit for bit, and may differ
// between processors.
#pragma once

#include <cstdint>

#include "common/Attributes.h"
#include "reconstruction/ColumnSplit.h"
#include "simd/VectorLayer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::reconstruction {

namespace guided {

// The kernel works on a chunk as two halves of 16 columns (8 cells), each in
// 128-bit vectors of 8 16-bit lanes, lane j for cell column j of the half:
// the integer work in the width the processor has for it, so no value is
// split into halves and joined again between the operations.
using simd::Int128;

// v >> Bits per signed 16-bit lane, rounding toward −∞ (an arithmetic shift),
// for 2 ≤ Bits ≤ 15: the signed high half of v × 2^(16 − Bits), one
// instruction.
template <int Bits>
VANTORIX_INLINE Int128 shiftRightArithmetic16(Int128 v) {
    static_assert(Bits >= 2 && Bits <= 15, "2^(16 - Bits) must be a positive 16-bit value");
    return simd::mulHigh16(v, simd::broadcast16<Int128>(int16_t(1 << (16 - Bits))));
}

// Guide measures of one direction at 8 target columns, from the Y values at
// the first end, the target and the second end:
//   rise = |median(first, target, second) − first|, span = |second − first|,
// formed in 16-bit lanes (wrapping subtraction, abs16).
struct GuideMeasures {
    Int128 rise;
    Int128 span;
};

VANTORIX_INLINE GuideMeasures guideMeasures(Int128 first, Int128 target, Int128 second) {
    using namespace simd;
    const Int128 median = max16(min16(first, second), min16(max16(first, second), target));
    return {abs16(sub16(median, first)), abs16(sub16(second, first))};
}

// W(a, b, c, d, e), four times the blended value, per lane. a, b: the plane's
// samples at the two ends; c: rise; d: span; e: floor.
//   1. D = max16(d, e), converted to float from its unsigned 16-bit value;
//   2. n = 2c − d, wrapping;
//   3. m = 2 × subSat16(b, a), the doubling wrapping;
//   4. P = n·m, signed 32-bit, then float (round to nearest);
//   5. q = P × reciprocalApprox(D), rounded to nearest-even, saturated to 16 bits;
//   6. W = addSat16(q, 2 × addSat16(a, b)), the doubling wrapping.
// In exact arithmetic W = 4(a + (b − a)·c/d) when D = d. D = 0 (a floor of 0
// or below with luma flat along the direction, d = 0) implies c = 0 and so
// P = 0; the divisor is taken as 1 there, so q = 0 and W is the mean 2(a + b)
// instead of the product of 0 and an infinite reciprocal. No other D changes.
// Steps 4 and 5 run on the 8 lanes widened to 32 bits in one 8-lane float
// vector.
VANTORIX_INLINE Int128 guidedInterpolate(Int128 a, Int128 b, const GuideMeasures& m, Int128 floor) {
    using namespace simd;
    const Int128 zeros = zero<Int128>();
    const Int128 divisor = max16(m.span, floor);
    const Int128 n = sub16(add16(m.rise, m.rise), m.span);
    const Int128 step = subSat16(b, a);
    const Int128 twiceStep = add16(step, step);
    const Int128 productLow = mulLow16(n, twiceStep);
    const Int128 productHigh = mulHigh16(n, twiceStep);
    const Int256 product = combineHalves(unpackHi16(productLow, productHigh), unpackLo16(productLow, productHigh));
    const Int256 divisor32 = combineHalves(unpackHi16(divisor, zeros), unpackLo16(divisor, zeros));
    const Float8 d = max(toFloat(divisor32), VecOne);
    const Int256 q32 = toIntRound(mul(toFloat(product), reciprocalApprox(d)));
    const Int128 q = packSat32To16(extractHalf(q32, 0), extractHalf(q32, 1));
    const Int128 sum = addSat16(a, b);
    return addSat16(q, add16(sum, sum));
}

// (W + 2) >> 2: one estimate at sample scale, rounded half up (16-bit add).
VANTORIX_INLINE Int128 scaleOne(Int128 w) {
    return shiftRightArithmetic16<2>(simd::add16(w, simd::broadcast16<Int128>(2)));
}

// (W1 + W2 + 4) >> 3: the mean of two estimates at sample scale, rounded half
// up (16-bit adds).
VANTORIX_INLINE Int128 scaleMeanOfTwo(Int128 w1, Int128 w2) {
    using namespace simd;
    return shiftRightArithmetic16<3>(add16(add16(w1, w2), broadcast16<Int128>(4)));
}

// Y of one row around the half, lane j for cell column j (j = 0…7) of the
// half: columns 2j − 1, 2j, 2j + 1 and 2j + 2 from the half's first column.
struct LumaRow {
    Int128 prevOdd;   // 2j − 1
    Int128 even;      // 2j
    Int128 odd;       // 2j + 1
    Int128 nextEven;  // 2j + 2
};

// The even-position and odd-position samples of the 16 at p (two 16-byte
// loads): even lane i = sample 2i, odd lane i = sample 2i + 1.
VANTORIX_INLINE ColumnPair loadColumns16(const uint16_t* p) {
    using namespace simd;
    return splitColumns(load<Int128>(p), load<Int128>(p + 8));
}

// Reads columns −1 … 16 of the row at p (p at the half's first column).
VANTORIX_INLINE LumaRow loadLumaRow(const uint16_t* p) {
    const ColumnPair a = loadColumns16(p - 1);  // columns −1 … 14
    const ColumnPair b = loadColumns16(p + 1);  // columns 1 … 16
    return {a.even, a.odd, b.even, b.odd};
}

// The Y values around the targets of one column parity: left, centre (the
// targets' own column) and right, for the rows above, at and below the row.
struct ParityLuma {
    Int128 left[3];
    Int128 centre[3];
    Int128 right[3];
};

template <bool Odd>
VANTORIX_INLINE ParityLuma parityLuma(const LumaRow (&rows)[3]) {
    ParityLuma p;
    for (int r = 0; r < 3; ++r) {
        p.left[r] = Odd ? rows[r].even : rows[r].prevOdd;
        p.centre[r] = Odd ? rows[r].odd : rows[r].even;
        p.right[r] = Odd ? rows[r].nextEven : rows[r].odd;
    }
    return p;
}

// Directions at the targets (index 0 the row above, 1 the row, 2 the row below):
// horizontal left → right, vertical above → below, diagonal upper-left →
// lower-right, anti-diagonal lower-left → upper-right.
VANTORIX_INLINE GuideMeasures horizontal(const ParityLuma& p) {
    return guideMeasures(p.left[1], p.centre[1], p.right[1]);
}
VANTORIX_INLINE GuideMeasures vertical(const ParityLuma& p) {
    return guideMeasures(p.centre[0], p.centre[1], p.centre[2]);
}
VANTORIX_INLINE GuideMeasures diagonal(const ParityLuma& p) {
    return guideMeasures(p.left[0], p.centre[1], p.right[2]);
}
VANTORIX_INLINE GuideMeasures antiDiagonal(const ParityLuma& p) {
    return guideMeasures(p.left[2], p.centre[1], p.right[0]);
}

// 16 outputs from their even-column and odd-column values (lane j = column 2j
// and 2j + 1), stored in column order.
VANTORIX_INLINE void storeInterleaved(int16_t* out, Int128 even, Int128 odd) {
    using namespace simd;
    store(out, unpackLo16(even, odd));      // columns 0-7
    store(out + 8, unpackHi16(even, odd));  // columns 8-15
}

// The C values of cell columns j + offset, j = 0…7, of the row at p.
VANTORIX_INLINE Int128 loadCells(const int16_t* p, int offset) { return simd::load<Int128>(p + offset); }

// The 16 outputs of one plane on a row that holds its samples (s: its C row
// at the half's first cell): samples copied, the columns between them blended
// from the left and right neighbours. ColumnsOdd: the samples lie in the odd
// columns, out[2j + 1] = s[j] and out[2j] from s[j − 1] and s[j]; otherwise
// out[2j] = s[j] and out[2j + 1] from s[j] and s[j + 1]. targets: the Y around
// the interpolated columns (the other parity).
template <bool ColumnsOdd>
VANTORIX_INLINE void interpolateSampleRow(int16_t* out, const ParityLuma& targets, const int16_t* s, Int128 floor) {
    const Int128 left = loadCells(s, ColumnsOdd ? -1 : 0);
    const Int128 right = loadCells(s, ColumnsOdd ? 0 : 1);
    const Int128 between = scaleOne(guidedInterpolate(left, right, horizontal(targets), floor));
    if (ColumnsOdd)
        storeInterleaved(out, between, right);
    else
        storeInterleaved(out, left, between);
}

// The 16 outputs of one plane on a row between two of its sample rows, A
// above and B below: in its sample columns the vertical blend of A[j] and
// B[j]; in the other columns the average of the two diagonal blends.
// ColumnsOdd: the plane's columns are the odd ones. own and other: the Y
// around the plane's own columns and around the others.
template <bool ColumnsOdd>
VANTORIX_INLINE void fillMissingRow(int16_t* out, const ParityLuma& own, const ParityLuma& other, const int16_t* above,
                                    const int16_t* below, Int128 floor) {
    // The other-column target lies between cell columns j and j + side: j + 1
    // for a plane on even columns (target 2j + 1), j − 1 on odd ones (target 2j).
    const int side = ColumnsOdd ? -1 : 1;
    const Int128 aboveOwn = loadCells(above, 0), belowOwn = loadCells(below, 0);
    const Int128 aboveSide = loadCells(above, side), belowSide = loadCells(below, side);
    const Int128 down = scaleOne(guidedInterpolate(aboveOwn, belowOwn, vertical(own), floor));
    // Diagonal: upper-left to lower-right; anti-diagonal: lower-left to upper-right.
    const Int128 aboveLeft = ColumnsOdd ? aboveSide : aboveOwn, aboveRight = ColumnsOdd ? aboveOwn : aboveSide;
    const Int128 belowLeft = ColumnsOdd ? belowSide : belowOwn, belowRight = ColumnsOdd ? belowOwn : belowSide;
    const Int128 across = scaleMeanOfTwo(guidedInterpolate(aboveLeft, belowRight, diagonal(other), floor),
                                         guidedInterpolate(belowLeft, aboveRight, antiDiagonal(other), floor));
    if (ColumnsOdd)
        storeInterleaved(out, across, down);
    else
        storeInterleaved(out, down, across);
}

// One half with the planes placed: the sample plane has its samples in this
// row (its C row at sampleRow), the missing plane in the rows above and below
// (missingAbove, missingBelow). The planes sit at opposite corners of the
// cell, so the missing plane's columns are the other parity, and the sample
// plane's interpolated columns are the missing plane's own columns.
template <bool SampleColumnsOdd>
VANTORIX_INLINE void reconstructPlacedHalf(int16_t* sampleOut, int16_t* missingOut, const LumaRow (&rows)[3],
                                           const int16_t* sampleRow, const int16_t* missingAbove,
                                           const int16_t* missingBelow, Int128 floor) {
    const ParityLuma sampleColumns = parityLuma<SampleColumnsOdd>(rows);
    const ParityLuma missingColumns = parityLuma<!SampleColumnsOdd>(rows);
    interpolateSampleRow<SampleColumnsOdd>(sampleOut, missingColumns, sampleRow, floor);
    fillMissingRow<!SampleColumnsOdd>(missingOut, missingColumns, sampleColumns, missingAbove, missingBelow, floor);
}

// The two halves of a chunk: columns 0 … 15 and 16 … 31 (C cells 0 … 7 and
// 8 … 15), each read and written as its own 16 columns.
template <bool SampleColumnsOdd>
VANTORIX_INLINE void reconstructPlacedChunk(int16_t* sampleOut, int16_t* missingOut, const uint16_t* yRow,
                                            ptrdiff_t stride, const int16_t* sampleRow, const int16_t* missingAbove,
                                            const int16_t* missingBelow, Int128 floor) {
    for (int h = 0; h < 2; ++h) {
        const uint16_t* y = yRow + 16 * h;
        const LumaRow rows[3] = {loadLumaRow(y - stride), loadLumaRow(y), loadLumaRow(y + stride)};
        reconstructPlacedHalf<SampleColumnsOdd>(sampleOut + 16 * h, missingOut + 16 * h, rows, sampleRow + 8 * h,
                                                missingAbove + 8 * h, missingBelow + 8 * h, floor);
    }
}

// Two rows of a half at once, an even row and the odd row below it, which
// share two of their three Y rows (four loaded instead of six). The odd row
// has the planes' roles swapped: the even row's missing plane has its
// samples on the odd row, in the other column parity, and the even row's
// sample plane is missing there between its C rows k and k + 1.
template <bool SampleColumnsOdd>
VANTORIX_INLINE void reconstructPlacedHalfPair(int16_t* sampleOut0, int16_t* missingOut0, int16_t* sampleOut1,
                                               int16_t* missingOut1, const uint16_t* y, ptrdiff_t stride,
                                               const int16_t* sampleRow, const int16_t* missingRow,
                                               ptrdiff_t chromaPitch, Int128 floor) {
    const LumaRow above = loadLumaRow(y - stride), row0 = loadLumaRow(y), row1 = loadLumaRow(y + stride),
                  below = loadLumaRow(y + 2 * stride);
    const LumaRow evenRows[3] = {above, row0, row1};
    const LumaRow oddRows[3] = {row0, row1, below};
    reconstructPlacedHalf<SampleColumnsOdd>(sampleOut0, missingOut0, evenRows, sampleRow, missingRow - chromaPitch,
                                            missingRow, floor);
    reconstructPlacedHalf<!SampleColumnsOdd>(sampleOut1, missingOut1, oddRows, missingRow, sampleRow,
                                             sampleRow + chromaPitch, floor);
}

}  // namespace guided

// Full-resolution C1 and C2 at (row, x … x + 31) into c1Out[0…31] and
// c2Out[0…31] (64 bytes each, any alignment).
//
// yRow: the Y sample at (row, x), Y read as signed 16-bit, pitch `stride`.
// c1Row, c2Row: the C1 and C2 values of the cell that holds (row, x), i.e. C
// row row / 2 and C column x / 2 of planes whose pitch is stride >> 1.
// floor: 16 lanes of the same signed 16-bit value (broadcastTruncated16 of the
// state's lumaFloor). phase: the state's cellPhase, which says at which site
// of its cell each plane's sample sits; a value above 3 (the record may hold
// any 32-bit value) writes nothing.
// Row parity comes from `row` (its lowest bit), column parity from x, which
// counts as even: chunks start at even columns.
//
// Read extents (host/caller contract), with k = row / 2 (rounded down):
//   Y: rows row − 1, row, row + 1, columns x − 1 … x + 32;
//   a C plane whose samples lie in odd columns: C columns x/2 − 1 … x/2 + 15,
//   one whose samples lie in even columns: C columns x/2 … x/2 + 16, of
//   C row k if the row carries its samples, else of C rows k and k + 1 (plane
//   on even rows) or k − 1 and k (plane on odd rows).
VANTORIX_INLINE void reconstructChromaChunk(int16_t* c1Out, int16_t* c2Out, const uint16_t* yRow, const int16_t* c1Row,
                                            const int16_t* c2Row, int32_t stride, int32_t row,
                                            const simd::Int256& floor, CellPhase cellPhase) {
    using namespace guided;
    const uint32_t phase = static_cast<uint32_t>(cellPhase);
    if (phase > 3) return;
    // The two planes sit at opposite corners of the cell: on any row one of
    // them has samples and the other has them on the rows around it. Phase
    // and row parity decide which, and in which columns (sites: U/L upper
    // or lower row, l/r left or right column):
    //   phase     0   1   2   3
    //   C1 at     Ll  Ur  Lr  Ul
    //   C2 at     Ur  Ll  Ul  Lr
    const bool rowOdd = (row & 1) != 0;
    const bool sampleIsC1 = ((phase & 1u) != 0) != rowOdd;
    const bool sampleColumnsOdd = (phase < 2) != rowOdd;
    const ptrdiff_t chromaPitch = stride >> 1;
    int16_t* sampleOut = sampleIsC1 ? c1Out : c2Out;
    int16_t* missingOut = sampleIsC1 ? c2Out : c1Out;
    const int16_t* sampleRow = sampleIsC1 ? c1Row : c2Row;
    const int16_t* missingRow = sampleIsC1 ? c2Row : c1Row;
    // The missing plane's sample rows have the other parity: above and below.
    const int16_t* missingAbove = rowOdd ? missingRow : missingRow - chromaPitch;
    const int16_t* missingBelow = rowOdd ? missingRow + chromaPitch : missingRow;
    const Int128 floor8 = simd::extractHalf(floor, 0);
    if (sampleColumnsOdd)
        reconstructPlacedChunk<true>(sampleOut, missingOut, yRow, stride, sampleRow, missingAbove, missingBelow,
                                     floor8);
    else
        reconstructPlacedChunk<false>(sampleOut, missingOut, yRow, stride, sampleRow, missingAbove, missingBelow,
                                      floor8);
}

// reconstructChromaChunk for an even row and the row below it at once: the
// same outputs as two calls (row at c1Out0, c2Out0 and row + 1 at c1Out1,
// c2Out1), with the Y rows the two share read once. row must be even, so
// both rows lie in the cells of C row row / 2 (c1Row, c2Row); the reads are
// the two calls' reads together.
VANTORIX_INLINE void reconstructChromaChunkPair(int16_t* c1Out0, int16_t* c2Out0, int16_t* c1Out1, int16_t* c2Out1,
                                                const uint16_t* yRow, const int16_t* c1Row, const int16_t* c2Row,
                                                int32_t stride, const simd::Int256& floor, CellPhase cellPhase) {
    using namespace guided;
    const uint32_t phase = static_cast<uint32_t>(cellPhase);
    if (phase > 3) return;
    // The even row's placement (see reconstructChromaChunk); the odd row's is
    // the other plane in the other columns.
    const bool sampleIsC1 = (phase & 1u) != 0;
    const bool sampleColumnsOdd = phase < 2;
    const ptrdiff_t chromaPitch = stride >> 1;
    int16_t* const sampleOut0 = sampleIsC1 ? c1Out0 : c2Out0;
    int16_t* const missingOut0 = sampleIsC1 ? c2Out0 : c1Out0;
    int16_t* const sampleOut1 = sampleIsC1 ? c2Out1 : c1Out1;  // the even row's missing plane
    int16_t* const missingOut1 = sampleIsC1 ? c1Out1 : c2Out1;
    const int16_t* const sampleRow = sampleIsC1 ? c1Row : c2Row;
    const int16_t* const missingRow = sampleIsC1 ? c2Row : c1Row;
    const Int128 floor8 = simd::extractHalf(floor, 0);
    for (int h = 0; h < 2; ++h) {
        const int o = 16 * h, c = 8 * h;
        if (sampleColumnsOdd)
            reconstructPlacedHalfPair<true>(sampleOut0 + o, missingOut0 + o, sampleOut1 + o, missingOut1 + o,
                                            yRow + o, stride, sampleRow + c, missingRow + c, chromaPitch, floor8);
        else
            reconstructPlacedHalfPair<false>(sampleOut0 + o, missingOut0 + o, sampleOut1 + o, missingOut1 + o,
                                             yRow + o, stride, sampleRow + c, missingRow + c, chromaPitch, floor8);
    }
}

}  // namespace vantorix::reconstruction
