// Throughput of the finishing chain: a 4096 × 2160 frame of 16-bit Y, C1, C2
// samples (full resolution) finished into each of the ten pipeline formats
// on one thread, two runs of 16 pixels per finishPair call through the member
// table as the pipelines call it, in megapixels per second. Routes and steps:
//   int          integer route, primary corner transform (flags 0)
//   int+blend    integer route, both corner transforms and the blend
//   float        float route (MixAndExpandRange), primary transform
//   float+blend  float route with the blend
//   float+3d     float route through a 33-node 3D table (ApplyLut3D)
//   float+blend+3d
// The knee curve and the plain gains run in every configuration.
//
// Baseline in the same binary (when libswscale is found): libswscale
// converting the same picture from yuv444p16le to rgba and to rgb48le on one
// thread. libswscale reads that format as unsigned 16-bit samples of full
// range, so it is given the picture scaled into it: Y·16 and C·16 + 32768
// (the module's 12-bit Y and signed 12-bit C read as they are would lie
// outside the format's range, where libswscale takes slower paths and the
// comparison would measure nothing). Flags SWS_POINT (the fastest here) and,
// again, SWS_POINT | SWS_FULL_CHR_H_INT, which keeps the chroma at full
// horizontal resolution as the chain does. The two paired/ benchmarks run
// the plain integer route into RgbaU8 and RgbU16 and libswscale's rgba and
// rgb48le (SWS_POINT) back to back in every iteration and report the median
// of the pairs' ratios, vs_swscale (finishBlock speed over libswscale's),
// which a shared machine disturbs far less than a ratio of separate runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "finishing/FinishBlock.h"
#include "finishing/FinishContext.h"
#include "tests/finishing/RealisticState.h"
#include "vantorix/ProcessingState.h"
#include "vantorix/ResourceFormat.h"

#if defined(VANTORIX_HAVE_SWSCALE)
extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}
#endif

