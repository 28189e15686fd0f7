// SingleStream frame decoding: a 4096 x 2160 synthetic frame written by the
// test encoder (8 macroblock rows per job, noise fill on, fixed-weight edge
// smoothing at Full) decoded job after job on one thread by the kernel the
// selector hands out, at every scale, into planes and into coefficients.
// Throughput in megapixels of the coded frame per second (MP/s).
//
// Baseline, LibjpegTurbo/<scale>: libjpeg-turbo decoding the same picture
// (Y and the colour differences at 8 bits, 4:2:0, at the JPEG quality whose
// size comes closest to the SingleStream frame's) into planar YUV at the same
// output scale (its scaled IDCTs), on one thread: the same work of Huffman
// decoding, dequantisation and inverse transforms, without the noise fill and
// the edge smoothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "decoder/DecodeServices.h"
#include "encoder/FrameJobs.h"
#include "encoder/SingleStreamEncoder.h"
#include "encoder/TestPicture.h"

#ifdef VANTORIX_HAVE_TURBOJPEG
#include <turbojpeg.h>
#endif

namespace {

using namespace vantorix;

constexpr int kWidth = 4096, kHeight = 2160;
constexpr double kFramePixels = double(kWidth) * kHeight;

struct Frame {
    std::unique_ptr<FrameHeader> header;
    tools::TestPicture picture;
    tools::EncodedFrame encoded;
    tools::PackedFrame packed;
};

const Frame& frame() {
    static const Frame f = [] {
        Frame out;
        out.header = tools::makeSingleStreamHeader(8, 0);
        out.picture = tools::makeTestPicture(kWidth, kHeight, kWidth / 2, kHeight / 2, 3);
        DecodeOptions options;
        std::memset(&options, 0, sizeof options);
        DecodeConstants constants;
        decoder::prepareDecodeConstants(&constants, DecodeScale::Full, out.header.get(), &options);
        const tools::QuantisedPicture blocks =
            quantisePicture(out.picture, tools::singleStreamGeometry(), constants);
        tools::SingleStreamOptions encoding;
        encoding.rowsPerJob = 8;
        out.encoded = encodeSingleStream(blocks, encoding);
        out.packed = tools::packFrame(out.encoded, 11);
        return out;
    }();
    return f;
}

void decodeFrame(benchmark::State& state, DecodeScale scale, bool pixels) {
    const Frame& f = frame();
    DecodeOptions options;
    std::memset(&options, 0, sizeof options);
    options.noiseFillEnabled = 1;
    DecodeConstants constants;
    decoder::prepareDecodeConstants(&constants, scale, f.header.get(), &options);
    const DecodeKernel kernel =
        decoder::selectDecodeKernel(pixels ? kDecodePixelOutput : 0, scale, f.header.get());
    tools::FrameJobs jobs = tools::makeFrameJobs(f.encoded, f.packed, *f.header, scale, pixels);
    for (auto _ : state) {
        bool ok = true;
        for (DecodeJob& job : jobs.jobs) ok = kernel(&job, &constants, f.packed.bytes.data()) && ok;
        if (!ok) state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFramePixels));
    state.counters["MP/s"] = benchmark::Counter(kFramePixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["stream_MB"] = double(f.encoded.streamBytes()) * 1e-6;
}

#ifdef VANTORIX_HAVE_TURBOJPEG

struct Jpeg {
    std::vector<unsigned char> bytes;
    int quality = 0;
};

// The picture's planes at 8 bits (Y / 16, C / 16 + 128), compressed 4:2:0 at
// the quality whose size is closest to the SingleStream frame's.
const Jpeg& jpeg() {
    static const Jpeg j = [] {
        const Frame& f = frame();
        const tools::TestPicture& p = f.picture;
        std::vector<unsigned char> y(size_t(p.width) * p.height), u(size_t(p.chromaWidth) * p.chromaHeight), v(u.size());
        for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<unsigned char>(p.y[i] >> 4);
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = static_cast<unsigned char>((p.c1[i] + 2048) >> 4);
            v[i] = static_cast<unsigned char>((p.c2[i] + 2048) >> 4);
        }
        const unsigned char* planes[3] = {y.data(), u.data(), v.data()};
        const double target = double(f.encoded.streamBytes());
        tjhandle handle = tjInitCompress();
        Jpeg best;
        double bestDistance = 1e300;
        for (int quality = 50; quality <= 100; quality += 2) {
            unsigned char* out = nullptr;
            unsigned long size = 0;
            if (tjCompressFromYUVPlanes(handle, planes, p.width, nullptr, p.height, TJSAMP_420, &out, &size, quality,
                                        0) == 0) {
                const double distance = std::fabs(std::log(double(size) / target));
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best.bytes.assign(out, out + size);
                    best.quality = quality;
                }
            }
            tjFree(out);
        }
        tjDestroy(handle);
        return best;
    }();
    return j;
}

void libjpegTurbo(benchmark::State& state, DecodeScale scale) {
    const Jpeg& j = jpeg();
    if (j.bytes.empty()) {
        state.SkipWithError("libjpeg-turbo could not compress the picture");
        return;
    }
    const int divisor = 1 << static_cast<int>(scale);
    const int width = kWidth / divisor, height = kHeight / divisor;
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    std::vector<unsigned char> y(size_t(width) * height), u(size_t(chromaWidth) * chromaHeight), v(u.size());
    unsigned char* planes[3] = {y.data(), u.data(), v.data()};
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        if (tjDecompressToYUVPlanes(handle, j.bytes.data(), j.bytes.size(), planes, width, nullptr, height, 0) != 0)
            state.SkipWithError(tjGetErrorStr2(handle));
        benchmark::ClobberMemory();
    }
    tjDestroy(handle);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kFramePixels));
    state.counters["MP/s"] = benchmark::Counter(kFramePixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["stream_MB"] = double(j.bytes.size()) * 1e-6;
    state.counters["jpeg_quality"] = j.quality;
}

#endif

void registerAll() {
    const char* names[4] = {"Full", "Half", "Quarter", "Eighth"};
    for (int s = 0; s < 4; ++s) {
        const DecodeScale scale = DecodeScale(s);
        benchmark::RegisterBenchmark((std::string("SingleStream/Pixels/") + names[s]).c_str(),
                                     [scale](benchmark::State& st) { decodeFrame(st, scale, true); })
            ->Unit(benchmark::kMillisecond);
#ifdef VANTORIX_HAVE_TURBOJPEG
        benchmark::RegisterBenchmark((std::string("LibjpegTurbo/") + names[s]).c_str(),
                                     [scale](benchmark::State& st) { libjpegTurbo(st, scale); })
            ->Unit(benchmark::kMillisecond);
#endif
    }
    for (int s = 0; s < 4; ++s) {
        const DecodeScale scale = DecodeScale(s);
        benchmark::RegisterBenchmark((std::string("SingleStream/Coefficients/") + names[s]).c_str(),
                                     [scale](benchmark::State& st) { decodeFrame(st, scale, false); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
