// Throughput of the finishing chain: a 4096 × 2160 frame of 16-bit Y, C1, C2
// samples (full resolution) finished into each of the ten pipeline formats
// on one thread, 16 pixels per finishBlock call through the member table as
// a pipeline calls it, in megapixels per second. Routes and steps:
//   int          integer route, primary corner transform (flags 0)
//   int+blend    integer route, both corner transforms and the blend
//   float        float route (MixAndExpandRange), primary transform
//   float+blend  float route with the blend
//   float+3d     float route through a 33-node 3D table (ApplyLut3D)
//   float+blend+3d
// The knee curve and the plain gains run in every configuration.
//
// Baseline in the same binary (when libswscale is found): libswscale
// converting the same three planes, read as yuv444p16le, to rgba and to
// rgb48le on one thread, with SWS_POINT (the fastest flags here), and again
// with SWS_POINT | SWS_FULL_CHR_H_INT, which keeps the chroma at full
// horizontal resolution as the chain does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "finishing/FinishBlock.h"
#include "finishing/FinishContext.h"
#include "finishing/RealisticState.h"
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

void finishFrame(benchmark::State& bench, int slot, uint32_t flags) {
    const Frame& f = frame();
    std::vector<ProcessingState> holder(1);
    ProcessingState& s = holder[0];
    test::fillRealisticState(s, slot, flags);
    const FormatDescriptor d = describeFormat(kPipelineFormats[slot]);
    const bool planar = d.planar();
    const size_t rowBytes = size_t(kWidth) * (planar ? d.bytesPerComponent() : d.bytesPerPixel());
    std::vector<uint8_t> image(kPixels * d.bytesPerPixel());

    // The nine items, as a pipeline keeps them for one call.
    const uint32_t flagsCopy = s.flags;
    const float* floatLut = s.outputLut.values;
    const float* table3d = lut3d().data();
    const uint32_t size3d = 33;
    const uint32_t planeSize = uint32_t(kPixels);
    const uint32_t lutShift = s.lutShift;
    const simd::Float8 lutScale = simd::broadcast<simd::Float8>(s.lutScale);
    const uint32_t* codeLut = s.outputLut.codes;
    const finishing::FinishContext context{&flagsCopy, &s,        &floatLut, &table3d, &size3d,
                                           &planeSize, &lutShift, &lutScale, &codeLut};
    const finishing::FinishBlock16 member = finishing::kFinishBlock16[slot];
    const size_t runBytes = rowBytes / (kWidth / 16);

    for (auto _ : bench) {
        for (int row = 0; row < kHeight; ++row) {
            const size_t first = size_t(row) * kWidth;
            uint8_t* out = image.data() + size_t(row) * rowBytes;
            for (int col = 0; col < kWidth; col += 16)
                member(&context, out + size_t(col / 16) * runBytes, &f.y[first + col], &f.c1[first + col],
                       &f.c2[first + col]);
        }
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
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
void swscaleFrame(benchmark::State& bench, AVPixelFormat dstFormat, int bytesPerPixel, int flags) {
    const Frame& f = frame();
    SwsContext* ctx = sws_alloc_context();
    av_opt_set_int(ctx, "srcw", kWidth, 0);
    av_opt_set_int(ctx, "srch", kHeight, 0);
    av_opt_set_int(ctx, "src_format", AV_PIX_FMT_YUV444P16LE, 0);
    av_opt_set_int(ctx, "dstw", kWidth, 0);
    av_opt_set_int(ctx, "dsth", kHeight, 0);
    av_opt_set_int(ctx, "dst_format", dstFormat, 0);
    av_opt_set_int(ctx, "sws_flags", flags, 0);
    av_opt_set_int(ctx, "threads", 1, 0);
    if (sws_init_context(ctx, nullptr, nullptr) < 0) {
        bench.SkipWithError("sws_init_context failed");
        sws_freeContext(ctx);
        return;
    }
    std::vector<uint8_t> image(kPixels * size_t(bytesPerPixel));
    const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(f.y.data()),
                             reinterpret_cast<const uint8_t*>(f.c1.data()),
                             reinterpret_cast<const uint8_t*>(f.c2.data()), nullptr};
    const int srcStride[4] = {2 * kWidth, 2 * kWidth, 2 * kWidth, 0};
    uint8_t* dst[4] = {image.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {bytesPerPixel * kWidth, 0, 0, 0};
    for (auto _ : bench) {
        sws_scale(ctx, src, srcStride, 0, kHeight, dst, dstStride);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    sws_freeContext(ctx);
    setThroughput(bench);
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
#endif
    return 0;
}

[[maybe_unused]] const int kRegistered = registerAll();

}  // namespace

BENCHMARK_MAIN();
