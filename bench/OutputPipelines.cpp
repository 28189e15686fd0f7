// Throughput of the output pipelines over a 4096 × 2160 picture on one
// thread, in megapixels of output per second, beside the baseline the walks
// are measured against in the same run: the finishing alone, i.e. the
// finishPair member of the same format and input form called over the same
// number of pixels from rows that stay in cache. Each pipeline iteration is
// paired with one pass of its baseline, and the vs_finishing counter is
// pipeline MP/s over finishing MP/s of the pairs, so machine load shifts both
// alike.
//
// Every family into RgbaU8, RgbU16 and RgbF32, on the integer route (corner
// transform, output-code lookup) and on the float route (MixAndExpandRange):
//   Guided/FullRes, Guided/PerCell                 chroma at Y's resolution, or per 2x2 cell
//   LumaRatio/FullRes, LumaRatio/PerCell (/plain or /curve: the knee curve in
//                                                  the chain, or on the planes)
//   Weighted/PerCell (/plain or /curve)            always per cell
//   <family>/Factor133                             the de-squeeze path
// vs_finishing compares with the finishing alone of the same format, route
// and input form (16-bit for Guided, float for the others) and knee setting.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "colour/PixelBlock.h"
#include "colour/PlaneBlockLoader.h"
#include "finishing/FinishBlock.h"
#include "pipelines/BandFrame.h"
#include "pipelines/OutputPipelines.h"
#include "vantorix/Vantorix.h"

