// Throughput of the reconstruction band functions over a 4096 × 2160 picture
// on one thread, in megapixels per second, beside two baselines in the same
// run: a memcpy of the three planes (the memory traffic of any band), and a
// plain scalar statement of the luma-ratio band (the same arithmetic without
// the vector layer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "reconstruction/ReconstructionBands.h"
#include "vantorix/Vantorix.h"

namespace {

using namespace vantorix;
using namespace vantorix::reconstruction;

constexpr int32_t kWidth = 4096;
constexpr int32_t kHeight = 2160;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
// Border rows above and below the picture, and, for the weighted band, border
// columns left and right of it (the others' reads wrap into the next row).
constexpr int32_t kBorder = 8;

// Planes of pitch × (kHeight + 2·kBorder) samples (C: half of each way), the
// picture from row kBorder, plus a slack row above and below so that reads
// around the planes stay in memory.
struct Frame {
    int32_t pitch;
    std::vector<uint16_t> y, yOut;
    std::vector<int16_t> c1, c2, c1Out, c2Out;
    std::unique_ptr<ProcessingState> state = std::make_unique<ProcessingState>();

    explicit Frame(int32_t rowPitch)
        : pitch(rowPitch),
          y(size_t(pitch) * (kHeight + 2 * kBorder + 2)),
          yOut(size_t(pitch) * (kHeight + 2 * kBorder)),
          c1(size_t(pitch / 2) * ((kHeight + 2 * kBorder) / 2 + 2)),
          c2(c1.size()),
          c1Out(yOut.size()),
          c2Out(yOut.size()) {
        std::mt19937 rng(2160);
        for (uint16_t& v : y) v = uint16_t(rng() % 4096u);
        for (int16_t& v : c1) v = int16_t(int(rng() % 4096u) - 2048);
        for (int16_t& v : c2) v = int16_t(int(rng() % 4096u) - 2048);
        ProcessingState& s = *state;
        s.knee = {1.0f, 0.0f, -6.1e-5f, 1.25f, -255.0f, 2048.0f, 12.5f};
        s.lumaFloor = 4.0f;
        s.blackLevel = 64.0f;
        s.chromaStepX = s.chromaStepY = 2;
        s.cellPhase = CellPhase::Rggb;
        const int32_t originX = (pitch - kWidth) / 2;
        s.lumaGeometry = {kWidth, kHeight, originX, kBorder};
        s.chromaGeometry = {kWidth / 2, kHeight / 2, originX / 2, kBorder / 2};
        for (ChromaWeights* w : {&s.c1Weights, &s.c2Weights}) {
            for (auto& row : w->pixelWeights)
                for (float& v : row) v = 0.25f;
            for (float& v : w->siteWeights) v = 0.25f;
        }
    }
    // Row 0 of each plane is the allocation's second row, so row −1 exists.
    const uint16_t* yPlane() const { return y.data() + pitch; }
    const int16_t* c1Plane() const { return c1.data() + pitch / 2; }
    const int16_t* c2Plane() const { return c2.data() + pitch / 2; }
};

// Guided and luma-ratio bands: the picture's own width as pitch.
Frame& rowFrame() {
    static Frame f(kWidth);
    return f;
}

// Weighted band: the picture as its active area, with border columns.
Frame& areaFrame() {
    static Frame f(kWidth + 2 * kBorder);
    return f;
}

void setThroughput(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kPixels);
    state.counters["MP/s"] =
        benchmark::Counter(double(kPixels) * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// A band function over the picture's 2160 rows in one call.
void runBand(benchmark::State& state, Frame& f, ReconstructionBand band, uint32_t flags) {
    f.state->flags = flags;
    for (auto _ : state) {
        band(f.yOut.data(), f.c1Out.data(), f.c2Out.data(), f.yPlane(), f.c1Plane(), f.c2Plane(), f.state.get(),
             uint16_t(f.pitch), uint16_t(kBorder), uint16_t(kHeight));
        benchmark::ClobberMemory();
    }
    setThroughput(state);
}

void BM_bandGuided(benchmark::State& s) { runBand(s, rowFrame(), reconstructBandGuided, 0); }
void BM_bandLumaRatio(benchmark::State& s) { runBand(s, rowFrame(), reconstructBandLumaRatio, 0); }
void BM_bandLumaRatioCurve(benchmark::State& s) {
    runBand(s, rowFrame(), reconstructBandLumaRatio, KneeCurveOnPlanes);
}
void BM_bandWeighted(benchmark::State& s) { runBand(s, areaFrame(), reconstructBandWeighted, 0); }
void BM_bandWeightedCurve(benchmark::State& s) {
    runBand(s, areaFrame(), reconstructBandWeighted, KneeCurveOnPlanes);
}

// Baseline: three full-resolution planes of the picture's rows copied (each
// from a different plane), the least memory traffic a band function can have.
void BM_baselineMemcpyThreePlanes(benchmark::State& state) {
    Frame& f = rowFrame();
    const size_t offset = size_t(kBorder) * f.pitch, bytes = size_t(kHeight) * f.pitch * 2;
    for (auto _ : state) {
        std::memcpy(f.c2Out.data() + offset, f.c1Out.data() + offset, bytes);
        std::memcpy(f.c1Out.data() + offset, f.yOut.data() + offset, bytes);
        std::memcpy(f.yOut.data() + offset, f.yPlane() + offset, bytes);
        benchmark::ClobberMemory();
    }
    setThroughput(state);
}

// Baseline: the luma-ratio band without the knee curve, written pixel by
// pixel in plain C++ (P = C2 sited upper-left, Q = C1 lower-right).
__attribute__((optimize("no-tree-vectorize"))) void scalarLumaRatioBand(Frame& f, int32_t firstRow,
                                                                        int32_t rowCount) {
    const ProcessingState& s = *f.state;
    const int16_t black = int16_t(int32_t(s.blackLevel)), floor = int16_t(int32_t(s.lumaFloor));
    const int32_t pitch = f.pitch, cPitch = f.pitch / 2;
    const uint16_t* Y = f.yPlane();
    const auto n = [&](int32_t r, int32_t c) {
        const int16_t d = int16_t(int16_t(Y[ptrdiff_t(r) * pitch + c]) - black);
        return float(std::max(d, floor));
    };
    const auto store = [](float v, int16_t* out) {
        *out = int16_t(std::min(std::max(std::nearbyint(v), -32768.0f), 32767.0f));
    };
    for (int32_t r = firstRow; r < firstRow + rowCount; r += 2) {
        const int16_t* p0 = f.c2Plane() + ptrdiff_t(r / 2) * cPitch;
        const int16_t* q0 = f.c1Plane() + ptrdiff_t(r / 2) * cPitch;
        const int16_t* p1 = p0 + cPitch;
        const int16_t* qm = q0 - cPitch;
        int16_t* c1Upper = f.c1Out.data() + ptrdiff_t(r) * pitch;
        int16_t* c2Upper = f.c2Out.data() + ptrdiff_t(r) * pitch;
        int16_t* c1Lower = c1Upper + pitch;
        int16_t* c2Lower = c2Upper + pitch;
        for (int32_t i = 0; i < pitch / 2; ++i) {
            const int32_t e = 2 * i;
            const float p00 = p0[i], p01 = p0[i + 1], p10 = p1[i], p11 = p1[i + 1];
            const float qm0 = qm[i], qmPrev = qm[i - 1], q00 = q0[i], q0Prev = q0[i - 1];
            store(p00, c2Upper + e);
            store((p00 + p01) * n(r, e + 1) / (n(r, e) + n(r, e + 2)), c2Upper + e + 1);
            store((p00 + p10) * n(r + 1, e) / (n(r, e) + n(r + 2, e)), c2Lower + e);
            store((p00 + p01 + p10 + p11) * n(r + 1, e + 1) / (n(r, e) + n(r + 2, e) + n(r, e + 2) + n(r + 2, e + 2)),
                  c2Lower + e + 1);
            store((qm0 + qmPrev + q0Prev + q00) * n(r, e) /
                      (n(r - 1, e + 1) + n(r - 1, e - 1) + n(r + 1, e - 1) + n(r + 1, e + 1)),
                  c1Upper + e);
            store((q00 + qm0) * n(r, e + 1) / (n(r + 1, e + 1) + n(r - 1, e + 1)), c1Upper + e + 1);
            store((q00 + q0Prev) * n(r + 1, e) / (n(r + 1, e + 1) + n(r + 1, e - 1)), c1Lower + e);
            store(q00, c1Lower + e + 1);
        }
        std::memcpy(f.yOut.data() + ptrdiff_t(r) * pitch, Y + ptrdiff_t(r) * pitch, size_t(2) * pitch * 2);
    }
}

void BM_baselineScalarLumaRatio(benchmark::State& state) {
    Frame& f = rowFrame();
    for (auto _ : state) {
        scalarLumaRatioBand(f, kBorder, kHeight);
        benchmark::ClobberMemory();
    }
    setThroughput(state);
}

BENCHMARK(BM_baselineMemcpyThreePlanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_baselineScalarLumaRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bandGuided)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bandLumaRatio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bandLumaRatioCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bandWeighted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_bandWeightedCurve)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
