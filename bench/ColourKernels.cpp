// Throughput of the colour kernels of the finishing chain over a 4096 × 2160
// picture of varied colour, in megapixels per second on one thread, each
// beside the plain scalar statement of the same kernel (the tests' reference,
// tests/finishing/ColourReference.h, one pixel at a time) in the same run.
//
// The picture's rows repeat a band of 8 distinct rows of random colours
// (R, G, B planes of f32, 384 KB), and each row's result goes to one row
// buffer: the working set stays in cache, so the kernels' arithmetic is
// measured, as inside the finishing chain, where they run on registers. The
// baselines are built without auto-vectorisation (this file is compiled with
// -fno-tree-vectorize), so they stay scalar.
//
// On a shared machine, pin the run and interleave the repetitions so that
// each kernel and its baseline see the same load:
//   taskset -c 3 bench_ColourKernels --benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "finishing/CornerTransform.h"
#include "finishing/HighlightReconstruction.h"
#include "finishing/Lut3D.h"
#include "finishing/OutputLookup.h"
#include "tests/finishing/ColourReference.h"

namespace {

using namespace vantorix;
using namespace vantorix::finishing;
using colour::PixelBlock;
using simd::Float8;
using test::Rgb;

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;
constexpr int kBandRows = 8;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

// Planes of the repeating band: mostly independent uniform channels (every
// sector of the cube and every tetrahedron of a cell), some greys, some
// primaries and secondaries, some values outside 0..1.
struct Band {
    std::vector<float> plane[3];
};

const Band& band() {
    static const Band b = [] {
        Band out;
        for (auto& p : out.plane) p.resize(size_t(kWidth) * kBandRows);
        std::mt19937 rng(13);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (size_t i = 0; i < out.plane[0].size(); ++i) {
            float c[3] = {unit(rng), unit(rng), unit(rng)};
            switch (rng() % 16) {
                case 0: c[1] = c[2] = c[0]; break;  // grey
                case 1: c[1] = c[0]; break;         // a tie
                case 2: c[rng() % 3] = 0.0f; break;
                case 3:
                    for (float& x : c) x = x * 1.4f - 0.2f;  // beyond the cube
                    break;
                default: break;
            }
            for (int k = 0; k < 3; ++k) out.plane[k][i] = c[k];
        }
        return out;
    }();
    return b;
}

const float* bandRow(int c, int y) { return band().plane[c].data() + size_t(y % kBandRows) * kWidth; }

void setThroughput(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    state.counters["MP/s"] = benchmark::Counter(double(kPixels) * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// One output row of three planes.
struct RowOut {
    std::vector<float> plane[3] = {std::vector<float>(kWidth), std::vector<float>(kWidth), std::vector<float>(kWidth)};
};

// The picture through a block kernel: kernel(PixelBlock) → PixelBlock.
template <class Kernel>
void runBlocks(benchmark::State& state, Kernel kernel) {
    RowOut out;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            const float* in[3] = {bandRow(0, y), bandRow(1, y), bandRow(2, y)};
            for (int x = 0; x < kWidth; x += 8) {
                colour::PixelBlock block;
                for (int c = 0; c < 3; ++c) block.channel[c] = simd::load<Float8>(in[c] + x);
                const colour::PixelBlock result = kernel(block);
                for (int c = 0; c < 3; ++c) simd::store(out.plane[c].data() + x, result.channel[c]);
            }
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(out.plane[0].data());
    }
    setThroughput(state);
}

// The picture through a scalar statement: statement(Rgb) → Rgb.
template <class Statement>
void runPixels(benchmark::State& state, Statement statement) {
    RowOut out;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) {
            const float* in[3] = {bandRow(0, y), bandRow(1, y), bandRow(2, y)};
            for (int x = 0; x < kWidth; ++x) {
                const Rgb result = statement(Rgb{in[0][x], in[1][x], in[2][x]});
                out.plane[0][x] = result.r, out.plane[1][x] = result.g, out.plane[2][x] = result.b;
            }
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(out.plane[0].data());
    }
    setThroughput(state);
}

// ---------------------------------------------------------------------------
// Corner transform and blend

CornerTable makeTable(float twist) {
    const float rgb[6][3] = {{1.0f, twist, 0.05f},        {0.1f, 0.95f, twist},        {twist, 0.05f, 0.9f},
                             {0.1f, 0.9f + twist, 0.95f}, {0.9f, 0.1f, 1.0f - twist}, {0.95f, 0.9f, twist}};
    CornerTable t{};
    for (int e = 0; e < 6; ++e) t.corners[e] = {rgb[e][0], rgb[e][1], rgb[e][2], 0.0f};
    return t;
}

const CornerTable kPrimary = makeTable(0.08f);
const CornerTable kSecondary = makeTable(0.02f);
const SaturationBlendParams kBlend{0.5f, 0.2f, 0.3f, 0.1f, 0.8f, 0.25f};
constexpr float kBlackOffset = 0.01f;

void BM_cornerTransform(benchmark::State& s) {
    runBlocks(s, [](const colour::PixelBlock& b) { return cornerTransform(b, &kPrimary); });
}
void BM_baselineScalarCornerTransform(benchmark::State& s) {
    runPixels(s, [](Rgb p) { return test::reference::cornerTransform(p, kPrimary); });
}

// The blend of two transforms of the picture (the second transform is the
// picture shifted by a constant, so a and b differ).
void BM_saturationBlend(benchmark::State& s) {
    const Float8 black = simd::broadcast<Float8>(kBlackOffset);
    runBlocks(s, [&](const colour::PixelBlock& a) {
        colour::PixelBlock b;
        for (int c = 0; c < 3; ++c) b.channel[c] = simd::add(a.channel[c], simd::VecHalf);
        return saturationBlend(a, b, &kBlend, black);
    });
}
void BM_baselineScalarSaturationBlend(benchmark::State& s) {
    runPixels(s, [](Rgb a) {
        return test::reference::saturationBlend(a, Rgb{a.r + 0.5f, a.g + 0.5f, a.b + 0.5f}, kBlend, kBlackOffset);
    });
}

// ---------------------------------------------------------------------------
// Highlight reconstruction

const ProcessingState& highlightState() {
    static const std::unique_ptr<ProcessingState> state = [] {
        auto s = std::make_unique<ProcessingState>();
        std::memset(s.get(), 0, sizeof(ProcessingState));
        s->clipScale = 4.0f;
        s->clipOffset = -3.0f;  // clip measure rising from 0.75 to 1
        s->referenceChannel = 1;
        s->highlightSources[0] = {0, 2, 1.0f, 0.5f};
        s->highlightSources[1] = {2, 0, 0.9f, 0.6f};
        const float gains[3] = {1.1f, 1.0f, 1.3f}, offsets[3] = {-0.01f, 0.0f, 0.02f};
        for (int c = 0; c < 3; ++c) s->channelGains[c] = gains[c], s->channelOffsets[c] = offsets[c];
        return s;
    }();
    return *state;
}

void BM_reconstructHighlights(benchmark::State& s) {
    const ProcessingState* state = &highlightState();
    runBlocks(s, [=](const colour::PixelBlock& b) { return reconstructHighlights(b.channel[0], b.channel[1], b.channel[2], state); });
}
void BM_baselineScalarReconstructHighlights(benchmark::State& s) {
    const ProcessingState& state = highlightState();
    runPixels(s, [&](Rgb p) { return test::reference::reconstructHighlights(p, state); });
}

// ---------------------------------------------------------------------------
// Output lookups: every channel of the picture, scaled to the table's range.

const std::vector<float>& outputTable() {
    static const std::vector<float> t = [] {
        std::vector<float> out(32768);
        for (int k = 0; k < 32768; ++k) out[k] = std::pow(float(k) / 32767.0f, 1.0f / 2.4f);
        return out;
    }();
    return t;
}

constexpr float kLutScale = 32766.0f;

template <bool kLinear>
void lookupVector(benchmark::State& s) {
    const float* table = outputTable().data();
    const Float8 scale = simd::broadcast<Float8>(kLutScale);
    runBlocks(s, [=](const colour::PixelBlock& b) {
        colour::PixelBlock out;
        for (int c = 0; c < 3; ++c)
            out.channel[c] = kLinear ? lookupLutLinear(b.channel[c], scale, table) : lookupLutNearest(b.channel[c], scale, table);
        return out;
    });
}

template <bool kLinear>
void lookupScalar(benchmark::State& s) {
    const float* table = outputTable().data();
    auto look = [=](float x) {
        return kLinear ? test::reference::lookupLutLinear(x, kLutScale, table) : test::reference::lookupLutNearest(x, kLutScale, table);
    };
    runPixels(s, [=](Rgb p) { return Rgb{look(p.r), look(p.g), look(p.b)}; });
}

void BM_lookupLutLinear(benchmark::State& s) { lookupVector<true>(s); }
void BM_baselineScalarLookupLutLinear(benchmark::State& s) { lookupScalar<true>(s); }
void BM_lookupLutNearest(benchmark::State& s) { lookupVector<false>(s); }
void BM_baselineScalarLookupLutNearest(benchmark::State& s) { lookupScalar<false>(s); }

// ---------------------------------------------------------------------------
// 3D lookup, N from the benchmark's argument: a smooth non-linear table.

const std::vector<float>& lut3d(int n) {
    static std::vector<float> tables[2];
    std::vector<float>& t = tables[n == 33 ? 0 : 1];
    if (t.empty()) {
        t.resize(size_t(n) * n * n * 3);
        const float step = 1.0f / float(n - 1);
        for (int r = 0; r < n; ++r)
            for (int g = 0; g < n; ++g)
                for (int b = 0; b < n; ++b) {
                    float* p = &t[((size_t(r) * n + g) * n + b) * 3];
                    const float fr = float(r) * step, fg = float(g) * step, fb = float(b) * step;
                    p[0] = fr * 0.9f + fg * fb * 0.1f;
                    p[1] = fg * 0.8f + fr * fr * 0.2f;
                    p[2] = fb * 0.95f + fr * fg * 0.05f;
                }
    }
    return t;
}

void BM_applyLut3D(benchmark::State& s) {
    const int n = int(s.range(0));
    const float* table = lut3d(n).data();
    runBlocks(s, [=](const colour::PixelBlock& b) { return applyLut3D(b, table, n); });
}
void BM_baselineScalarApplyLut3D(benchmark::State& s) {
    const int n = int(s.range(0));
    const float* table = lut3d(n).data();
    runPixels(s, [=](Rgb p) { return test::reference::applyLut3D(p, table, n); });
}

BENCHMARK(BM_cornerTransform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_baselineScalarCornerTransform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_saturationBlend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_baselineScalarSaturationBlend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reconstructHighlights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_baselineScalarReconstructHighlights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lookupLutLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_baselineScalarLookupLutLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lookupLutNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_baselineScalarLookupLutNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_applyLut3D)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_baselineScalarApplyLut3D)->Arg(33)->Arg(65)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