namespace {

using namespace vantorix;
using pipelines::PipelineFamily;

constexpr uint32_t kWidth = 4096;
constexpr uint32_t kHeight = 2160;
constexpr int32_t kBorder = 8;                      // rows and columns around the picture
constexpr int32_t kPitch = int32_t(kWidth) + 2 * kBorder;  // Y pitch in samples
constexpr int32_t kRows = int32_t(kHeight) + 2 * kBorder;

// Planes with borders: Y and full-resolution C at kPitch, per-cell C at half
// of each way; the picture starts at (kBorder, kBorder).
struct Planes {
    std::vector<uint16_t> y;
    std::vector<int16_t> c1, c2, c1Cells, c2Cells;
    Planes()
        : y(size_t(kPitch) * kRows), c1(y.size()), c2(y.size()), c1Cells(y.size() / 4), c2Cells(y.size() / 4) {
        std::mt19937 rng(4096);
        // Smooth content with noise, as decoded pictures are.
        for (int32_t r = 0; r < kRows; ++r)
            for (int32_t c = 0; c < kPitch; ++c) {
                const size_t i = size_t(r) * kPitch + c;
                y[i] = uint16_t(300 + (c * 3 + r * 2) % 3000 + rng() % 64);
                c1[i] = int16_t((c - r) % 1500 - 700 + int(rng() % 32));
                c2[i] = int16_t((c + 2 * r) % 1300 - 600 + int(rng() % 32));
            }
        for (size_t i = 0; i < c1Cells.size(); ++i) c1Cells[i] = c1[i], c2Cells[i] = c2[i];
    }
};

const Planes& planes() {
    static const Planes p;
    return p;
}

enum class Route { Integer, Float };

// A realistic state: identity-like corner tables, a knee curve, chroma
// weights, an output table for the format's kind.
std::unique_ptr<ProcessingState> makeState(int slot, Route route, uint8_t layout, bool curve, uint32_t desqueeze) {
    auto s = std::make_unique<ProcessingState>();
    std::memset(static_cast<void*>(s.get()), 0, sizeof(ProcessingState));
    const float corners[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    for (int k = 0; k < 6; ++k) {
        s->primaryCorners.corners[k] = {corners[k][0] * 0.98f + 0.01f, corners[k][1] * 0.97f, corners[k][2], 0};
        s->secondaryCorners.corners[k] = {corners[k][0], corners[k][1] * 0.9f + 0.05f, corners[k][2] * 0.95f, 0};
    }
    s->flags = (curve ? KneeCurveOnPlanes : 0u) | (route == Route::Float ? MixAndExpandRange : 0u);
    s->cellPhase = CellPhase::Rggb;
    s->rgbOwnWeight = 1.4f;
    s->rgbCrossWeight = -0.35f;
    s->rgbCeiling = 4095.0f;
    s->knee = {1.0f, 0.0f, -6.1e-5f, 1.25f, -255.0f, 2048.0f, 0.0f};
    s->kneeCeiling = 4095.0f;
    s->gainCeiling = 4095.0f;
    s->lumaFloor = 4.0f;
    s->channelMix = 0.1f;
    s->lutShift = 0;
    s->lutScale = 32767.0f / 4095.0f;
    s->blackLevel = 64.0f;
    s->channelGains[0] = s->channelGains[1] = s->channelGains[2] = 1.0f;
    s->lumaGeometry = {int32_t(kWidth), int32_t(kHeight), kBorder, kBorder};
    s->chromaGeometry = {int32_t(kWidth) / 2, int32_t(kHeight) / 2, kBorder / 2, kBorder / 2};
    s->chromaStepX = s->chromaStepY = 2;
    s->chromaLayout = ChromaLayout(layout);
    s->desqueeze = DesqueezeMode(desqueeze);
    for (ChromaWeights* w : {&s->c1Weights, &s->c2Weights}) {
        for (int q = 0; q < 4; ++q)
            for (int c = 0; c < 4; ++c) w->pixelWeights[q][c] = q == (3 - c) ? 0.4f : 0.2f;
        for (float& v : w->siteWeights) v = 0.25f;
    }
    const bool floatTable = route == Route::Float || slot >= 6;
    for (int i = 0; i < OutputLut::kEntries; ++i) {
        if (floatTable)
            s->outputLut.values[i] = float(i) / 32767.0f;
        else
            s->outputLut.codes[i] = slot <= 1 ? uint32_t(i >> 7) : uint32_t(i * 2);
    }
    return s;
}

void setThroughput(benchmark::State& state, uint64_t pixels) {
    state.counters["MP/s"] =
        benchmark::Counter(double(pixels) * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The finishing alone: the member's finishBlock over kWidth × rows pixels
// from one row of samples (16-bit form) or of blocks (float form) that stays
// in cache, into its own destination.
template <int Slot>
class FinishingAlone {
public:
    FinishingAlone(Route route, bool curve, uint32_t rows)
        : state_(makeState(Slot, route, 0, curve, 0)), rows_(rows),
          dst_(size_t(kWidth) * rows * pipelines::slotPixelStep(Slot) * (Slot == 5 || Slot == 9 ? 3 : 1)),
          rect_{kBorder, kBorder, kWidth, rows},
          frame_({dst_.data(), state_.get(), planes().y.data(), planes().c1.data(), planes().c2.data(), &rect_,
                  uint16_t(kPitch), 0, uint16_t(rows), nullptr, 0},
                 pipelines::slotPixelStep(Slot)),
          blocks_(kWidth / 8) {
        const Planes& p = planes();
        for (uint32_t x = 0; x < kWidth; x += 16)
            colour::loadPlaneBlock(&blocks_[x / 8], &blocks_[x / 8 + 1], &p.y[row_ + x], &p.c1[row_ + x],
                                           &p.c2[row_ + x]);
    }
    template <bool FloatForm>
    void run() {
        const Planes& p = planes();
        const uint32_t pitch = frame_.pitch();
        for (uint32_t r = 0; r < rows_; ++r) {
            uint8_t* out = dst_.data() + size_t(r) * pitch;
            constexpr size_t runBytes = 16 * pipelines::slotPixelStep(Slot);
            for (uint32_t x = 0; x < kWidth; x += 32, out += 2 * runBytes) {
                if constexpr (FloatForm)
                    finishing::finishPair<Slot>(frame_.context(), out, &blocks_[x / 8], out + runBytes,
                                                &blocks_[x / 8 + 2]);
                else
                    finishing::finishPair<Slot>(frame_.context(), out, &p.y[row_ + x], &p.c1[row_ + x],
                                                &p.c2[row_ + x], out + runBytes, &p.y[row_ + x + 16],
                                                &p.c1[row_ + x + 16], &p.c2[row_ + x + 16]);
            }
        }
    }

private:
    std::unique_ptr<ProcessingState> state_;
    uint32_t rows_;
    std::vector<uint8_t> dst_;
    SourceRect rect_;
    pipelines::BandFrame frame_;
    std::vector<colour::PixelBlock> blocks_;
    size_t row_ = size_t(kBorder) * kPitch + kBorder;
};

using Clock = std::chrono::steady_clock;

// One pipeline over the whole picture in one band; each iteration is paired
// with a pass of the finishing alone over as many output pixels (same
// format, route, knee-curve setting and input form), so that the ratio
// pipeline MP/s : finishing MP/s is measured under the same machine load.
// The reported time is the pipeline's.
template <PipelineFamily Family, int Slot>
void runPipeline(benchmark::State& bench, Route route, uint8_t layout, bool curve, uint32_t desqueeze) {
    const Planes& p = planes();
    const auto state = makeState(Slot, route, layout, curve, desqueeze);
    const bool perCell = layout != 0 && desqueeze == 0;
    // Guided and de-squeeze: positions from the rectangle, inside the borders.
    const SourceRect rect{kBorder, kBorder, kWidth, kHeight};
    const uint32_t height = desqueeze ? kHeight / 4 * 3 : kHeight;
    std::vector<uint8_t> dst(size_t(kWidth) * height * pipelines::slotPixelStep(Slot) *
                             (Slot == 5 || Slot == 9 ? 3 : 1));
    // Per-cell planes: half of Y's pitch, the cell of Y row s at row s / 2
    // (the Guided family's layout, and the chroma geometry's of the others).
    const int16_t* c1 = perCell ? p.c1Cells.data() : p.c1.data();
    const int16_t* c2 = perCell ? p.c2Cells.data() : p.c2.data();
    FinishingAlone<Slot> finishing(route, curve, height);
    double pipelineSeconds = 0, finishingSeconds = 0;
    for (auto _ : bench) {
        const auto t0 = Clock::now();
        pipelines::convertBand<Family, Slot>(dst.data(), state.get(), p.y.data(), c1, c2, &rect, uint16_t(kPitch), 0,
                                             uint16_t(kHeight), nullptr, 0);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        finishing.template run<Family != PipelineFamily::Guided>();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double pipeline = std::chrono::duration<double>(t1 - t0).count();
        bench.SetIterationTime(pipeline);
        pipelineSeconds += pipeline;
        finishingSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    setThroughput(bench, uint64_t(kWidth) * height);
    bench.counters["finishingMP/s"] =
        benchmark::Counter(double(kWidth) * height * 1e-6 * double(bench.iterations()) / finishingSeconds);
    bench.counters["vs_finishing"] = benchmark::Counter(finishingSeconds / pipelineSeconds);
}

// The finishing alone on its own, for reference.
template <int Slot, bool FloatForm>
void runFinishing(benchmark::State& bench, Route route, bool curve) {
    FinishingAlone<Slot> finishing(route, curve, kHeight);
    for (auto _ : bench) {
        finishing.template run<FloatForm>();
        benchmark::ClobberMemory();
    }
    setThroughput(bench, uint64_t(kWidth) * kHeight);
}

template <int Slot>
void registerSlot(const char* format) {
    const auto name = [&](const std::string& what, Route route) {
        return what + "/" + format + (route == Route::Integer ? "/int" : "/float");
    };
    for (Route route : {Route::Integer, Route::Float}) {
        // The finishing alone, as the Guided family calls it (16-bit form) and
        // as the float families do (float form), with the knee curve in the
        // chain (plain) or left to the planes (curve).
        benchmark::RegisterBenchmark(name("finishing16", route).c_str(),
                                     [=](benchmark::State& s) { runFinishing<Slot, false>(s, route, false); });
        benchmark::RegisterBenchmark(name("finishingFloat/plain", route).c_str(),
                                     [=](benchmark::State& s) { runFinishing<Slot, true>(s, route, false); });
        benchmark::RegisterBenchmark(name("finishingFloat/curve", route).c_str(),
                                     [=](benchmark::State& s) { runFinishing<Slot, true>(s, route, true); });
        const char* const layouts[2] = {"FullRes", "PerCell"};
        for (uint8_t layout : {0, 1})
            benchmark::RegisterBenchmark(name(std::string("Guided/") + layouts[layout], route).c_str(),
                                         [=](benchmark::State& s) {
                                             runPipeline<PipelineFamily::Guided, Slot>(s, route, layout, false, 0);
                                         })->UseManualTime();
        benchmark::RegisterBenchmark(name("Guided/Factor133", route).c_str(), [=](benchmark::State& s) {
            runPipeline<PipelineFamily::Guided, Slot>(s, route, 0, false, 1);
        })->UseManualTime();
        for (bool curve : {false, true}) {
            const std::string c = curve ? "/curve" : "/plain";
            for (uint8_t layout : {0, 1})
                benchmark::RegisterBenchmark(name(std::string("LumaRatio/") + layouts[layout] + c, route).c_str(),
                                             [=](benchmark::State& s) {
                                                 runPipeline<PipelineFamily::LumaRatio, Slot>(s, route, layout, curve, 0);
                                             })->UseManualTime();
            benchmark::RegisterBenchmark(name("Weighted/PerCell" + c, route).c_str(), [=](benchmark::State& s) {
                runPipeline<PipelineFamily::WeightedLumaRatio, Slot>(s, route, 1, curve, 0);
            })->UseManualTime();
        }
        benchmark::RegisterBenchmark(name("LumaRatio/Factor133", route).c_str(), [=](benchmark::State& s) {
            runPipeline<PipelineFamily::LumaRatio, Slot>(s, route, 0, false, 1);
        })->UseManualTime();
        benchmark::RegisterBenchmark(name("Weighted/Factor133", route).c_str(), [=](benchmark::State& s) {
            runPipeline<PipelineFamily::WeightedLumaRatio, Slot>(s, route, 0, false, 1);
        })->UseManualTime();
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerSlot<0>("RgbaU8");
    registerSlot<2>("RgbU16");
    registerSlot<6>("RgbF32");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
