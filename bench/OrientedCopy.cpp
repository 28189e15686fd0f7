// Throughput of the oriented copies on a 4096 x 2160 image, one thread, in
// megapixels per second: the four 4-byte-pixel kernels on RgbaU8 and the
// general copiers on RgbU16 and RgbF32Planar, each beside a memcpy of the same
// number of bytes in the same run (the ratio to memcpy is the figure of merit;
// both move every byte of the image once through memory). Each copy also
// reports vs_memcpy: memcpy time over copy time, the two timed alternately in
// every iteration (above 1 is faster than memcpy). Every copy goes
// through the callable that makeOrientedCopy returns, one call for the whole
// image.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "transforms/TransformServices.h"

namespace {

using namespace vantorix;

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

using Clock = std::chrono::steady_clock;

struct Images {
    std::vector<uint8_t> src, dst;
};

// Source and destination of one format's image size, written once so that no
// page is first touched inside a timed loop.
Images& images(ResourceFormat format) {
    static Images rgba, rgb16, planar32;
    Images& im = format == ResourceFormat::RgbaU8 ? rgba : format == ResourceFormat::RgbU16 ? rgb16 : planar32;
    if (im.src.empty()) {
        const size_t bytes = size_t(kPixels) * formatBytesPerPixel(format);
        im.src.resize(bytes);
        im.dst.assign(bytes, 0);
        std::mt19937 rng(7);
        for (auto& b : im.src) b = uint8_t(rng());
    }
    return im;
}

void setThroughput(benchmark::State& state, ResourceFormat format) {
    state.SetBytesProcessed(int64_t(state.iterations()) * kPixels * formatBytesPerPixel(format));
    state.counters["Mpx/s"] = benchmark::Counter(double(kPixels) * 1e-6 * double(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

void memcpyImage(benchmark::State& state, ResourceFormat format) {
    Images& im = images(format);
    for (auto _ : state) {
        std::memcpy(im.dst.data(), im.src.data(), im.src.size());
        benchmark::DoNotOptimize(im.dst.data());
        benchmark::ClobberMemory();
    }
    setThroughput(state, format);
}

void orientedCopy(benchmark::State& state, ResourceFormat format, KestRotation rotation, KestFlip flip) {
    Images& im = images(format);
    const Orientation orientation{0, rotation, flip};
    const OrientedCopy copy = transforms::makeOrientedCopy(format, orientation);
    if (!copy) {
        state.SkipWithError("no oriented copy for this request");
        return;
    }
    // Each iteration also times a memcpy of the same bytes right after the
    // copy (outside the benchmark's own timing), so that the ratio
    // "vs_memcpy" compares the two under the same load of the machine.
    double copySeconds = 0, memcpySeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        copy(0, kHeight, im.src.data(), im.dst.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(im.dst.data());
        benchmark::ClobberMemory();
        const auto copied = Clock::now();
        state.PauseTiming();
        const auto memcpyStart = Clock::now();
        std::memcpy(im.dst.data(), im.src.data(), im.src.size());
        benchmark::DoNotOptimize(im.dst.data());
        benchmark::ClobberMemory();
        memcpySeconds += std::chrono::duration<double>(Clock::now() - memcpyStart).count();
        copySeconds += std::chrono::duration<double>(copied - start).count();
        state.ResumeTiming();
    }
    setThroughput(state, format);
    state.counters["vs_memcpy"] = copySeconds > 0 ? memcpySeconds / copySeconds : 0.0;
}

constexpr auto kRgba = ResourceFormat::RgbaU8;
constexpr auto kRgb16 = ResourceFormat::RgbU16;
constexpr auto kPlanar32 = ResourceFormat::RgbF32Planar;

BENCHMARK_CAPTURE(memcpyImage, RgbaU8, kRgba)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbaU8_rotate90Pixel32, kRgba, KestRotation::Rotate90, KestFlip::NoFlip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbaU8_rotate270Pixel32, kRgba, KestRotation::Rotate270, KestFlip::NoFlip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbaU8_rotate180Pixel32, kRgba, KestRotation::Rotate180, KestFlip::NoFlip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbaU8_mirrorPixel32, kRgba, KestRotation::NoRotation, KestFlip::Horizontal)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(memcpyImage, RgbU16, kRgb16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbU16_Rotate90, kRgb16, KestRotation::Rotate90, KestFlip::NoFlip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbU16_Rotate270, kRgb16, KestRotation::Rotate270, KestFlip::NoFlip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbU16_Rotate180, kRgb16, KestRotation::Rotate180, KestFlip::NoFlip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbU16_Mirror, kRgb16, KestRotation::NoRotation, KestFlip::Horizontal)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(memcpyImage, RgbF32Planar, kPlanar32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbF32Planar_Rotate90, kPlanar32, KestRotation::Rotate90, KestFlip::NoFlip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbF32Planar_Rotate270, kPlanar32, KestRotation::Rotate270, KestFlip::NoFlip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbF32Planar_Rotate180, kPlanar32, KestRotation::Rotate180, KestFlip::NoFlip)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(orientedCopy, RgbF32Planar_Mirror, kPlanar32, KestRotation::NoRotation, KestFlip::Horizontal)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
