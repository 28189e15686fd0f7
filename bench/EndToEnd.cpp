// The host's whole road for one compressed 4096 x 2160 frame to a finished
// RgbaU8 picture: every decode job, then the Guided output pipeline (chroma
// reconstruction from the per-cell planes and the finishing chain with the
// corner transform on the integer route) band by band. Measured on one
// thread and on 8 threads (the decode jobs and the bands in one work list,
// each band after the jobs whose rows it reads, as a streaming host runs
// them; the 8-thread picture is checked against the one-thread picture), in
// frame megapixels per second, at three compressed sizes: those of a 4:2:0
// JPEG of the same picture at libjpeg qualities 90, 98 and 100, which give
// 0.60, 1.41 and 2.14 bits per pixel (/0.6bpp, /1.4bpp, /2.1bpp); each
// frame's quality is the one whose size comes closest to the JPEG's.
//
// Peers, in the same binary and the same rounds (alternating):
// - libjpeg-turbo decoding the JPEG straight to RGBA, one decode on one
//   thread and 8 independent decodes on 8 threads;
// - the naive composition (peers/NaiveComposition.h): libjpeg-turbo to its
//   Y, Cb, Cr planes, then a plain loop per pixel (the chroma of its cell, a
//   3x3 matrix, a clamp, a 4096-entry table) to RGBA, on one thread.
// Counters:
//   vs_naive       one thread: this road's speed over the naive composition's
//   vs_jpeg        one thread: this road's speed over libjpeg-turbo's to RGBA
//   speedup        8 threads over 1 thread, this road
//   jpeg_speedup   8 independent decodes over one, libjpeg-turbo
//   independent_speedup  8 roads on 8 frames at once over one road, this
//                  module: what the machine gives 8 threads of this work
//   decode_Mpx/s, pipeline_Mpx/s   the two stages of the road on one thread
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "decoder/DecodeServices.h"
#include "encoder/FrameJobs.h"
#include "encoder/PictureEncoder.h"
#include "encoder/TestPicture.h"
#include "pipelines/PipelineSelection.h"
#include "threads/WorkerPool.h"

#ifdef VANTORIX_HAVE_TURBOJPEG
#include <turbojpeg.h>

#include "PictureJpeg.h"
#include "peers/NaiveComposition.h"
#endif

