// Whole-frame decoding on one thread: a synthetic 4096 x 2160 picture encoded
// by the test encoder for each coding profile, decoded job by job (8
// macroblock rows each) into planes at every scale the profile offers, with
// the noise fill on (and at the largest scale also off, and into
// coefficients) and fixed-weight edge smoothing. Throughput in frame
// megapixels per second (4096 x 2160 per decoded frame, whatever the output
// scale).
//
// Baseline, in the same run: libjpeg-turbo decoding a 4:2:0 JPEG of the same
// picture (Y, C1, C2 reduced to 8 bits), on one thread, into its Y, Cb, Cr
// planes (the comparable output) and into RGB, at three compressed sizes:
// JPEG qualities 90, 98 and 100, which give 0.60, 1.41 and 2.14 bits per
// pixel on this picture (/0.6bpp, /1.4bpp, /2.1bpp). Each profile's quality
// is the one whose compressed frame comes closest to the JPEG's size
// (size_vs_jpeg, within 2% for every profile and size); the decoders'
// counters vs_jpeg_planes and vs_jpeg_rgb are their speed over
// libjpeg-turbo's at the same size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "decoder/DecodeServices.h"
#include "encoder/FrameJobs.h"
#include "encoder/PictureEncoder.h"
#include "encoder/TestPicture.h"

#ifdef VANTORIX_HAVE_TURBOJPEG
#include <turbojpeg.h>

#include "PictureJpeg.h"
#endif

namespace {

using namespace vantorix;
using P = CodingProfile;

constexpr int kWidth = 4096, kHeight = 2160;
constexpr double kFramePixels = double(kWidth) * kHeight;
// The compressed sizes measured, from a lightly to a heavily loaded entropy
// decoder, each by the JPEG quality that gives it.
constexpr struct {
    const char* name;
    int jpegQuality;
} kSizes[] = {{"0.6bpp", 90}, {"1.4bpp", 98}, {"2.1bpp", 100}};

const tools::TestPicture& picture() {
    static const tools::TestPicture p = tools::makeTestPicture(kWidth, kHeight, kWidth / 2, kHeight / 2, 7);
    return p;
}

struct Timer {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// ---------------------------------------------------------------------------
// libjpeg-turbo.

#ifdef VANTORIX_HAVE_TURBOJPEG
struct Jpeg {
    std::vector<uint8_t> bytes;
};

const Jpeg& jpeg(int quality) {
    static std::map<int, Jpeg> cache;
    Jpeg& cached = cache[quality];
    if (cached.bytes.empty()) cached.bytes = bench::compressAsJpeg(picture(), quality);
    return cached;
}

// libjpeg-turbo decoding one JPEG into planes or RGB, buffers kept.
class JpegDecoder {
public:
    explicit JpegDecoder(int quality)
        : jpeg_(::jpeg(quality)),
          y_(size_t(kWidth) * kHeight),
          cb_(y_.size() / 4),
          cr_(y_.size() / 4),
          rgb_(3 * y_.size()),
          handle_(tjInitDecompress()) {}
    ~JpegDecoder() { tjDestroy(handle_); }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    const Jpeg& jpeg() const { return jpeg_; }
    const char* error() { return tjGetErrorStr2(handle_); }

