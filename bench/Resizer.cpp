// Resizing a 4096 x 2160 image to 1920 x 1080 through the module's Resizer
// (createResizer, every job, delete) beside direct stb_image_resize2 calls
// doing the same work in the same binary (per plane: set-up, sampler build,
// resize, release), in RgbaU8, RgbU16 and RgbF32Planar:
//   - one thread: the Resizer with 1 split; stbir_resize_extended per plane;
//   - eight threads: the Resizer with 8 splits, its jobs spread over a pool
//     of 8 workers; per plane stbir_build_samplers_with_splits(8) and every
//     stbir_resize_extended_split share spread over the same pool;
//   - for reference, the serial part of the latter: making and deleting a
//     Resizer with 8 splits.
// Counter MP/s: source megapixels per second (wall time). The paired
// benchmarks run both roads of one case back to back in every iteration and
// report the module's throughput over the direct calls' (ratio).
#include "transforms/StbImageResizeLibrary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "threads/WorkerPool.h"
#include "vantorix/Vantorix.h"

namespace {

using namespace vantorix;

constexpr Size kSource{4096, 2160};
constexpr Size kDestination{1920, 1080};
constexpr int kThreads = 8;

struct Format {
    const char* name;
    ResourceFormat format;
    int planes;
    int channels;
    int componentBytes;
    stbir_pixel_layout layout;
    stbir_datatype type;
};

const Format& format(int index) {
    static const Format formats[] = {
        {"RgbaU8", ResourceFormat::RgbaU8, 1, 4, 1, STBIR_4CHANNEL, STBIR_TYPE_UINT8},
        {"RgbU16", ResourceFormat::RgbU16, 1, 3, 2, STBIR_RGB, STBIR_TYPE_UINT16},
        {"RgbF32Planar", ResourceFormat::RgbF32Planar, 3, 1, 4, STBIR_1CHANNEL, STBIR_TYPE_FLOAT},
    };
    return formats[index];
}

size_t planeBytes(const Format& f, Size s) { return size_t(s.width) * s.height * f.channels * f.componentBytes; }

// A picture-like source: smooth gradients per channel with some noise.
const std::vector<uint8_t>& source(int index) {
    static std::map<int, std::vector<uint8_t>> images;
    auto found = images.find(index);
    if (found != images.end()) return found->second;
    const Format& f = format(index);
    std::vector<uint8_t> image(planeBytes(f, kSource) * f.planes);
    std::mt19937 rng(uint32_t(index) + 1);
    const size_t components = image.size() / f.componentBytes;
    const size_t perPlane = components / f.planes;
    for (size_t i = 0; i < components; ++i) {
        const size_t inPlane = i % perPlane;
        const size_t pixel = inPlane / f.channels;
        const int channel = int(inPlane % f.channels) + int(i / perPlane);
        const double x = double(pixel % kSource.width) / kSource.width;
        const double y = double(pixel / kSource.width) / kSource.height;
        double v = 0.5 + 0.4 * ((channel & 1) ? x - y : y - x * 0.5) + 0.02 * (double(rng() % 1000) / 1000.0);
        v = v < 0 ? 0 : v > 1 ? 1 : v;
        switch (f.type) {
        case STBIR_TYPE_UINT8: image[i] = uint8_t(v * 255.0 + 0.5); break;
        case STBIR_TYPE_UINT16: {
            const uint16_t u = uint16_t(v * 65535.0 + 0.5);
            std::memcpy(&image[2 * i], &u, 2);
            break;
        }
        default: {
            const float fl = float(v);
            std::memcpy(&image[4 * i], &fl, 4);
            break;
        }
        }
    }
    return images.emplace(index, std::move(image)).first->second;
}

std::vector<uint8_t>& destination(int index) {
    static std::map<int, std::vector<uint8_t>> images;
    auto& image = images[index];
    image.resize(planeBytes(format(index), kDestination) * format(index).planes);
    return image;
}


tools::WorkerPool& pool() {
    static tools::WorkerPool workers(kThreads);
    return workers;
}

void setUpDirect(STBIR_RESIZE* r, const Format& f, const uint8_t* src, uint8_t* dst, int k) {
    stbir_resize_init(r, src + k * planeBytes(f, kSource), int(kSource.width), int(kSource.height), 0,
                      dst + k * planeBytes(f, kDestination), int(kDestination.width), int(kDestination.height), 0,
                      f.layout, f.type);
    stbir_set_filters(r, STBIR_FILTER_CATMULLROM, STBIR_FILTER_CATMULLROM);
    stbir_set_edgemodes(r, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP);
}

// One whole resize of format `index` by each road.

void moduleOneThread(int index) {
    const Format& f = format(index);
    std::unique_ptr<Resizer> resizer = GetVantorix()->createResizer(source(index).data(), kSource,
                                                                    destination(index).data(), kDestination,
                                                                    f.format, 1);
    while (ResizeJob job = resizer->getNext()) job();
}

void directOneThread(int index) {
    const Format& f = format(index);
    for (int k = 0; k < f.planes; ++k) {
        STBIR_RESIZE r;
        setUpDirect(&r, f, source(index).data(), destination(index).data(), k);
        stbir_resize_extended(&r);
    }
}

void moduleEightThreads(int index) {
    const Format& f = format(index);
    std::unique_ptr<Resizer> resizer = GetVantorix()->createResizer(source(index).data(), kSource,
                                                                    destination(index).data(), kDestination,
                                                                    f.format, kThreads);
    ResizeJob jobs[3 * kThreads];
    size_t count = 0;
    while (ResizeJob job = resizer->getNext()) jobs[count++] = std::move(job);
    pool().run(count, [&](size_t i) { jobs[i](); });
}

void directEightThreads(int index) {
    const Format& f = format(index);
    STBIR_RESIZE planes[3];
    int made[3] = {};
    size_t shares = 0;
    for (int k = 0; k < f.planes; ++k) {
        setUpDirect(&planes[k], f, source(index).data(), destination(index).data(), k);
        made[k] = stbir_build_samplers_with_splits(&planes[k], kThreads);
        shares += size_t(made[k]);
    }
    pool().run(shares, [&](size_t i) {
        int k = 0;
        while (i >= size_t(made[k])) i -= size_t(made[k++]);
        stbir_resize_extended_split(&planes[k], int(i), 1);
    });
    for (int k = 0; k < f.planes; ++k) stbir_free_samplers(&planes[k]);
}

using Road = void (*)(int index);

double sourceMegapixels() { return double(kSource.width) * kSource.height * 1e-6; }

template <Road road>
void BM_road(benchmark::State& state) {
    const int index = int(state.range(0));
    source(index);
    for (auto _ : state) {
        road(index);
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] =
        benchmark::Counter(sourceMegapixels() * double(state.iterations()), benchmark::Counter::kIsRate);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The module road and the direct road back to back in every iteration (the
// order alternating), each timed by itself: the load of a shared machine
// changes little within one pair, so the median of the pairs' ratios is
// steadier than a ratio of separate runs. Counters: each road's MP/s from
// its median time, and ratio = module MP/s / direct MP/s, the median over
// the pairs.
template <Road module, Road direct>
void BM_paired(benchmark::State& state) {
    const int index = int(state.range(0));
    source(index);
    std::vector<double> moduleTimes, directTimes, ratios;
    bool moduleFirst = true;
    auto timed = [&](Road road) {
        const auto start = std::chrono::steady_clock::now();
        road(index);
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        double m, d;
        if (moduleFirst) {
            m = timed(module);
            d = timed(direct);
        } else {
            d = timed(direct);
            m = timed(module);
        }
        moduleFirst = !moduleFirst;
        moduleTimes.push_back(m);
        directTimes.push_back(d);
        ratios.push_back(d / m);
    }
    state.counters["module MP/s"] = sourceMegapixels() / median(moduleTimes);
    state.counters["direct MP/s"] = sourceMegapixels() / median(directTimes);
    state.counters["ratio"] = median(ratios);
}

// The serial part of the eight-thread road: making and deleting a Resizer
// with 8 splits (sampler build and release), no job run.
void BM_moduleBuildOnly(benchmark::State& state) {
    const int index = int(state.range(0));
    const Format& f = format(index);
    const uint8_t* src = source(index).data();
    uint8_t* dst = destination(index).data();
    Vantorix* services = GetVantorix();
    for (auto _ : state) {
        std::unique_ptr<Resizer> resizer =
            services->createResizer(src, kSource, dst, kDestination, f.format, kThreads);
        benchmark::DoNotOptimize(resizer.get());
    }
}

}  // namespace

// Names: <road>/<format>; per format the module road, the direct road, then
// both paired.
int main(int argc, char** argv) {
    const struct {
        const char* name;
        void (*run)(benchmark::State&);
    } roads[] = {{"moduleOneThread", BM_road<moduleOneThread>},
                 {"directOneThread", BM_road<directOneThread>},
                 {"pairedOneThread", BM_paired<moduleOneThread, directOneThread>},
                 {"moduleEightThreads", BM_road<moduleEightThreads>},
                 {"directEightThreads", BM_road<directEightThreads>},
                 {"pairedEightThreads", BM_paired<moduleEightThreads, directEightThreads>},
                 {"moduleBuildOnly", BM_moduleBuildOnly}};
    for (int index = 0; index < 3; ++index) {
        for (const auto& road : roads) {
            benchmark::RegisterBenchmark((std::string(road.name) + "/" + format(index).name).c_str(), road.run)
                ->Arg(index)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