namespace {

using namespace vantorix;

constexpr int kWidth = 4096, kHeight = 2160;
constexpr double kFramePixels = double(kWidth) * kHeight;
// The compressed sizes, each by the JPEG quality that gives it.
constexpr struct {
    const char* name;
    int jpegQuality;
} kSizes[] = {{"0.6bpp", 90}, {"1.4bpp", 98}, {"2.1bpp", 100}};
constexpr int kThreads = 8;
constexpr int kBandRows = 32;
constexpr int kBorder = 16;  // plane border the pipelines read around each chunk

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const tools::TestPicture& picture() {
    static const tools::TestPicture p = tools::makeTestPicture(kWidth, kHeight, kWidth / 2, kHeight / 2, 7);
    return p;
}


#ifdef VANTORIX_HAVE_TURBOJPEG
const std::vector<uint8_t>& jpeg(int quality) {
    static std::map<int, std::vector<uint8_t>> cache;
    std::vector<uint8_t>& bytes = cache[quality];
    if (bytes.empty()) bytes = bench::compressAsJpeg(picture(), quality);
    return bytes;
}

// One libjpeg-turbo decoder with its RGBA picture, and the naive
// composition's planes.
struct JpegToRgba {
    const std::vector<uint8_t>& bytes;
    tjhandle handle = tjInitDecompress();
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(4) * kWidth * kHeight);
    std::vector<uint8_t> y = std::vector<uint8_t>(size_t(kWidth) * kHeight);
    std::vector<uint8_t> cb = std::vector<uint8_t>(y.size() / 4), cr = std::vector<uint8_t>(y.size() / 4);
    explicit JpegToRgba(int quality) : bytes(jpeg(quality)) {}
    ~JpegToRgba() { tjDestroy(handle); }
    bool decode() {
        const bool ok = tjDecompress2(handle, bytes.data(), bytes.size(), rgba.data(), kWidth, 4 * kWidth, kHeight,
                                      TJPF_RGBA, 0) == 0;
        benchmark::DoNotOptimize(rgba.data());
        return ok;
    }
    // The naive composition: planes, then the plain loop.
    bool naive(const bench::NaiveFinish& finish) {
        unsigned char* planes[3] = {y.data(), cb.data(), cr.data()};
        int strides[3] = {kWidth, kWidth / 2, kWidth / 2};
        const bool ok =
            tjDecompressToYUVPlanes(handle, bytes.data(), bytes.size(), planes, kWidth, strides, kHeight, 0) == 0;
        bench::naiveToRgba(y.data(), cb.data(), cr.data(), kWidth, kHeight, finish, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
        return ok;
    }
};

// The naive loop's settings, the road's state as a matrix: RGB from Y and
// the colour differences, white balance, and the corner transform's
// saturation; the same 8-bit display curve.
bench::NaiveFinish makeNaiveFinish() {
    bench::NaiveFinish f;
    const float k0 = 2.0f / 3.0f, k1 = -1.0f / 3.0f, a = 0.08f;
    const float toRgb[3][3] = {{1, k1, k0}, {1, k1, k1}, {1, k0, k1}};
    const float gains[3] = {1.08f, 1.0f, 1.12f};
    const float saturate[3][3] = {{1 + 2 * a, -a, -a}, {-a, 1 + 2 * a, -a}, {-a, -a, 1 + 2 * a}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float v = 0;
            for (int k = 0; k < 3; ++k) v += saturate[i][k] * gains[k] * toRgb[k][j];
            f.matrix[i][j] = v;
        }
    for (int i = 0; i < 4096; ++i) f.table[i] = uint8_t(255.0 * std::pow(i / 4095.0, 1.0 / 2.2) + 0.5);
    return f;
}
#endif

// The frame at the quality whose size comes closest to the JPEG's.
struct Frame {
    CodingProfile profile;
    std::unique_ptr<FrameHeader> header;
    tools::EncodedFrame encoded;
    tools::PackedFrame packed;
    DecodeConstants constants;
};

tools::EncodedFrame encodeAt(CodingProfile profile, int quality, std::unique_ptr<FrameHeader>& header,
                             DecodeConstants& constants) {
    header = tools::makeProfileHeader(profile, uint8_t(quality), 0);
    DecodeOptions options;
    std::memset(&options, 0, sizeof options);
    options.noiseFillEnabled = true;
    decoder::prepareDecodeConstants(&constants, tools::referenceScale(profile), header.get(), &options);
    tools::JobOptions encoding;
    encoding.rowsPerJob = 4;
    return tools::encodePicture(profile, picture(), constants, encoding);
}

std::unique_ptr<Frame> makeFrame(CodingProfile profile, [[maybe_unused]] int jpegQuality) {
    auto f = std::make_unique<Frame>();
    f->profile = profile;
    int quality = 16;
#ifdef VANTORIX_HAVE_TURBOJPEG
    const double target = double(jpeg(jpegQuality).size());
    int low = 0, high = 255;  // the size falls as the quality value rises
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        (encodeAt(profile, mid, f->header, f->constants).streamBytes() > target ? low : high) = mid;
    }
    const double lowSize = double(encodeAt(profile, low, f->header, f->constants).streamBytes());
    const double highSize = double(encodeAt(profile, high, f->header, f->constants).streamBytes());
    quality = std::abs(lowSize - target) < std::abs(highSize - target) ? low : high;
#endif
    f->encoded = encodeAt(profile, quality, f->header, f->constants);
    f->packed = tools::packFrame(f->encoded, profile == CodingProfile::SingleStream ? 11 : 8);
    return f;
}