    bool toPlanes() {
        unsigned char* planes[3] = {y_.data(), cb_.data(), cr_.data()};
        int strides[3] = {kWidth, kWidth / 2, kWidth / 2};
        const bool ok =
            tjDecompressToYUVPlanes(handle_, jpeg_.bytes.data(), jpeg_.bytes.size(), planes, kWidth, strides, kHeight,
                                    0) == 0;
        benchmark::DoNotOptimize(y_.data());
        return ok;
    }
    bool toRgb() {
        const bool ok = tjDecompress2(handle_, jpeg_.bytes.data(), jpeg_.bytes.size(), rgb_.data(), kWidth,
                                      3 * kWidth, kHeight, TJPF_RGB, 0) == 0;
        benchmark::DoNotOptimize(rgb_.data());
        return ok;
    }

private:
    const Jpeg& jpeg_;
    std::vector<uint8_t> y_, cb_, cr_, rgb_;
    tjhandle handle_;
};

void BM_LibjpegTurbo(benchmark::State& state, int quality, bool planes) {
    JpegDecoder decoder(quality);
    const Timer timer;
    for (auto _ : state)
        if (!(planes ? decoder.toPlanes() : decoder.toRgb())) state.SkipWithError(decoder.error());
    state.counters["Mpx/s"] = kFramePixels * double(state.iterations()) / timer.seconds() / 1e6;
    state.SetItemsProcessed(int64_t(state.iterations() * kFramePixels));
    state.SetBytesProcessed(int64_t(state.iterations() * decoder.jpeg().bytes.size()));
    state.counters["compressed_bytes"] = double(decoder.jpeg().bytes.size());
    state.counters["bpp"] = double(decoder.jpeg().bytes.size()) * 8 / kFramePixels;
}

const int baselines = [] {
    for (const auto& size : kSizes) {
        const int quality = size.jpegQuality;
        const std::string q = std::string("/") + size.name;
        benchmark::RegisterBenchmark(("Baseline/LibjpegTurbo420ToPlanes" + q).c_str(), BM_LibjpegTurbo, quality, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Baseline/LibjpegTurbo420ToRgb" + q).c_str(), BM_LibjpegTurbo, quality, false)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();
#endif

// ---------------------------------------------------------------------------
// The decode kernels of every profile.

struct EncodedProfile {
    std::unique_ptr<FrameHeader> header;
    tools::EncodedFrame frame;
    tools::PackedFrame packed;
    int quality = 0;
};

tools::EncodedFrame encodeAt(P profile, int quality, std::unique_ptr<FrameHeader>& header) {
    header = tools::makeProfileHeader(profile, uint8_t(quality), 0);
    DecodeOptions options;
    std::memset(&options, 0, sizeof options);
    DecodeConstants constants;
    decoder::prepareDecodeConstants(&constants, tools::referenceScale(profile), header.get(), &options);
    tools::JobOptions encoding;
    encoding.rowsPerJob = 8;
    return tools::encodePicture(profile, picture(), constants, encoding);
}

// The profile encoded at the quality whose size comes closest to the JPEG's
// of jpegQuality (or at quality 8 / 32 without libjpeg-turbo).
const EncodedProfile& encoded(P profile, int jpegQuality) {
    static std::map<std::pair<P, int>, EncodedProfile> cache;
    EncodedProfile& e = cache[{profile, jpegQuality}];
    if (e.header) return e;
#ifdef VANTORIX_HAVE_TURBOJPEG
    const double target = double(jpeg(jpegQuality).bytes.size());
    int low = 0, high = 255;  // the size falls as the quality value rises
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        std::unique_ptr<FrameHeader> h;
        (encodeAt(profile, mid, h).streamBytes() > target ? low : high) = mid;
    }
    std::unique_ptr<FrameHeader> hl, hh;
    const double lowSize = double(encodeAt(profile, low, hl).streamBytes());
    const double highSize = double(encodeAt(profile, high, hh).streamBytes());
    e.quality = std::abs(lowSize - target) < std::abs(highSize - target) ? low : high;
#else
    e.quality = jpegQuality > 95 ? 8 : 32;
#endif
    e.frame = encodeAt(profile, e.quality, e.header);
    // A SingleStream job may read 11 bytes past its stream, the others 8.
    e.packed = tools::packFrame(e.frame, profile == P::SingleStream ? 11 : 8);
    return e;
}

void BM_DecodeFrame(benchmark::State& state, P profile, DecodeScale scale, int jpegQuality, bool noise,
                    bool pixels) {
    const EncodedProfile& e = encoded(profile, jpegQuality);
    DecodeOptions options;
    std::memset(&options, 0, sizeof options);
    options.noiseFillEnabled = noise;
    DecodeConstants constants;
    decoder::prepareDecodeConstants(&constants, scale, e.header.get(), &options);
    const DecodeKernel kernel = decoder::selectDecodeKernel(pixels ? kDecodePixelOutput : 0, scale, e.header.get());
    tools::FrameJobs jobs = tools::makeFrameJobs(e.frame, e.packed, *e.header, scale, pixels);
    const std::vector<DecodeJob> fresh = jobs.jobs;
    auto decodeOnce = [&] {
        for (size_t k = 0; k < jobs.jobs.size(); ++k) {
            jobs.jobs[k].noiseState = fresh[k].noiseState;
            if (!kernel(&jobs.jobs[k], &constants, e.packed.bytes.data())) state.SkipWithError("a job failed");
        }
        benchmark::DoNotOptimize(jobs.y.data());
        benchmark::DoNotOptimize(jobs.coefficients.data());
    };
    const Timer timer;
    for (auto _ : state) decodeOnce();
    const double seconds = timer.seconds();
    state.SetItemsProcessed(int64_t(state.iterations() * kFramePixels));
    state.SetBytesProcessed(int64_t(state.iterations() * e.frame.streamBytes()));
    state.counters["Mpx/s"] = kFramePixels * double(state.iterations()) / seconds / 1e6;
    state.counters["compressed_bytes"] = double(e.frame.streamBytes());
    state.counters["bpp"] = double(e.frame.streamBytes()) * 8 / kFramePixels;
    state.counters["quality"] = e.quality;
#ifdef VANTORIX_HAVE_TURBOJPEG
    // The ratios: this decoder and libjpeg-turbo timed in alternation on the
    // same thread (median of seven rounds each), so that a change of load
    // or clock during the run affects both alike.
    JpegDecoder jpegDecoder(jpegQuality);
    std::vector<double> ours, planes, rgb;
    for (int round = 0; round < 7; ++round) {
        Timer t0;
        decodeOnce();
        ours.push_back(t0.seconds());
        Timer t1;
        jpegDecoder.toPlanes();
        planes.push_back(t1.seconds());
        Timer t2;
        jpegDecoder.toRgb();
        rgb.push_back(t2.seconds());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["vs_jpeg_planes"] = median(planes) / median(ours);
    state.counters["vs_jpeg_rgb"] = median(rgb) / median(ours);
    state.counters["jpeg_bytes"] = double(jpegDecoder.jpeg().bytes.size());
    state.counters["size_vs_jpeg"] = double(e.frame.streamBytes()) / double(jpegDecoder.jpeg().bytes.size());
#endif
}

const int registered = [] {
    const struct {
        P profile;
        const char* name;
    } profiles[] = {{P::SingleStream, "SingleStream"},
                    {P::MultiStream8x8, "MultiStream8x8"},
                    {P::MultiStream12x12, "MultiStream12x12"},
                    {P::MultiStream12x6, "MultiStream12x6"}};
    const char* scales[] = {"Full", "Half", "Quarter", "Eighth"};
    // Pixel output at every scale with the noise fill on; at the largest
    // scale also without it, and coefficient output.
    struct Series {
        const char* name;
        bool noise, pixels, largestOnly;
    };
    const Series series[] = {{"", true, true, false}, {"/noNoise", false, true, true},
                             {"/coefficients", true, false, true}};
    for (const auto& size : kSizes)
        for (const auto& p : profiles)
            for (int s = int(tools::referenceScale(p.profile)); s < 4; ++s)
                for (const Series& x : series) {
                    if (x.largestOnly && s != int(tools::referenceScale(p.profile))) continue;
                    const std::string name = std::string("DecodeFrame/") + p.name + "/" + scales[s] + "/" +
                                             size.name + x.name;
                    benchmark::RegisterBenchmark(name.c_str(), BM_DecodeFrame, p.profile, DecodeScale(s),
                                                 size.jpegQuality, x.noise, x.pixels)
                        ->Unit(benchmark::kMillisecond);
                }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
