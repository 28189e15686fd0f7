// Throughput of the plane-domain knee forms and the plane block loaders, in
// megapixels (samples) per second, each beside a plain scalar implementation
// of the same operation in the same run. Working sets stay in cache so the
// arithmetic, not memory bandwidth, is measured.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "colour/KneeCurve.h"
#include "colour/PlaneBlockLoader.h"

namespace {

using namespace vantorix;
using namespace vantorix::colour;

// Four template functions do the measuring: formsVector and formsScalar run the luma or chroma
// form over one row of floats, loaderVector and loaderScalar turn three integer planes into blocks
// of eight pixels, with or without the curve. The vector and scalar sides read the same lazily
// built, fixed-seed input and the same curve constants, so their figures compare directly. Each
// one finishes with setThroughput once its timed loop is over. The sample count must stay a
// multiple of 16, because the loops step by 8 or 16 and have no tail handling.
constexpr int kSamples = 4096 * 16;  // 16 rows of a 4096-wide plane

const KneeCurve kBenchCurve{1.0f, 0.0f, -6.1e-5f, 1.25f, -255.0f, 2048.0f, 12.5f};

// Built on the first call, which the form benchmarks make before their timed loop. The inputs are
// whole numbers from -2048 to 6143, and the chroma forms read this same range.
const std::vector<float>& values() {
    static const std::vector<float> v = [] {
        std::vector<float> out(kSamples);
        std::mt19937 rng(3);
        for (auto& x : out) x = float(int(rng() % 8192u) - 2048);
        return out;
    }();
    return v;
}

struct Planes {
    std::vector<uint16_t> y;
    std::vector<int16_t> c1, c2;
};

// One generator fills the three planes in turn, so changing the draw order changes the data. Y
// covers 0 to 4095, C1 and C2 cover -2048 to 2047.
const Planes& planes() {
    static const Planes p = [] {
        Planes out{std::vector<uint16_t>(kSamples), std::vector<int16_t>(kSamples), std::vector<int16_t>(kSamples)};
        std::mt19937 rng(5);
        for (int i = 0; i < kSamples; ++i) {
            out.y[i] = uint16_t(rng() % 4096u);
            out.c1[i] = int16_t(int(rng() % 4096u) - 2048);
            out.c2[i] = int16_t(int(rng() % 4096u) - 2048);
        }
        return out;
    }();
    return p;
}

void setThroughput(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
    state.counters["MP/s"] =
        benchmark::Counter(double(kSamples) * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------
// Forms

template <bool kChroma>
void formsVector(benchmark::State& state) {
    const colour::KneeCurveParams params = colour::makeKneeCurveParams(kBenchCurve);
    std::vector<float> out(kSamples);
    const float* in = values().data();
    for (auto _ : state) {
        for (int i = 0; i < kSamples; i += 8) {
            const simd::Float8 x = simd::load<simd::Float8>(in + i);
            simd::store(out.data() + i, kChroma ? colour::kneeChroma(x, params) : colour::kneeLuma(x, params));
        }
        // Exposing the buffer and clobbering memory makes the stores count as observed; otherwise
        // the compiler could drop work whose result is never read.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setThroughput(state);
}

// An input equal to the threshold takes the quadratic branch, which is evaluated in Horner form.
__attribute__((optimize("no-tree-vectorize"))) float scalarLuma(float x, const KneeCurve& k) {
    return x < k.threshold ? x * k.lowSlope + k.lowOffset : (x * k.highSquare + k.highSlope) * x + k.highOffset;
}

// The curve is applied to a magnitude and the sign is put back by the last factor: -100 and 100
// both give t = 400 + threshold, and their results differ only in sign. Zero takes the positive
// factor.
__attribute__((optimize("no-tree-vectorize"))) float scalarChroma(float x, const KneeCurve& k) {
    const float t = std::fabs(4.0f * x) + k.threshold;
    return ((t * k.highSlope + k.highOffset) + (t * t) * k.highSquare - k.chromaZero) * (x < 0.0f ? -0.5f : 0.5f);
}

// The attribute matters here, where the loop is: it keeps GCC from vectorizing the baseline into
// SIMD code.
template <bool kChroma>
__attribute__((optimize("no-tree-vectorize"))) void formsScalar(benchmark::State& state) {
    std::vector<float> out(kSamples);
    const float* in = values().data();
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) out[i] = kChroma ? scalarChroma(in[i], kBenchCurve) : scalarLuma(in[i], kBenchCurve);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    setThroughput(state);
}

void BM_kneeLuma(benchmark::State& s) { formsVector<false>(s); }
void BM_baselineScalarLuma(benchmark::State& s) { formsScalar<false>(s); }
void BM_kneeChroma(benchmark::State& s) { formsVector<true>(s); }
void BM_baselineScalarChroma(benchmark::State& s) { formsScalar<true>(s); }

// ---------------------------------------------------------------------------
// Loaders: 16 pixels of Y, C1, C2 into two PixelBlocks per step.

template <bool kCurve>
void loaderVector(benchmark::State& state) {
    const colour::KneeCurveParams params = colour::makeKneeCurveParams(kBenchCurve);
    const Planes& p = planes();
    for (auto _ : state) {
        for (int i = 0; i < kSamples; i += 16) {
            colour::PixelBlock first8, last8;
            if (kCurve)
                colour::loadPlaneBlockCurve(&first8, &last8, &p.y[i], &p.c1[i], &p.c2[i], &params);
            else
                colour::loadPlaneBlock(&first8, &last8, &p.y[i], &p.c1[i], &p.c2[i]);
            // Both blocks are overwritten at every step, so they are consumed inside the inner
            // loop rather than once per pass.
            benchmark::DoNotOptimize(first8);
            benchmark::DoNotOptimize(last8);
        }
    }
    setThroughput(state);
}

struct ScalarBlock {
    float channel[3][8];
};

template <bool kCurve>
__attribute__((optimize("no-tree-vectorize"))) void loaderScalar(benchmark::State& state) {
    const Planes& p = planes();
    for (auto _ : state) {
        for (int i = 0; i < kSamples; i += 16) {
            ScalarBlock blocks[2];
            for (int j = 0; j < 16; ++j) {
                float y = float(p.y[i + j]), c1 = float(p.c1[i + j]), c2 = float(p.c2[i + j]);
                if (kCurve) {
                    y = scalarLuma(y, kBenchCurve);
                    c1 = scalarChroma(c1, kBenchCurve);
                    c2 = scalarChroma(c2, kBenchCurve);
                }
                // Pixel j goes to block j / 8 at position j % 8, so j = 11 lands in block 1,
                // position 3.
                blocks[j / 8].channel[0][j % 8] = y;
                blocks[j / 8].channel[1][j % 8] = c1;
                blocks[j / 8].channel[2][j % 8] = c2;
            }
            benchmark::DoNotOptimize(blocks);
        }
    }
    setThroughput(state);
}

void BM_loadPlaneBlock(benchmark::State& s) { loaderVector<false>(s); }
void BM_baselineScalarLoad(benchmark::State& s) { loaderScalar<false>(s); }
void BM_loadPlaneBlockCurve(benchmark::State& s) { loaderVector<true>(s); }
void BM_baselineScalarLoadCurve(benchmark::State& s) { loaderScalar<true>(s); }

// Registered in pairs, so that each vector result is listed directly above its scalar baseline.
BENCHMARK(BM_kneeLuma);
BENCHMARK(BM_baselineScalarLuma);
BENCHMARK(BM_kneeChroma);
BENCHMARK(BM_baselineScalarChroma);
BENCHMARK(BM_loadPlaneBlock);
BENCHMARK(BM_baselineScalarLoad);
BENCHMARK(BM_loadPlaneBlockCurve);
BENCHMARK(BM_baselineScalarLoadCurve);

}  // namespace

BENCHMARK_MAIN();