// The decoded planes as a host keeps them for the pipelines: a border on
// every side of Y and of the cell planes, the decode jobs writing into the
// inside.
struct HostRoad {
    const Frame& frame;
    tools::FrameJobs jobs;
    std::vector<DecodeJob> fresh;
    int pitch;
    std::vector<uint16_t> y;
    std::vector<int16_t> c1, c2;
    std::unique_ptr<ProcessingState> state = std::make_unique<ProcessingState>();
    std::vector<uint8_t> rgba = std::vector<uint8_t>(size_t(4) * kWidth * kHeight);
    DecodeKernel kernel;
    OutputPipeline pipeline;
    SourceRect rect{kBorder, kBorder, kWidth, kHeight};

    explicit HostRoad(const Frame& f)
        : frame(f), jobs(tools::makeFrameJobs(f.encoded, f.packed, *f.header, tools::referenceScale(f.profile), true)) {
        pitch = jobs.yStride + 2 * kBorder;
        const int rows = jobs.yHeight + 2 * kBorder;
        y.assign(size_t(pitch) * rows, 2048);
        c1.assign(size_t(pitch / 2) * (rows / 2), 0);
        c2 = c1;
        for (DecodeJob& job : jobs.jobs) {
            const size_t yRow = size_t(job.yPlane - jobs.y.data()) / size_t(jobs.yStride);
            const size_t cRow = size_t(job.c1Plane - jobs.c1.data()) / size_t(jobs.cStride);
            job.yPlane = &y[(yRow + kBorder) * pitch + kBorder];
            job.c1Plane = &c1[(cRow + kBorder / 2) * (pitch / 2) + kBorder / 2];
            job.c2Plane = &c2[(cRow + kBorder / 2) * (pitch / 2) + kBorder / 2];
            job.yStride = uint16_t(pitch);
            job.cStride = uint16_t(pitch / 2);
        }
        fresh = jobs.jobs;
        kernel = decoder::selectDecodeKernel(kDecodePixelOutput, tools::referenceScale(f.profile), f.header.get());
        pipeline = pipelines::selectOutputPipeline(0, 0, ResourceFormat::RgbaU8);
        fillState();
    }

    // A plausible integer-route state: RGB weights, a knee, white balance, a
    // saturating corner transform and an 8-bit display curve.
    void fillState() {
        ProcessingState& s = *state;
        std::memset(&s, 0, sizeof s);
        s.rgbOwnWeight = 2.0f / 3.0f;
        s.rgbCrossWeight = -1.0f / 3.0f;
        s.rgbCeiling = 4095.0f;
        s.knee = {1.0f, 0.0f, -0.00025f, 2.5f, -2250.0f, 3000.0f, 0.0f};
        s.kneeCeiling = 4095.0f;
        s.channelGains[0] = 1.08f;
        s.channelGains[1] = 1.0f;
        s.channelGains[2] = 1.12f;
        s.gainCeiling = 4095.0f;
        const float a = 0.08f;
        const CornerEntry corners[6] = {{1 + 2 * a, -a, -a, 0}, {-a, 1 + 2 * a, -a, 0}, {-a, -a, 1 + 2 * a, 0},
                                        {-2 * a, 1 + a, 1 + a, 0}, {1 + a, -2 * a, 1 + a, 0}, {1 + a, 1 + a, -2 * a, 0}};
        std::copy(std::begin(corners), std::end(corners), s.primaryCorners.corners);
        s.cellPhase = CellPhase::Rggb;
        s.lumaFloor = 1.0f;
        s.chromaStepX = s.chromaStepY = 2;
        s.chromaLayout = ChromaLayout::PerCell;
        for (int i = 0; i < OutputLut::kEntries; ++i)
            s.outputLut.codes[i] = uint32_t(255.0 * std::pow(std::min(i / 4095.0, 1.0), 1.0 / 2.2) + 0.5);
    }

    bool decodeJob(size_t k) {
        jobs.jobs[k].noiseState = fresh[k].noiseState;
        return kernel(&jobs.jobs[k], &frame.constants, frame.packed.bytes.data());
    }
    void convertBand(size_t b) {
        const int first = int(b) * kBandRows;
        pipeline(rgba.data(), state.get(), y.data(), c1.data(), c2.data(), &rect, uint16_t(pitch), uint16_t(first),
                 uint16_t(std::min(kBandRows, kHeight - first)), nullptr, 0);
    }
    size_t bandCount() const { return (kHeight + kBandRows - 1) / kBandRows; }

