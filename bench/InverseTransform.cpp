// Throughput of the inverse transforms in blocks per second (items/s),
// beside two baselines measured in the same run: plain scalar separable
// matrix inverse DCTs of the same block sizes in float and in double, and the
// same butterflies as the members evaluated one float at a time. The 8-lane
// members the kernels call (…Lanes8) beside the 4-lane members they stand in
// for; a pair member counts its two blocks as two items.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "decoder/InverseTransform.h"
#include "decoder/InverseTransformLanes8.h"

namespace {

using namespace vantorix;
using namespace vantorix::decoder;

// Must be a power of two, because the block index wraps with & (kPool - 1): 511 + 1 = 512, and 512
// & 511 = 0. It must also be even, so that the pair runs can step by two.
constexpr int kPool = 512;      // distinct coefficient blocks, cycled
// Counted in samples, so callers multiply by sizeof(Sample) where a byte stride is expected: 64
// bytes for 16-bit samples. It has to be at least 12, the widest block run here.
constexpr int kOutStride = 32;  // samples between output rows

// Realistic blocks: energy falling with frequency, some zeros.
std::vector<int16_t> makeBlocks(int count) {
    // The fixed seed gives equal coefficients to every run with the same block size, so a member
    // and its baseline work on the same data.
    std::mt19937 rng(42);
    std::vector<int16_t> blocks(size_t(kPool) * size_t(count));
    for (int b = 0; b < kPool; ++b)
        for (int i = 0; i < count; ++i) {
            // The divisor grows with the position in the block and starts at 1, so it can't be
            // zero. In an 8x8 block, i = 63 gives 1 + 3 + 5 = 9, which limits that coefficient to
            // 227 in magnitude.
            const int falloff = 1 + (i % 12) + (i / 12);
            // The remainder is converted to int before the subtraction, since unsigned arithmetic
            // would wrap instead of giving -2048..2048.
            const int v = int(rng() % 4097) - 2048;
            // A second draw zeroes about one coefficient in three. It is made whatever v is, so
            // each coefficient uses exactly two draws.
            blocks[size_t(b * count + i)] = int16_t(rng() % 3 == 0 ? 0 : v / falloff);
        }
    return blocks;
}

// Fn is a template parameter rather than a function pointer, which lets the compiler inline the
// transform into the timed loop. It is called with the output, a stride in bytes and one block of
// width * height coefficients.
template <class Sample, class Fn>
void runTransform(benchmark::State& state, int width, int height, Fn fn) {
    const std::vector<int16_t> blocks = makeBlocks(width * height);
    // Twelve rows are enough for the tallest block: a 12x12 output ends at sample 11 * 32 + 12 =
    // 364 of 384.
    std::vector<Sample> out(size_t(kOutStride) * 12);
    int b = 0;
    for (auto _ : state) {
        fn(out.data(), int32_t(kOutStride * sizeof(Sample)), blocks.data() + size_t(b * width * height));
        // This and the clobber below make the compiler treat the output as read, so it can't drop
        // the stores or the transform itself.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        b = (b + 1) & (kPool - 1);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    // The iteration-invariant rate multiplies by the iteration count itself, so the value passed
    // is for one call: 64 for an 8x8 block.
    state.counters["samples/s"] = benchmark::Counter(double(width * height), benchmark::Counter::kIsIterationInvariantRate);
}

// Members called directly (not through a pointer), as the kernels inline them.
#define SINGLE_STREAM(name, member, Sample, width, height)                                                     \
    void name(benchmark::State& state) {                                                                       \
        runTransform<Sample>(state, width, height,                                                             \
                             [](Sample* out, int32_t stride, const int16_t* c) { member(out, stride, c); }); \
    }
// The scale rows are looked up once, before timing starts, and captured by value, so the loop
// measures the transform without the lookup.
#define MULTI_STREAM(name, member, Sample, rowsOf, profile, width, height)                                  \
    void name(benchmark::State& state) {                                                                    \
        const TransformScaleRows rows = rowsOf(profile, DecodeScale::Full);                                 \
        runTransform<Sample>(state, width, height, [rows](Sample* out, int32_t stride, const int16_t* c) { \
            member(out, stride, c, rows.horizontal, rows.vertical);                                         \
        });                                                                                                 \
    }

// The last two arguments set the coefficients per block and the samples/s count. Single4x4 and
// Single2x2 pass 8, 8, so they step through 64 coefficients and count 64 samples per call.
SINGLE_STREAM(Single8x8, inverseTransformSingle8x8, uint16_t, 8, 8)
SINGLE_STREAM(Single8x4, inverseTransformSingle8x4, int16_t, 8, 4)
SINGLE_STREAM(Single4x4, inverseTransformSingle4x4, uint16_t, 8, 8)
SINGLE_STREAM(Single2x2, inverseTransformSingle2x2, uint16_t, 8, 8)
MULTI_STREAM(Multi8x8, inverseTransform8x8, uint16_t, lumaScaleRows, CodingProfile::MultiStream8x8, 8, 8)
MULTI_STREAM(Multi8x4, inverseTransform8x4, int16_t, chromaScaleRows, CodingProfile::MultiStream8x8, 8, 4)
MULTI_STREAM(Multi12x12, inverseTransform12x12, uint16_t, lumaScaleRows, CodingProfile::MultiStream12x12, 12, 12)
MULTI_STREAM(Multi12x6, inverseTransform12x6, int16_t, chromaScaleRows, CodingProfile::MultiStream12x12, 12, 6)

// Two blocks per call (the pair members), counted as two items.
template <class Sample, class Fn>
void runPair(benchmark::State& state, int width, int height, Fn fn) {
    const std::vector<int16_t> blocks = makeBlocks(width * height);
    // Holds two outputs of twelve rows each, the second starting at sample 384, so the two blocks
    // of a pair don't overlap.
    std::vector<Sample> out(size_t(kOutStride) * 12 * 2);
    int b = 0;
    for (auto _ : state) {
        // b stays even, so the second block is at most index 511 and the mask leaves b + 1
        // unchanged.
        fn(out.data(), out.data() + kOutStride * 12, int32_t(kOutStride * sizeof(Sample)),
           blocks.data() + size_t(b * width * height), blocks.data() + size_t(((b + 1) & (kPool - 1)) * width * height));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        // Steps over both blocks just used: 510 + 2 wraps to 0, so 256 calls cover the pool.
        b = (b + 2) & (kPool - 1);
    }
    state.SetItemsProcessed(int64_t(2 * state.iterations()));
    state.counters["samples/s"] =
        benchmark::Counter(double(2 * width * height), benchmark::Counter::kIsIterationInvariantRate);
}

void Multi8x8Lanes8(benchmark::State& state) {
    const TransformScaleRows rows = lumaScaleRows(CodingProfile::MultiStream8x8, DecodeScale::Full);
    runTransform<uint16_t>(state, 8, 8, [rows](uint16_t* out, int32_t stride, const int16_t* c) {
        inverseTransform8x8Lanes8(out, stride, c, rows.horizontal, rows.vertical);
    });
}
void Multi8x4PairLanes8(benchmark::State& state) {
    const TransformScaleRows rows = chromaScaleRows(CodingProfile::MultiStream8x8, DecodeScale::Full);
    runPair<int16_t>(state, 8, 4, [rows](int16_t* a, int16_t* b, int32_t stride, const int16_t* c1, const int16_t* c2) {
        inverseTransformPair8x4Lanes8(a, b, stride, c1, c2, rows.horizontal, rows.vertical);
    });
}
// This pair member takes a single output pointer, unlike the 8x4 and 12x6 pairs, so the second
// pointer from runPair is left unnamed.
void Multi12x12PairLanes8(benchmark::State& state) {
    const TransformScaleRows rows = lumaScaleRows(CodingProfile::MultiStream12x12, DecodeScale::Full);
    runPair<uint16_t>(state, 12, 12,
                      [rows](uint16_t* a, uint16_t*, int32_t stride, const int16_t* b0, const int16_t* b1) {
                          inverseTransformPair12x12Lanes8(a, stride, b0, b1, rows.horizontal, rows.vertical);
                      });
}
void Multi12x6PairLanes8(benchmark::State& state) {
    const TransformScaleRows rows = chromaScaleRows(CodingProfile::MultiStream12x12, DecodeScale::Full);
    runPair<int16_t>(state, 12, 6, [rows](int16_t* a, int16_t* b, int32_t stride, const int16_t* c1, const int16_t* c2) {
        inverseTransformPair12x6Lanes8(a, b, stride, c1, c2, rows.horizontal, rows.vertical);
    });
}
// The single-stream members take no scale rows, so there is nothing to prepare before the loop.
void Single8x8Lanes8(benchmark::State& state) {
    runTransform<uint16_t>(state, 8, 8, [](uint16_t* out, int32_t stride, const int16_t* c) {
        inverseTransformSingle8x8Lanes8(out, stride, c);
    });
}
void Single8x4PairLanes8(benchmark::State& state) {
    runPair<int16_t>(state, 8, 4, [](int16_t* a, int16_t* b, int32_t stride, const int16_t* c1, const int16_t* c2) {
        inverseTransformSinglePair8x4Lanes8(a, b, stride, c1, c2);
    });
}

// Results are reported in registration order, which puts each 8-lane member right after its 4-lane
// counterpart.
BENCHMARK(Single8x8);
BENCHMARK(Single8x8Lanes8);
BENCHMARK(Single8x4);
BENCHMARK(Single8x4PairLanes8);
BENCHMARK(Single4x4);
BENCHMARK(Single2x2);
BENCHMARK(Multi8x8);
BENCHMARK(Multi8x8Lanes8);
BENCHMARK(Multi8x4);
BENCHMARK(Multi8x4PairLanes8);
BENCHMARK(Multi12x12);
BENCHMARK(Multi12x12PairLanes8);
BENCHMARK(Multi12x6);
BENCHMARK(Multi12x6PairLanes8);

// ---------------------------------------------------------------------------
// Baselines: out[y][x] = sum_v by[v][y] * sum_u bx[u][x] * F[u][v], the
// orthonormal basis tabulated once, plain loops, rounded like Y.

template <class Real>
struct MatrixIdct {
    int width, height;
    // k is the frequency and i the sample position. For n = 8 the k = 0 row is sqrt(1/8), about
    // 0.354, and the other rows are scaled by 0.5.
    std::vector<Real> bx, by;  // [k * n + i]

    MatrixIdct(int w, int h) : width(w), height(h), bx(size_t(w * w)), by(size_t(h * h)) {
        auto fill = [](std::vector<Real>& b, int n) {
            for (int k = 0; k < n; ++k)
                for (int i = 0; i < n; ++i)
                    b[size_t(k * n + i)] = Real((k == 0 ? std::sqrt(1.0 / n) : std::sqrt(2.0 / n)) *
                                                std::cos((2 * i + 1) * k * 3.14159265358979323846 / (2.0 * n)));
        };
        fill(bx, w);
        fill(by, h);
    }

    // Works in two passes, horizontal and then vertical, which costs width + height
    // multiplications per sample instead of width * height. Coefficients are stored by column: c[u
    // * height + v] has horizontal frequency u and vertical frequency v.
    void operator()(uint16_t* out, int32_t strideBytes, const int16_t* c) const {
        // The fixed size limits width and height to 12; a larger transform would write past the
        // array.
        Real tmp[12][12];  // [x][v]
        for (int x = 0; x < width; ++x)
            for (int v = 0; v < height; ++v) {
                Real s = 0;
                for (int u = 0; u < width; ++u) s += Real(c[u * height + v]) * bx[size_t(u * width + x)];
                tmp[x][v] = s;
            }
        for (int y = 0; y < height; ++y) {
            // The stride is in bytes, so the row address is computed on a byte pointer before
            // casting back to samples.
            auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(out) + y * strideBytes);
            for (int x = 0; x < width; ++x) {
                Real s = 0;
                for (int v = 0; v < height; ++v) s += tmp[x][v] * by[size_t(v * height + y)];
                // Adds the mid-level 2048 and a half for rounding. A block holding only c[0] = 80
                // gives s = 80 / 8 = 10, hence 2058.
                const long t = long(std::floor(s + Real(2048.5)));
                // Clamps to 12 bits before narrowing, since a negative or oversized value would
                // otherwise wrap in uint16_t.
                row[x] = uint16_t(t < 0 ? 0 : (t > 4095 ? 4095 : t));
            }
        }
    }
};

// The cosine tables are built here, outside the timed loop, so only the matrix products are
// measured.
template <class Real>
void Baseline(benchmark::State& state, int width, int height) {
    const MatrixIdct<Real> idct(width, height);
    runTransform<uint16_t>(state, width, height, idct);
}

// Separate names put the precision into the reported benchmark name, ahead of the captured size.
void BaselineFloat(benchmark::State& state, int width, int height) { Baseline<float>(state, width, height); }
void BaselineDouble(benchmark::State& state, int width, int height) { Baseline<double>(state, width, height); }

BENCHMARK_CAPTURE(BaselineFloat, ScalarMatrixIdct8x8, 8, 8);
BENCHMARK_CAPTURE(BaselineDouble, ScalarMatrixIdct8x8, 8, 8);
BENCHMARK_CAPTURE(BaselineFloat, ScalarMatrixIdct8x4, 8, 4);
BENCHMARK_CAPTURE(BaselineFloat, ScalarMatrixIdct12x12, 12, 12);
BENCHMARK_CAPTURE(BaselineDouble, ScalarMatrixIdct12x12, 12, 12);
BENCHMARK_CAPTURE(BaselineFloat, ScalarMatrixIdct12x6, 12, 6);

// The members' own passes on scalar floats: what the 4-lane form gains.
template <class Row, class Column, int H, class Sample>
void scalarPasses(Sample* out, int32_t strideBytes, const int16_t* c, const float* h, const float* v) {
    // The output size comes from the butterfly types, while H is the number of coefficients per
    // column and so the input length of the vertical pass.
    constexpr int W = Row::outputs, Hout = Column::outputs;
    // Indexed by output column first, so the vertical pass reads each column from contiguous
    // memory.
    float w[W][H];
    for (int k = 0; k < H; ++k) {
        float x[Row::inputs];
        // Scaling is applied to the inputs ahead of each butterfly, h by horizontal frequency here
        // and v by vertical frequency in the second pass.
        for (int u = 0; u < Row::inputs; ++u) x[u] = float(c[u * H + k]) * h[u];
        float o[W];
        Row::template run<float>(x, o);
        for (int i = 0; i < W; ++i) w[i][k] = o[i];
    }
    for (int i = 0; i < W; ++i) {
        float y[H];
        for (int k = 0; k < H; ++k) y[k] = w[i][k] * v[k];
        float o[Hout];
        Column::template run<float>(y, o);
        for (int r = 0; r < Hout; ++r) {
            auto* row = reinterpret_cast<Sample*>(reinterpret_cast<uint8_t*>(out) + r * strideBytes);
            row[i] = roundLuma(o[r]);
        }
    }
}

// Uses the same scale rows and block size as Multi8x8, so the two results can be compared
// directly.
void BaselineScalarButterflies8x8(benchmark::State& state) {
    const TransformScaleRows rows = lumaScaleRows(CodingProfile::MultiStream8x8, DecodeScale::Full);
    runTransform<uint16_t>(state, 8, 8, [rows](uint16_t* out, int32_t stride, const int16_t* c) {
        scalarPasses<Butterfly8, Butterfly8, 8>(out, stride, c, rows.horizontal, rows.vertical);
    });
}
void BaselineScalarButterflies12x12(benchmark::State& state) {
    const TransformScaleRows rows = lumaScaleRows(CodingProfile::MultiStream12x12, DecodeScale::Full);
    runTransform<uint16_t>(state, 12, 12, [rows](uint16_t* out, int32_t stride, const int16_t* c) {
        scalarPasses<Butterfly12, Butterfly12, 12>(out, stride, c, rows.horizontal, rows.vertical);
    });
}
BENCHMARK(BaselineScalarButterflies8x8);
BENCHMARK(BaselineScalarButterflies12x12);

}  // namespace

// Expands to main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
