// Throughput of the four de-squeeze resampler members over a 4096 × 2160
// plane, per mode, in megapixels of input per second, each beside a plain
// scalar implementation of the same operation (same taps, clamping, each input
// row converted and bent once, rounding and saturation; one sample at a time,
// kept scalar) in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "reconstruction/DesqueezeResampler.h"
#include "reconstruction/DesqueezeWeights.h"

namespace {

using namespace vantorix;
using namespace vantorix::reconstruction;

// A multiple of 16, the columns one call handles, so the x loop of resamplePlane ends exactly at
// the row's end and no call reads past it.
constexpr int kWidth = 4096;
constexpr int kHeight = 2160;

// One plane per sample type, filled on first use and then shared by the kernel and its baseline.
// The fixed seed gives both the same input. Values span 4096 levels: 0..4095 for uint16_t,
// -2048..2047 otherwise.
template <class Sample>
const std::vector<Sample>& plane() {
    static const std::vector<Sample> samples = [] {
        std::vector<Sample> v(size_t(kWidth) * kHeight);
        std::mt19937 rng(1);
        const int base = std::is_same_v<Sample, uint16_t> ? 0 : -2048;
        for (auto& s : v) s = Sample(base + int(rng() % 4096u));
        return v;
    }();
    return samples;
}

const colour::KneeCurveParams& curve() {
    static const colour::KneeCurveParams params = colour::makeKneeCurveParams({1.0f, 0.0f, -6.1e-5f, 1.25f, -255.0f, 2048.0f, 12.5f});
    return params;
}

// Input rows that one group of output rows consumes, used as the vertical step.
int denominator(int mode) { return int(desqueezeDenominator(desqueezeRatio(DesqueezeMode(mode)))); }

// Kernel and baseline both run through this loop, so call overhead weighs on both alike. The plane
// and the step are obtained before the timed loop, which keeps the filling of the plane out of the
// measurement.
template <class Sample, class Fn>
void resamplePlane(benchmark::State& state, Fn fn) {
    const int mode = int(state.range(0));
    const int den = denominator(mode);
    const Sample* src = plane<Sample>().data();
    ResampledRows out{};
    for (auto _ : state) {
        // Stops before a group that would be incomplete. With den = 3 there are 720 groups of 256
        // calls, 184320 calls per iteration.
        for (int row = 0; row + den <= kHeight; row += den) {
            for (int x = 0; x < kWidth; x += 16) {
                // The row limits are inclusive. The curve is passed to the members without one
                // too, because all share one signature.
                fn(&out, src + x, kWidth, row, 0, kHeight - 1, DesqueezeMode(mode), &curve());
                // Each call overwrites the same buffer; without this the compiler could drop the
                // stores as unused.
                benchmark::DoNotOptimize(out);
            }
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
    // Counts input pixels, 8.84736 MP per iteration, whatever number of rows the mode produces.
    state.counters["MP/s"] = benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------
// Plain scalar baseline

template <class Filter, class Sample, bool kCurve>
__attribute__((optimize("no-tree-vectorize"))) void scalarGroup(ResampledRows* out, const Sample* src,
                                                                int32_t stride, int32_t row, int32_t minRow,
                                                                int32_t maxRow, const colour::KneeCurveParams* params) {
    constexpr float lo = std::is_same_v<Sample, uint16_t> ? 0.0f : -32768.0f;
    constexpr float hi = std::is_same_v<Sample, uint16_t> ? 65535.0f : 32767.0f;
    float k[7];
    if constexpr (kCurve) {
        // Each constant is read from the first float of a group of eight, k[1] from float 8 and
        // k[6] from float 48, so this depends on the layout of KneeCurveParams.
        for (int f = 0; f < 7; ++f) k[f] = reinterpret_cast<const float*>(params)[8 * f];
    }
    // Each input row converted (and bent) once, as the members do.
    float v[Filter::kOffsets][16];
    for (int t = 0; t < Filter::kOffsets; ++t) {
        // Rows beyond the picture repeat the edge row: a tap at row -1 reads row 0 when minRow is
        // 0.
        const int r = std::clamp(row + Filter::kFirstOffset + t, minRow, maxRow);
        for (int j = 0; j < 16; ++j) {
            float x = float(src[ptrdiff_t(r) * stride + j]);
            if constexpr (kCurve) {
                if constexpr (std::is_same_v<Sample, uint16_t>) {
                    // Linear below the threshold k[5], quadratic from there on.
                    x = x < k[5] ? x * k[0] + k[1] : (x * k[2] + k[3]) * x + k[4];
                } else {
                    // The curve is evaluated on the magnitude, and the factor ±0.5 puts the sign
                    // back, so x and -x give opposite results.
                    const float tt = std::fabs(4.0f * x) + k[5];
                    x = ((tt * k[3] + k[4]) + (tt * tt) * k[2] - k[6]) * (x < 0.0f ? -0.5f : 0.5f);
                }
            }
            v[t][j] = x;
        }
    }
    // Every output row of the group is a different weighting of the same converted rows, hence the
    // conversion outside this loop.
    for (int i = 0; i < Filter::kNum; ++i) {
        for (int j = 0; j < 16; ++j) {
            float s = 0.0f;
            for (int t = 0; t < Filter::kOffsets; ++t) {
                const float w = Filter::kWeights[i][t];
                if (w != 0.0f) s += w * v[t][j];
            }
            // Clamping comes before the narrowing cast, which would otherwise wrap: 70000 becomes
            // 65535 for uint16_t. In the default rounding mode ties go to even, so 2.5 gives 2.
            const float stored = std::nearbyint(std::clamp(s, lo, hi));
            reinterpret_cast<Sample*>(out->samples[i])[j] = Sample(int(stored));
        }
    }
}

// Resolves the mode once per call, so that the filter's sizes and weights are compile-time
// constants inside scalarGroup. A mode outside 1..6 leaves out untouched.
template <class Sample, bool kCurve>
void scalarResample(ResampledRows* out, const Sample* src, int32_t stride, int32_t row, int32_t minRow,
                    int32_t maxRow, DesqueezeMode mode, const colour::KneeCurveParams* params) {
    using namespace desqueeze;
    switch (int(mode)) {
        case 1: return scalarGroup<Filter4to3, Sample, kCurve>(out, src, stride, row, minRow, maxRow, params);
        case 2: return scalarGroup<Filter3to2, Sample, kCurve>(out, src, stride, row, minRow, maxRow, params);
        case 3: return scalarGroup<Filter8to5, Sample, kCurve>(out, src, stride, row, minRow, maxRow, params);
        case 4: return scalarGroup<Filter5to3, Sample, kCurve>(out, src, stride, row, minRow, maxRow, params);
        case 5: return scalarGroup<Filter9to5, Sample, kCurve>(out, src, stride, row, minRow, maxRow, params);
        case 6: return scalarGroup<Filter2to1, Sample, kCurve>(out, src, stride, row, minRow, maxRow, params);
        default: return;
    }
}

void BM_resampleRowsU16(benchmark::State& s) { resamplePlane<uint16_t>(s, resampleRowsU16); }
void BM_resampleRowsU16Curve(benchmark::State& s) { resamplePlane<uint16_t>(s, resampleRowsU16Curve); }
void BM_resampleRowsS16(benchmark::State& s) { resamplePlane<int16_t>(s, resampleRowsS16); }
void BM_resampleRowsS16Curve(benchmark::State& s) { resamplePlane<int16_t>(s, resampleRowsS16Curve); }
void BM_baselineScalarU16(benchmark::State& s) { resamplePlane<uint16_t>(s, scalarResample<uint16_t, false>); }
void BM_baselineScalarU16Curve(benchmark::State& s) { resamplePlane<uint16_t>(s, scalarResample<uint16_t, true>); }
void BM_baselineScalarS16(benchmark::State& s) { resamplePlane<int16_t>(s, scalarResample<int16_t, false>); }
void BM_baselineScalarS16Curve(benchmark::State& s) { resamplePlane<int16_t>(s, scalarResample<int16_t, true>); }

// Both ends are included, matching the cases of scalarResample.
#define VANTORIX_MODES DenseRange(1, 6)->ArgName("mode")->Unit(benchmark::kMillisecond)
BENCHMARK(BM_resampleRowsU16)->VANTORIX_MODES;
BENCHMARK(BM_baselineScalarU16)->VANTORIX_MODES;
BENCHMARK(BM_resampleRowsU16Curve)->VANTORIX_MODES;
BENCHMARK(BM_baselineScalarU16Curve)->VANTORIX_MODES;
BENCHMARK(BM_resampleRowsS16)->VANTORIX_MODES;
BENCHMARK(BM_baselineScalarS16)->VANTORIX_MODES;
BENCHMARK(BM_resampleRowsS16Curve)->VANTORIX_MODES;
BENCHMARK(BM_baselineScalarS16Curve)->VANTORIX_MODES;

}  // namespace

BENCHMARK_MAIN();