    // The two stages on one thread, timed apart: seconds of decoding and of
    // the pipeline.
    std::pair<double, double> stageSeconds() {
        const double t0 = now();
        for (size_t k = 0; k < jobs.jobs.size(); ++k) decodeJob(k);
        const double t1 = now();
        for (size_t b = 0; b < bandCount(); ++b) convertBand(b);
        const double t2 = now();
        benchmark::DoNotOptimize(rgba.data());
        return {t1 - t0, t2 - t1};
    }

    // The work list of the road on the workers, as a host streams it: every
    // decode job, and each band placed kThreads jobs after the last job
    // whose rows it reads (its own rows and kBorder below), so that the
    // decode runs ahead. Workers take the items in order; a band waits only
    // for jobs before it in the list, which other workers (or it) have
    // already taken, so the decode and the pipelines overlap without a
    // barrier between them.
    struct Item {
        bool band;
        size_t index, needs;  // needs: jobs 0 .. needs - 1 decoded first
    };
    std::vector<Item> items;
    std::unique_ptr<std::atomic<bool>[]> decoded;

    void planItems() {
        std::vector<int> firstRow;  // each job's first luma row
        for (const DecodeJob& job : jobs.jobs)
            firstRow.push_back(int((job.yPlane - y.data()) / pitch) - kBorder);
        size_t band = 0;
        for (size_t k = 0; k < jobs.jobs.size(); ++k) {
            items.push_back({false, k, 0});
            if (k < size_t(kThreads)) continue;
            const size_t ready = k - kThreads;  // jobs 0 .. ready decoded
            const int decodedRows = ready + 1 < jobs.jobs.size() ? firstRow[ready + 1] : kHeight;
            for (; band < bandCount(); ++band) {
                const int reads = std::min(int(band) * kBandRows + kBandRows + kBorder, kHeight);
                if (reads > decodedRows) break;
                items.push_back({true, band, ready + 1});
            }
        }
        for (; band < bandCount(); ++band) items.push_back({true, band, jobs.jobs.size()});
        decoded.reset(new std::atomic<bool>[jobs.jobs.size()]);
    }

    // The whole road on one thread, or on the workers.
    bool runOnce(tools::WorkerPool* workers) {
        std::atomic<bool> ok{true};
        if (!workers) {
            for (size_t k = 0; k < jobs.jobs.size(); ++k) ok = ok && decodeJob(k);
            for (size_t b = 0; b < bandCount(); ++b) convertBand(b);
        } else {
            if (items.empty()) planItems();
            for (size_t k = 0; k < jobs.jobs.size(); ++k) decoded[k].store(false, std::memory_order_relaxed);
            workers->run(items.size(), [&](size_t i) {
                const Item& item = items[i];
                if (!item.band) {
                    if (!decodeJob(item.index)) ok = false;
                    decoded[item.index].store(true, std::memory_order_release);
                    return;
                }
                for (size_t k = 0; k < item.needs; ++k)
                    while (!decoded[k].load(std::memory_order_acquire)) std::this_thread::yield();
                convertBand(item.index);
            });
        }
        benchmark::DoNotOptimize(rgba.data());
        return ok;
    }
};

