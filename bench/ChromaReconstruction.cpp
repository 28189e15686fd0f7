// Chroma reconstruction kernels over a 4096 × 2160 picture (Y at full size,
// C1 and C2 one sample per 2x2 cell, all with borders), in megapixels of
// output per second. Each kernel runs beside its baseline: a plain scalar
// implementation of the same kernel written here, pixel by pixel, giving the
// same values (the guided baseline divides exactly instead of multiplying by
// a reciprocal estimate).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "encoder/TestPicture.h"
#include "reconstruction/GuidedReconstruction.h"
#include "reconstruction/LumaRatioReconstruction.h"
#include "reconstruction/ReconstructionParams.h"
#include "reconstruction/WeightedReconstruction.h"

namespace {

using namespace vantorix;
using namespace vantorix::reconstruction;

constexpr int kWidth = 4096, kHeight = 2160;
constexpr int kBorder = 16;  // samples of border on every side of Y; half of it for C
// This is 4128 samples. The chroma stride is half of it, 2064: 2048 active samples and 8 of border
// on each side.
constexpr int kStrideY = kWidth + 2 * kBorder;
constexpr int kStrideC = kStrideY / 2;
constexpr double kPixels = double(kWidth) * kHeight;

// The picture with edge-replicated borders; origin() pointers address the
// active area's first sample.
struct Picture {
    // Clamps each plane coordinate to the active area to find its source sample. In Y, column 4127
    // maps to 4111 and is clamped to 4095, the last active column. The kernels read neighbours
    // outside their block, so blocks at the picture's edge depend on these borders.
    Picture() {
        const tools::TestPicture p = tools::makeTestPicture(kWidth, kHeight, kWidth / 2, kHeight / 2, 7);
        y.resize(size_t(kStrideY) * (kHeight + 2 * kBorder));
        c1.resize(size_t(kStrideC) * (kHeight / 2 + kBorder));
        c2.resize(c1.size());
        for (int r = 0; r < kHeight + 2 * kBorder; ++r)
            for (int c = 0; c < kStrideY; ++c)
                y[size_t(r) * kStrideY + c] = p.y[size_t(std::clamp(r - kBorder, 0, kHeight - 1)) * kWidth +
                                                  std::clamp(c - kBorder, 0, kWidth - 1)];
        const int cb = kBorder / 2, cw = kWidth / 2, ch = kHeight / 2;
        for (int r = 0; r < ch + 2 * cb; ++r)
            for (int c = 0; c < kStrideC; ++c) {
                const size_t from = size_t(std::clamp(r - cb, 0, ch - 1)) * cw + std::clamp(c - cb, 0, cw - 1);
                c1[size_t(r) * kStrideC + c] = p.c1[from];
                c2[size_t(r) * kStrideC + c] = p.c2[from];
            }
    }
    // Plane row and column of active sample (0, 0).
    static constexpr int32_t kOriginY = kBorder, kOriginC = kBorder / 2;
    std::vector<uint16_t> y;
    std::vector<int16_t> c1, c2;
};

const Picture& picture() {
    static const Picture p;
    return p;
}

const KneeCurve kKnee{1.0f, 0.0f, -2.0e-5f, 1.2f, -180.0f, 3000.0f, 0.0f};
// Ratios use Y less kBlack, but at least kFloor, which keeps their divisors above zero: a sample
// of 256 becomes 0 and is raised to 4. The guided kernels take kFloor as the least divisor.
constexpr float kBlack = 256.0f, kFloor = 4.0f;

// Each pixel's four weights add up to 1, so flat chroma over flat luma comes through unchanged.
// The last four weigh the Y sites within one cell, here equally, to give the cell's luma.
ChromaWeights bilinearWeights() {
    // Pixel q leans on the cell it lies in (9/16), its two edge neighbours
    // (3/16 each) and the diagonal one (1/16); cells in the order LL, LR, UR, UL.
    return {{{3 / 16.f, 1 / 16.f, 3 / 16.f, 9 / 16.f},   // upper-left pixel: in the upper-left cell
             {1 / 16.f, 3 / 16.f, 9 / 16.f, 3 / 16.f},   // upper-right
             {9 / 16.f, 3 / 16.f, 1 / 16.f, 3 / 16.f},   // lower-left
             {3 / 16.f, 9 / 16.f, 3 / 16.f, 1 / 16.f}},  // lower-right
            {0.25f, 0.25f, 0.25f, 0.25f}};
}

void reportPixels(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
    // kIsRate divides the total by the elapsed time. One iteration is 8.84736 megapixels, so 10 ms
    // per iteration reports about 885.
    state.counters["Mpixel/s"] =
        benchmark::Counter(kPixels * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------
// Scalar baselines

float scalarKneeLuma(float x) {
    // A value equal to the threshold already takes the quadratic branch. The grouping fixes the
    // order of float rounding, so rewriting the expression can change the last bits.
    return x < kKnee.threshold ? x * kKnee.lowSlope + kKnee.lowOffset
                               : (x * kKnee.highSquare + kKnee.highSlope) * x + kKnee.highOffset;
}

float scalarKneeChroma(float x) {
    // Here a is 4 * |x|, so t is never below the threshold and the quadratic branch alone is
    // enough. The last factor halves and restores the sign: x = -100 gives a = 400 and the factor
    // -0.5.
    const float a = std::max(4.0f * x, 0.0f - 4.0f * x), t = a + kKnee.threshold;
    const float q = (t * kKnee.highSlope + kKnee.highOffset) + (t * t) * kKnee.highSquare;
    return (q - kKnee.chromaZero) * (x < 0 ? -0.5f : 0.5f);
}

// Twelve rows of eight values, three rows per pixel of a 2x2 group: rows 0 to 2 for lower-left, 3
// to 5 for lower-right, 6 to 8 for upper-right and 9 to 11 for upper-left. Within each three the
// order is Y, C1, C2, and the second index counts the groups from left to right.
struct ScalarBlock {
    float v[12][8];
};

// Luma ratio over one 2 × 16 block, cell by cell.
template <bool Curve>
void scalarLumaRatio(ScalarBlock& out, const uint16_t* y, const int16_t* p, const int16_t* q, int32_t R, int32_t X,
                     int32_t r, int32_t x, int16_t black16, int16_t floor16) {
    const auto lumaValue = [&](int dr, int dc) {
        const uint16_t s = y[ptrdiff_t(R + dr) * kStrideY + X + dc];
        return Curve ? scalarKneeLuma(s) : float(int16_t(s));
    };
    const auto n = [&](int dr, int dc) {
        // The curve variant takes its black level and floor from the constants and ignores black16
        // and floor16, so its caller can pass zeros.
        if (Curve) return std::max(lumaValue(dr, dc) - kBlack, kFloor);
        // Samples are read as signed 16-bit and the difference wraps to 16 bits. A sample of 1000
        // gives 744; one of 40000 is read as -25536 and ends up at the floor.
        const int16_t d = int16_t(uint16_t(int16_t(y[ptrdiff_t(R + dr) * kStrideY + X + dc]) - black16));
        return float(std::max(d, floor16));
    };
    const auto P = [&](int j, int i) {
        const int16_t s = p[ptrdiff_t(r + j) * kStrideC + x + i];
        return Curve ? scalarKneeChroma(s) : float(s);
    };
    const auto Q = [&](int j, int i) {
        const int16_t s = q[ptrdiff_t(r + j) * kStrideC + x + i];
        return Curve ? scalarKneeChroma(s) : float(s);
    };
    // The plain caller passes C2 as p and C1 as q, the curve caller the reverse. These offsets put
    // C1 in row 1 and C2 in row 2 of each pixel's three either way.
    const int pc = Curve ? 1 : 2, qc = Curve ? 2 : 1;
    for (int i = 0; i < 8; ++i) {
        const int e = 2 * i;
        const float n00 = n(0, e), n01 = n(0, e + 1), n02 = n(0, e + 2), n20 = n(2, e), n22 = n(2, e + 2);
        const float n1m = n(1, e - 1), n10 = n(1, e), n11 = n(1, e + 1), nm1 = n(-1, e - 1), nm11 = n(-1, e + 1);
        const float p00 = P(0, i), p01 = P(0, i + 1), p10 = P(1, i), p11 = P(1, i + 1);
        const float qm0 = Q(-1, i - 1), qm1 = Q(-1, i), q0 = Q(0, i - 1), q1 = Q(0, i);
        out.v[9 + pc][i] = p00;
        // Sum of the neighbours' chroma over the sum of their luma, times this pixel's luma. Both
        // sums have equally many terms, so no means are needed. Chroma 100 and 140, luma 400 and
        // 800 and own luma 600 give 240 * 600 / 1200 = 120.
        out.v[6 + pc][i] = ((p00 + p01) * n01) / (n00 + n02);
        out.v[0 + pc][i] = ((p00 + p10) * n10) / (n00 + n20);
        out.v[3 + pc][i] = ((((p00 + p01) + p10) + p11) * n11) / (((n00 + n20) + n02) + n22);
        // q is sampled on the lower-right pixel of a cell, so the upper-left pixel has four
        // diagonal neighbours, reaching into the cells above and to the left.
        out.v[9 + qc][i] = ((((qm1 + qm0) + q0) + q1) * n00) / (((nm11 + nm1) + n1m) + n11);
        out.v[6 + qc][i] = ((q1 + qm1) * n01) / (n11 + nm11);
        out.v[0 + qc][i] = ((q1 + q0) * n10) / (n11 + n1m);
        out.v[3 + qc][i] = q1;
        out.v[9][i] = lumaValue(0, e);
        out.v[6][i] = lumaValue(0, e + 1);
        out.v[0][i] = lumaValue(1, e);
        out.v[3][i] = lumaValue(1, e + 1);
    }
}

// Weighted luma ratio around 8 junctions, pixel by pixel.
template <bool Curve>
void scalarWeighted(ScalarBlock& out, const uint16_t* y, const int16_t* c1, const int16_t* c2, int32_t R, int32_t X,
                    int32_t r, int32_t x, const ChromaWeights& w1, const ChromaWeights& w2) {
    const auto Y = [&](int row, int column) {
        const float v = y[ptrdiff_t(row) * kStrideY + column];
        return Curve ? scalarKneeLuma(v) : v;
    };
    const auto n = [&](float v) { return std::max(kFloor, v - kBlack); };
    for (int i = 0; i < 8; ++i) {
        // Cells LL (1, i), LR (1, i + 1), UR (0, i + 1), UL (0, i): Y of their sites LL, LR, UR, UL.
        float site[4][4];
        const int cellRow[4] = {1, 1, 0, 0}, cellColumn[4] = {i, i + 1, i + 1, i};
        for (int c = 0; c < 4; ++c) {
            const int y0 = R + 2 * cellRow[c], x0 = X + 2 * cellColumn[c];
            site[c][0] = Y(y0 + 1, x0), site[c][1] = Y(y0 + 1, x0 + 1);
            site[c][2] = Y(y0, x0 + 1), site[c][3] = Y(y0, x0);
        }
        // A junction is the corner where four cells meet, and each output pixel is the site of its
        // cell that touches it. For i = 0 these lie on rows R + 1 and R + 2, columns X + 1 and X +
        // 2.
        const float own[4] = {site[3][1], site[2][0], site[0][2], site[1][3]};  // pixels UL, UR, LL, LR
        const int group[4] = {3, 2, 0, 1};
        for (int q = 0; q < 4; ++q) out.v[3 * group[q]][i] = own[q];
        for (int plane = 0; plane < 2; ++plane) {
            const ChromaWeights& w = plane ? w2 : w1;
            const int16_t* cp = plane ? c2 : c1;
            float L[4], C[4];
            for (int c = 0; c < 4; ++c) {
                const float* s = w.siteWeights;
                // Each site is floored before weighting. With bilinearWeights the cell's luma is
                // therefore at least about 4, and den below stays clear of zero.
                L[c] = ((s[0] * n(site[c][0]) + s[1] * n(site[c][1])) + s[2] * n(site[c][2])) + s[3] * n(site[c][3]);
                const float v = cp[ptrdiff_t(r + cellRow[c]) * kStrideC + x + cellColumn[c]];
                C[c] = Curve ? scalarKneeChroma(v) : v;
            }
            for (int q = 0; q < 4; ++q) {
                const float* p = w.pixelWeights[q];
                const float num = ((p[0] * C[0] + p[1] * C[1]) + p[2] * C[2]) + p[3] * C[3];
                const float den = ((p[0] * L[0] + p[1] * L[1]) + p[2] * L[2]) + p[3] * L[3];
                // Interpolated chroma per unit of luma, scaled by the pixel's own luma: num = 100,
                // den = 1000 and an own luma of 1500 above black give 150.
                out.v[3 * group[q] + 1 + plane][i] = (num / den) * n(own[q]);
            }
        }
    }
}

// Guided reconstruction of one 32-pixel chunk, sample by sample, dividing exactly.
int16_t sat16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// Interpolates from a to b by how far the target's luma has moved from yFirst to ySecond, and
// returns four times the result so that callers round once. The median keeps the target between
// the two ends. For a = 100, b = 200 and luma 1000, 1250, 2000, rise is 250 and span 1000; q is 2
// * (500 - 1000) * 100 / 1000 = -100, and -100 + 600 = 500, four times 125.
int16_t scalarEstimate(int a, int b, int yFirst, int yTarget, int ySecond, int16_t floor) {
    const int median = std::max(std::min(yFirst, ySecond), std::min(std::max(yFirst, ySecond), yTarget));
    const int rise = std::abs(median - yFirst), span = std::abs(ySecond - yFirst);
    // If span is smaller than floor, the larger divisor pulls the result towards the mean of a and
    // b. At span 0 only 2 * (a + b) remains. The 1 prevents division by zero when floor is 0.
    const int d = std::max(std::max(span, int(floor)), 1);
    const int q = sat16(int(std::nearbyint(float(2 * (2 * rise - span) * sat16(b - a)) / float(d))));
    return sat16(q + 2 * sat16(a + b));
}

void scalarGuided(int16_t* c1Out, int16_t* c2Out, const uint16_t* yRow, const int16_t* c1Row, const int16_t* c2Row,
                  int32_t row, int16_t floor, uint32_t phase) {
    // Sites (odd row, odd column) of C1 and C2 per phase.
    static const bool c1Site[4][2] = {{true, false}, {false, true}, {true, true}, {false, false}};
    const auto Y = [&](int dr, int c) { return int(yRow[ptrdiff_t(dr) * kStrideY + c]); };
    for (int plane = 0; plane < 2; ++plane) {
        // C2 lies diagonally opposite C1 in the cell, so both of its flags are negated: in phase 0
        // C1 is on odd rows and even columns, C2 on even rows and odd columns.
        const bool oddRow = plane ? !c1Site[phase][0] : c1Site[phase][0];
        const bool oddColumn = plane ? !c1Site[phase][1] : c1Site[phase][1];
        const int16_t* cRow = plane ? c2Row : c1Row;
        int16_t* out = plane ? c2Out : c1Out;
        const int own = oddColumn ? 1 : 0;
        for (int column = 0; column < 32; ++column) {
            const int j = column / 2;
            if (((row & 1) != 0) == oddRow) {  // a row of the plane's samples
                if (column % 2 == own) {
                    out[column] = cRow[j];
                } else {
                    // With samples on odd columns, column 6 has j = 3 and lies between cell 2 at
                    // column 5 and cell 3 at column 7. At column 0 this gives cell -1, which is in
                    // the border for the first chunk of a row.
                    const int left = own ? j - 1 : j;  // cell column of the left neighbour
                    out[column] = int16_t((scalarEstimate(cRow[left], cRow[left + 1], Y(0, column - 1), Y(0, column),
                                                          Y(0, column + 1), floor) +
                                           2) >>
                                          2);
                }
                continue;
            }
            // A is the nearest sample row above and B the one below. Samples on odd rows put A in
            // the previous cell row; samples on even rows put B in the next one.
            const int16_t* A = oddRow ? cRow - kStrideC : cRow;
            const int16_t* B = oddRow ? cRow : cRow + kStrideC;
            if (column % 2 == own) {
                out[column] =
                    int16_t((scalarEstimate(A[j], B[j], Y(-1, column), Y(0, column), Y(1, column), floor) + 2) >> 2);
            } else {
                const int left = own ? j - 1 : j, right = left + 1;
                const int w1 =
                    scalarEstimate(A[left], B[right], Y(-1, column - 1), Y(0, column), Y(1, column + 1), floor);
                const int w2 =
                    scalarEstimate(B[left], A[right], Y(1, column - 1), Y(0, column), Y(-1, column + 1), floor);
                // The two estimates follow the two diagonals, each at four times scale, so the
                // shift by 3 averages them and removes the scale: 500 and 440 give 944 >> 3 = 118.
                out[column] = int16_t((w1 + w2 + 4) >> 3);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Picture walks

template <class Block>
void walkBlocks(Block block) {
    // The picture divides into 2 × 16 blocks without remainder, 1080 * 256 = 276480 calls, so
    // reportPixels can count whole pictures.
    for (int32_t row = 0; row < kHeight; row += 2)
        for (int32_t column = 0; column < kWidth; column += 16) block(row, column);
}

void LumaRatioPlain(benchmark::State& state) {
    const Picture& p = picture();
    const simd::Int256 black = broadcastTruncated16(kBlack), floor = broadcastTruncated16(kFloor);
    for (auto _ : state)
        walkBlocks([&](int32_t row, int32_t column) {
            CellBlock block =
                upsampleChromaRatio(makePlanePosition(Picture::kOriginY + row, kBorder + column),
                                    makePlanePosition(Picture::kOriginC + row / 2, kBorder / 2 + column / 2),
                                    p.y.data(), p.c1.data(), p.c2.data(), kStrideY, kStrideC, black, floor);
            benchmark::DoNotOptimize(block);
        });
    reportPixels(state);
}

void LumaRatioPlainScalarBaseline(benchmark::State& state) {
    const Picture& p = picture();
    for (auto _ : state)
        walkBlocks([&](int32_t row, int32_t column) {
            ScalarBlock block;
            scalarLumaRatio<false>(block, p.y.data(), p.c2.data(), p.c1.data(), Picture::kOriginY + row,
                                   kBorder + column, Picture::kOriginC + row / 2, kBorder / 2 + column / 2,
                                   int16_t(kBlack), int16_t(kFloor));
            benchmark::DoNotOptimize(block);
        });
    reportPixels(state);
}

void LumaRatioCurve(benchmark::State& state) {
    const Picture& p = picture();
    const colour::KneeCurveParams curve = colour::makeKneeCurveParams(kKnee);
    const simd::Float8 black = simd::broadcast<simd::Float8>(kBlack), floor = simd::broadcast<simd::Float8>(kFloor);
    for (auto _ : state)
        walkBlocks([&](int32_t row, int32_t column) {
            CellBlock block =
                upsampleChromaRatioCurve(makePlanePosition(Picture::kOriginY + row, kBorder + column),
                                         makePlanePosition(Picture::kOriginC + row / 2, kBorder / 2 + column / 2),
                                         p.y.data(), p.c1.data(), p.c2.data(), kStrideY, kStrideC, curve, black, floor);
            benchmark::DoNotOptimize(block);
        });
    reportPixels(state);
}

void LumaRatioCurveScalarBaseline(benchmark::State& state) {
    const Picture& p = picture();
    for (auto _ : state)
        walkBlocks([&](int32_t row, int32_t column) {
            ScalarBlock block;
            scalarLumaRatio<true>(block, p.y.data(), p.c1.data(), p.c2.data(), Picture::kOriginY + row,
                                  kBorder + column, Picture::kOriginC + row / 2, kBorder / 2 + column / 2, 0, 0);
            benchmark::DoNotOptimize(block);
        });
    reportPixels(state);
}

// The weighted kernels return the pixels one row and one column before the
// point they are given; the walk passes the positions as its callers do.
template <bool Curve>
void Weighted(benchmark::State& state) {
    const Picture& p = picture();
    const colour::KneeCurveParams curve = colour::makeKneeCurveParams(kKnee);
    const ChromaWeightParams w = makeChromaWeightParams(bilinearWeights());
    const simd::Float8 black = simd::broadcast<simd::Float8>(kBlack), floor = simd::broadcast<simd::Float8>(kFloor);
    for (auto _ : state)
        walkBlocks([&](int32_t row, int32_t column) {
            // Two luma samples back match one chroma sample back, so both positions still name the
            // same cell. Picture row 0 becomes plane row 14, and the pixels returned are on rows
            // 15 and 16, the first of them in the border.
            const PlanePosition posY = makePlanePosition(Picture::kOriginY + row - 2, kBorder + column - 2);
            const PlanePosition posC = makePlanePosition(Picture::kOriginC + row / 2 - 1, kBorder / 2 + column / 2 - 1);
            CellBlock block = Curve ? upsampleChromaWeightedCurve(posY, posC, p.y.data(), p.c1.data(), p.c2.data(),
                                                                  kStrideY, kStrideC, curve, black, floor, w, w)
                                    : upsampleChromaWeighted(posY, posC, p.y.data(), p.c1.data(), p.c2.data(), kStrideY,
                                                             kStrideC, black, floor, w, w);
            benchmark::DoNotOptimize(block);
        });
    reportPixels(state);
}

template <bool Curve>
void WeightedScalarBaseline(benchmark::State& state) {
    const Picture& p = picture();
    const ChromaWeights w = bilinearWeights();
    for (auto _ : state)
        walkBlocks([&](int32_t row, int32_t column) {
            ScalarBlock block;
            scalarWeighted<Curve>(block, p.y.data(), p.c1.data(), p.c2.data(), Picture::kOriginY + row - 2,
                                  kBorder + column - 2, Picture::kOriginC + row / 2 - 1, kBorder / 2 + column / 2 - 1,
                                  w, w);
            benchmark::DoNotOptimize(block);
        });
    reportPixels(state);
}

// One row at a time, 32 columns per call, into the two 32-sample buffers that
// the Guided pipelines hand on.
template <class Chunk>
void walkChunks(Chunk chunk) {
    const Picture& p = picture();
    for (int32_t row = 0; row < kHeight; ++row) {
        const int32_t planeRow = Picture::kOriginY + row;
        const uint16_t* yRow = p.y.data() + ptrdiff_t(planeRow) * kStrideY + kBorder;
        // Halving the plane row works because the border is even: rows 16 and 17 both give chroma
        // row 8, the first active one. For the same reason planeRow has the parity of the picture
        // row, which scalarGuided uses to tell sampled rows from interpolated ones.
        const ptrdiff_t cRow = ptrdiff_t(planeRow / 2) * kStrideC + kBorder / 2;
        for (int32_t column = 0; column < kWidth; column += 32)
            chunk(yRow + column, p.c1.data() + cRow + column / 2, p.c2.data() + cRow + column / 2, planeRow);
    }
}

void Guided(benchmark::State& state) {
    const simd::Int256 floor = broadcastTruncated16(kFloor);
    const uint32_t phase = uint32_t(state.range(0));
    alignas(32) int16_t c1[32], c2[32];
    for (auto _ : state)
        walkChunks([&](const uint16_t* yRow, const int16_t* c1Row, const int16_t* c2Row, int32_t row) {
            reconstructChromaChunk(c1, c2, yRow, c1Row, c2Row, kStrideY, row, floor, CellPhase(phase));
            benchmark::DoNotOptimize(c1);
            benchmark::DoNotOptimize(c2);
        });
    reportPixels(state);
}

void GuidedScalarBaseline(benchmark::State& state) {
    const uint32_t phase = uint32_t(state.range(0));
    int16_t c1[32], c2[32];
    for (auto _ : state)
        walkChunks([&](const uint16_t* yRow, const int16_t* c1Row, const int16_t* c2Row, int32_t row) {
            scalarGuided(c1, c2, yRow, c1Row, c2Row, row, int16_t(kFloor), phase);
            benchmark::DoNotOptimize(c1);
            benchmark::DoNotOptimize(c2);
        });
    reportPixels(state);
}

BENCHMARK(LumaRatioPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(LumaRatioPlainScalarBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(LumaRatioCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(LumaRatioCurveScalarBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Weighted, false)->Name("WeightedPlain")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WeightedScalarBaseline, false)->Name("WeightedPlainScalarBaseline")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Weighted, true)->Name("WeightedCurve")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(WeightedScalarBaseline, true)->Name("WeightedCurveScalarBaseline")->Unit(benchmark::kMillisecond);
// The argument is the phase. In scalarGuided's table, phase 0 has C1 on odd rows and even columns
// and phase 3 on even rows and even columns. The baseline must be given the same arguments for the
// pairs to match.
BENCHMARK(Guided)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(GuidedScalarBaseline)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