namespace {

using namespace vantorix;

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

struct Frame {
    std::vector<uint16_t> y;
    std::vector<int16_t> c1, c2;
};

// Smooth image content with texture: gradients, a few saturated patches and
// highlights, the colour differences within −2048..2047.
const Frame& frame() {
    static const Frame f = [] {
        Frame out{std::vector<uint16_t>(kPixels), std::vector<int16_t>(kPixels), std::vector<int16_t>(kPixels)};
        std::mt19937 rng(11);
        for (int row = 0; row < kHeight; ++row)
            for (int col = 0; col < kWidth; ++col) {
                const size_t i = size_t(row) * kWidth + col;
                const int noise = int(rng() % 64u) - 32;
                out.y[i] = uint16_t(std::min(4095, std::max(0, (col + row) % 4096 + noise)));
                out.c1[i] = int16_t(((col / 64) % 32) * 100 - 1600 + noise);
                out.c2[i] = int16_t(((row / 32) % 32) * 80 - 1280 - noise);
            }
        return out;
    }();
    return f;
}

#if defined(VANTORIX_HAVE_SWSCALE)
// frame() scaled into yuv444p16le's range for libswscale: Y·16 and C·16 +
// 32768 (0..65520 for the 12-bit samples).
const Frame& swscaleFrame16() {
    static const Frame f = [] {
        const Frame& in = frame();
        Frame out{std::vector<uint16_t>(kPixels), std::vector<int16_t>(kPixels), std::vector<int16_t>(kPixels)};
        for (size_t i = 0; i < kPixels; ++i) {
            out.y[i] = uint16_t(in.y[i] * 16);
            out.c1[i] = int16_t(uint16_t(in.c1[i] * 16 + 32768));
            out.c2[i] = int16_t(uint16_t(in.c2[i] * 16 + 32768));
        }
        return out;
    }();
    return f;
}
#endif

const std::vector<float>& lut3d() {
    static const std::vector<float> t = [] {
        constexpr int n = 33;
        std::vector<float> out(size_t(n) * n * n * 3);
        for (int r = 0; r < n; ++r)
            for (int g = 0; g < n; ++g)
                for (int b = 0; b < n; ++b) {
                    float* node = &out[((size_t(r) * n + g) * n + b) * 3];
                    node[0] = float(r) / 32.0f;
                    node[1] = float(g) / 32.0f * 0.9f + float(b) / 32.0f * 0.1f;
                    node[2] = float(b) / 32.0f;
                }
        return out;
    }();
    return t;
}

void setThroughput(benchmark::State& state) {
    state.counters["Mpx/s"] =
        benchmark::Counter(double(kPixels) * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// One frame finished into a slot's format with a flag word: the state, the
// nine items of the context as a pipeline keeps them for one call, and the
// output image, made once; run() finishes the whole frame, 32 pixels per
// finishPair call through the member table.
class FinishRoad {
public:
    FinishRoad(int slot, uint32_t flags) : holder_(1), slot_(slot) {
        ProcessingState& s = holder_[0];
        test::fillRealisticState(s, slot, flags);
        const FormatDescriptor d = describeFormat(kPipelineFormats[slot]);
        rowBytes_ = size_t(kWidth) * (d.planar() ? d.bytesPerComponent() : d.bytesPerPixel());
        image_.assign(kPixels * d.bytesPerPixel(), 0);
        context_ = finishing::makeFinishContext(s, lut3d().data(), 33, uint32_t(kPixels));
    }

    void run() {
        const Frame& f = frame();
        const finishing::FinishPair16 member = finishing::kFinishPair16[slot_];
        const size_t runBytes = rowBytes_ / (kWidth / 16);
        for (int row = 0; row < kHeight; ++row) {
            const size_t first = size_t(row) * kWidth;
            uint8_t* out = image_.data() + size_t(row) * rowBytes_;
            for (int col = 0; col < kWidth; col += 32) {
                const size_t i = first + col;
                uint8_t* const run = out + size_t(col / 16) * runBytes;
                member(&context_, run, &f.y[i], &f.c1[i], &f.c2[i], run + runBytes, &f.y[i + 16], &f.c1[i + 16],
                       &f.c2[i + 16]);
            }
        }
        benchmark::DoNotOptimize(image_.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<ProcessingState> holder_;
    int slot_;
    size_t rowBytes_ = 0;
    std::vector<uint8_t> image_;
    finishing::FinishContext context_{};
};

void finishFrame(benchmark::State& bench, int slot, uint32_t flags) {
    FinishRoad road(slot, flags);
    for (auto _ : bench) road.run();
    setThroughput(bench);
}

struct Configuration {
    const char* name;
    uint32_t flags;
};
const Configuration kConfigurations[] = {
    {"int", 0},
    {"int+blend", CornerTransformBlend},
    {"float", MixAndExpandRange},
    {"float+blend", MixAndExpandRange | CornerTransformBlend},
    {"float+3d", ApplyLut3D},
    {"float+blend+3d", ApplyLut3D | CornerTransformBlend},
};

const char* const kFormatNames[kPipelineFormatCount] = {"RgbaU8",  "BgraU8",  "RgbU16",       "RgbaU16",
                                                        "BgraU16", "RgbU16Planar", "RgbF32", "RgbaF32",
                                                        "BgraF32", "RgbF32Planar"};

#if defined(VANTORIX_HAVE_SWSCALE)
// The same picture as yuv444p16le (swscaleFrame16), converted by libswscale
// on one thread into one packed format; run() converts the whole frame.
class SwscaleRoad {
public:
    SwscaleRoad(AVPixelFormat dstFormat, int bytesPerPixel, int flags)
        : ctx_(sws_alloc_context()), image_(kPixels * size_t(bytesPerPixel)), bytesPerPixel_(bytesPerPixel) {
        av_opt_set_int(ctx_, "srcw", kWidth, 0);
        av_opt_set_int(ctx_, "srch", kHeight, 0);
        av_opt_set_int(ctx_, "src_format", AV_PIX_FMT_YUV444P16LE, 0);
        av_opt_set_int(ctx_, "dstw", kWidth, 0);
        av_opt_set_int(ctx_, "dsth", kHeight, 0);
        av_opt_set_int(ctx_, "dst_format", dstFormat, 0);
        av_opt_set_int(ctx_, "sws_flags", flags, 0);
        av_opt_set_int(ctx_, "threads", 1, 0);
        ok_ = sws_init_context(ctx_, nullptr, nullptr) >= 0;
    }
    ~SwscaleRoad() { sws_freeContext(ctx_); }
    SwscaleRoad(const SwscaleRoad&) = delete;
    SwscaleRoad& operator=(const SwscaleRoad&) = delete;

    bool ok() const { return ok_; }

    void run() {
        const Frame& f = swscaleFrame16();
        const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(f.y.data()),
                                 reinterpret_cast<const uint8_t*>(f.c1.data()),
                                 reinterpret_cast<const uint8_t*>(f.c2.data()), nullptr};
        const int srcStride[4] = {2 * kWidth, 2 * kWidth, 2 * kWidth, 0};
        uint8_t* dst[4] = {image_.data(), nullptr, nullptr, nullptr};
        const int dstStride[4] = {bytesPerPixel_ * kWidth, 0, 0, 0};
        sws_scale(ctx_, src, srcStride, 0, kHeight, dst, dstStride);
        benchmark::DoNotOptimize(image_.data());
        benchmark::ClobberMemory();
    }

private:
    SwsContext* ctx_;
    std::vector<uint8_t> image_;
    int bytesPerPixel_;
    bool ok_ = false;
};

void swscaleFrame(benchmark::State& bench, AVPixelFormat dstFormat, int bytesPerPixel, int flags) {
    SwscaleRoad road(dstFormat, bytesPerPixel, flags);
    if (!road.ok()) {
        bench.SkipWithError("sws_init_context failed");
        return;
    }
    for (auto _ : bench) road.run();
    setThroughput(bench);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A format's finishBlock road and a swscale road back to back in every
// iteration (the order alternating), each timed by itself: the load of a
// shared machine changes little within one pair, so the median of the pairs'
// ratios is steadier than a ratio of separate runs. Counters: each road's
// Mpx/s from its median time, and vs_swscale = finishBlock Mpx/s / swscale
// Mpx/s, the median over the pairs.
void pairedFrame(benchmark::State& bench, int slot, uint32_t flags, AVPixelFormat dstFormat, int bytesPerPixel,
                 int swsFlags) {
    FinishRoad finish(slot, flags);
    SwscaleRoad swscale(dstFormat, bytesPerPixel, swsFlags);
    if (!swscale.ok()) {
        bench.SkipWithError("sws_init_context failed");
        return;
    }
    std::vector<double> finishTimes, swscaleTimes, ratios;
    bool finishFirst = true;
    const auto timed = [](auto& road) {
        const auto start = std::chrono::steady_clock::now();
        road.run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : bench) {
        double f, w;
        if (finishFirst) {
            f = timed(finish);
            w = timed(swscale);
        } else {
            w = timed(swscale);
            f = timed(finish);
        }
        finishFirst = !finishFirst;
        finishTimes.push_back(f);
        swscaleTimes.push_back(w);
        ratios.push_back(w / f);
    }
    const double megapixels = double(kPixels) * 1e-6;
    bench.counters["finish Mpx/s"] = megapixels / median(finishTimes);
    bench.counters["swscale Mpx/s"] = megapixels / median(swscaleTimes);
    bench.counters["vs_swscale"] = median(ratios);
}
#endif

int registerAll() {
    for (const Configuration& c : kConfigurations)
        for (int slot = 0; slot < kPipelineFormatCount; ++slot) {
            const std::string name = std::string("finishBlock/") + kFormatNames[slot] + "/" + c.name;
            const uint32_t flags = c.flags;
            benchmark::RegisterBenchmark(name.c_str(), [slot, flags](benchmark::State& s) {
                finishFrame(s, slot, flags);
            })->Unit(benchmark::kMillisecond);
        }
#if defined(VANTORIX_HAVE_SWSCALE)
    struct Baseline {
        const char* name;
        AVPixelFormat format;
        int bytesPerPixel;
        int flags;
    };
    const Baseline baselines[] = {
        {"baselineSwscale/rgba/point", AV_PIX_FMT_RGBA, 4, SWS_POINT},
        {"baselineSwscale/rgb48le/point", AV_PIX_FMT_RGB48LE, 6, SWS_POINT},
        {"baselineSwscale/rgba/point+fullchroma", AV_PIX_FMT_RGBA, 4, SWS_POINT | SWS_FULL_CHR_H_INT},
        {"baselineSwscale/rgb48le/point+fullchroma", AV_PIX_FMT_RGB48LE, 6, SWS_POINT | SWS_FULL_CHR_H_INT},
    };
    for (const Baseline& b : baselines) {
        const Baseline copy = b;
        benchmark::RegisterBenchmark(b.name, [copy](benchmark::State& s) {
            swscaleFrame(s, copy.format, copy.bytesPerPixel, copy.flags);
        })->Unit(benchmark::kMillisecond);
    }
    // The targets as paired ratios: RgbaU8 on the integer route with the corner
    // transform against swscale's rgba, RgbU16 against its rgb48le.
    struct Pair {
        const char* name;
        int slot;
        AVPixelFormat format;
        int bytesPerPixel;
        int flags;
    };
    const Pair pairs[] = {
        {"paired/RgbaU8-int/rgba-point", 0, AV_PIX_FMT_RGBA, 4, SWS_POINT},
        {"paired/RgbU16-int/rgb48le-point", 2, AV_PIX_FMT_RGB48LE, 6, SWS_POINT},
    };
    for (const Pair& p : pairs) {
        const Pair copy = p;
        benchmark::RegisterBenchmark(p.name, [copy](benchmark::State& s) {
            pairedFrame(s, copy.slot, 0, copy.format, copy.bytesPerPixel, copy.flags);
        })->Unit(benchmark::kMillisecond);
    }
#endif
    return 0;
}

[[maybe_unused]] const int kRegistered = registerAll();

}  // namespace

BENCHMARK_MAIN();