void BM_EndToEnd(benchmark::State& state, CodingProfile profile, int jpegQuality) {
    const std::unique_ptr<Frame> frame = makeFrame(profile, jpegQuality);
    HostRoad road(*frame);
    if (!road.pipeline) {
        state.SkipWithError("no output pipeline");
        return;
    }
    tools::WorkerPool workers(kThreads);
    const double start = now();
    for (auto _ : state)
        if (!road.runOnce(nullptr)) state.SkipWithError("a decode job failed");
    state.counters["Mpx/s"] = kFramePixels * double(state.iterations()) / (now() - start) / 1e6;
    state.counters["compressed_bytes"] = double(frame->encoded.streamBytes());
    state.SetItemsProcessed(int64_t(state.iterations() * kFramePixels));

    // Ratios from rounds run in alternation, medians of each: one thread
    // against libjpeg-turbo, 8 threads against one.
    std::vector<double> one, eight, decodeStage, pipelineStage;
#ifdef VANTORIX_HAVE_TURBOJPEG
    std::vector<double> jpegOne, jpegEight, naiveOne;
    std::vector<std::unique_ptr<JpegToRgba>> decoders;
    for (int t = 0; t < kThreads; ++t) decoders.push_back(std::make_unique<JpegToRgba>(jpegQuality));
    const bench::NaiveFinish naive = makeNaiveFinish();
    state.counters["jpeg_bytes"] = double(jpeg(jpegQuality).size());
#endif
    road.runOnce(nullptr);
    const std::vector<uint8_t> oneThread = road.rgba;
    std::fill(road.rgba.begin(), road.rgba.end(), uint8_t(0));
    road.runOnce(&workers);
    if (road.rgba != oneThread) {
        state.SkipWithError("the 8-thread picture differs from the one-thread picture");
        return;
    }
    std::vector<std::unique_ptr<HostRoad>> roads;
    for (int t = 0; t < kThreads; ++t) roads.push_back(std::make_unique<HostRoad>(*frame));
    std::vector<double> independent;
    for (int round = 0; round < 7; ++round) {
        {
            const double t = now();
            workers.run(kThreads, [&](size_t k) { roads[k]->runOnce(nullptr); });
            independent.push_back((now() - t) / kThreads);
        }
        const auto [decodeSeconds, pipelineSeconds] = road.stageSeconds();
        decodeStage.push_back(decodeSeconds);
        pipelineStage.push_back(pipelineSeconds);
        double t = now();
        road.runOnce(nullptr);
        one.push_back(now() - t);
        t = now();
        road.runOnce(&workers);
        eight.push_back(now() - t);
#ifdef VANTORIX_HAVE_TURBOJPEG
        t = now();
        decoders[0]->decode();
        jpegOne.push_back(now() - t);
        t = now();
        workers.run(kThreads, [&](size_t k) { decoders[k]->decode(); });
        jpegEight.push_back((now() - t) / kThreads);  // per picture
        t = now();
        decoders[0]->naive(naive);
        naiveOne.push_back(now() - t);
#endif
    }
    state.counters["decode_Mpx/s"] = kFramePixels / median(decodeStage) / 1e6;
    state.counters["pipeline_Mpx/s"] = kFramePixels / median(pipelineStage) / 1e6;
    state.counters["Mpx/s_8threads"] = kFramePixels / median(eight) / 1e6;
    state.counters["speedup"] = median(one) / median(eight);
    state.counters["independent_speedup"] = median(one) / median(independent);
#ifdef VANTORIX_HAVE_TURBOJPEG
    state.counters["jpeg_Mpx/s"] = kFramePixels / median(jpegOne) / 1e6;
    state.counters["jpeg_Mpx/s_8threads"] = kFramePixels / median(jpegEight) / 1e6;
    state.counters["vs_jpeg"] = median(jpegOne) / median(one);
    state.counters["jpeg_speedup"] = median(jpegOne) / median(jpegEight);
    state.counters["naive_Mpx/s"] = kFramePixels / median(naiveOne) / 1e6;
    state.counters["vs_naive"] = median(naiveOne) / median(one);
#endif
}

const int registered = [] {
    const struct {
        CodingProfile profile;
        const char* name;
    } profiles[] = {{CodingProfile::SingleStream, "SingleStream"},
                    {CodingProfile::MultiStream8x8, "MultiStream8x8"},
                    {CodingProfile::MultiStream12x12, "MultiStream12x12"},
                    {CodingProfile::MultiStream12x6, "MultiStream12x6"}};
    for (const auto& size : kSizes)
        for (const auto& p : profiles)
            benchmark::RegisterBenchmark(
                (std::string("EndToEnd/") + p.name + "/GuidedRgbaU8/" + size.name).c_str(), BM_EndToEnd, p.profile,
                size.jpegQuality)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
