// Demo host: drives the module exactly as a host decoder library would. It
// loads the shared module by path, binds GetVantorix by name, checks the
// module's identity and interface tables, then decodes a synthetic 4096 x
// 2160 frame of every coding profile (encoded at start-up by the test
// encoder) job by job on all cores, rebuilds full-resolution colour-difference
// planes from the decoded ones with each reconstruction band function, band
// by band on all cores, and exits non-zero on any mismatch, a failing job or
// an implausibly low PSNR.
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "encoder/FrameJobs.h"
#include "encoder/PictureEncoder.h"
#include "encoder/TestPicture.h"
#include "vantorix/Vantorix.h"

namespace {

using namespace vantorix;

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

std::string codeText(ResourceFormat format) {
    const uint32_t v = static_cast<uint32_t>(format);
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

const ResourceFormat kAllFormats[] = {
    ResourceFormat::RgbaU8,  ResourceFormat::BgraU8,  ResourceFormat::RgbU16,       ResourceFormat::RgbaU16,
    ResourceFormat::BgraU16, ResourceFormat::RgbU16Planar, ResourceFormat::RgbF32, ResourceFormat::RgbaF32,
    ResourceFormat::BgraF32, ResourceFormat::RgbF32Planar, ResourceFormat::RgbF16, ResourceFormat::RgbaF16,
    ResourceFormat::BgraF16, ResourceFormat::RgbF16Planar,
};

void printIdentity(Vantorix* services) {
    const uint32_t code = static_cast<uint32_t>(services->isaCode());
    std::printf("module isa: '%c%c%c%c' (0x%08x), name \"%s\"\n", char(code >> 24), char(code >> 16),
                char(code >> 8), char(code), code, services->isaName());
    check(code == 0x6176785fu, "isaCode is 'avx_'");
    check(std::strcmp(services->isaName(), "AVX") == 0, "isaName is \"AVX\"");
}

void printFormats() {
    std::printf("\nformat  descriptor  planar  bytes/component  bytes/pixel\n");
    for (ResourceFormat format : kAllFormats) {
        const FormatDescriptor d = describeFormat(format);
        std::printf("'%s'  0x%04x      %-6s  %-15u  %u\n", codeText(format).c_str(), d.bits,
                    d.planar() ? "yes" : "no", d.bytesPerComponent(), d.bytesPerPixel());
        check(d.bits != 0, "every format is described");
    }
}

// A small pool of worker threads that run the calls of one batch, each
// worker taking the next index until the batch is done.
class ThreadPool {
public:
    explicit ThreadPool(unsigned threads) {
        for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
    }
    ~ThreadPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }
    size_t size() const { return workers_.size(); }

    // Calls task(i) for every i < count on the workers; returns when all are done.
    void run(size_t count, const std::function<void(size_t)>& task) {
        std::unique_lock<std::mutex> lock(mutex_);
        task_ = &task;
        count_ = count;
        next_ = 0;
        finished_ = 0;
        ++batch_;
        wake_.notify_all();
        done_.wait(lock, [&] { return finished_ == count_; });
        task_ = nullptr;
    }

private:
    void work() {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
            if (stopping_) return;
            seen = batch_;
            while (task_ && next_ < count_) {
                const size_t i = next_++;
                const std::function<void(size_t)>* task = task_;
                lock.unlock();
                (*task)(i);
                lock.lock();
                if (++finished_ == count_) done_.notify_all();
            }
        }
    }

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(size_t)>* task_ = nullptr;
    size_t count_ = 0, next_ = 0, finished_ = 0;
    uint64_t batch_ = 0;
    bool stopping_ = false;
};

constexpr int kWidth = 4096, kHeight = 2160;
constexpr uint8_t kQuality = 16;
constexpr double kLeastPsnr = 40.0;  // dB on the 12-bit range, every plane
// Reconstructed full-resolution planes are compared with the source's cells
// spread over their four pixels, which a good reconstruction departs from at
// every chroma edge: a plausibility bound, not a quality figure.
constexpr double kLeastReconstructionPsnr = 30.0;

// Readable bytes a host keeps after each SingleStream stream.
constexpr uint32_t kSingleStreamSlack = 11;

struct ProfileFrame {
    CodingProfile profile;
    const char* name;
    std::unique_ptr<FrameHeader> header;
    tools::EncodedFrame frame;
    tools::PackedFrame packed;
};

// Encodes the picture for one profile with the factors the module prepares
// for the frame, at the largest scale the profile decodes into planes.
void encodeProfile(Vantorix* services, const tools::TestPicture& picture, ProfileFrame& out) {
    out.header = tools::makeProfileHeader(out.profile, kQuality, 0);
    DecodeOptions options;
    std::memset(&options, 0, sizeof options);
    DecodeConstants constants;
    services->prepareDecodeConstants(&constants, tools::referenceScale(out.profile), out.header.get(), &options);
    tools::JobOptions encoding;
    encoding.rowsPerJob = 4;
    out.frame = tools::encodePicture(out.profile, picture, constants, encoding);
    out.packed = tools::packFrame(out.frame, out.profile == CodingProfile::SingleStream ? kSingleStreamSlack : 8);
}

template <typename T>
double planePsnr(const std::vector<T>& source, int width, int height, const std::vector<T>& decoded, int stride) {
    std::vector<T> cropped;
    cropped.reserve(size_t(width) * height);
    for (int r = 0; r < height; ++r)
        cropped.insert(cropped.end(), decoded.begin() + size_t(r) * stride, decoded.begin() + size_t(r) * stride + width);
    return tools::psnr12(source.data(), cropped.data(), cropped.size());
}

// Decodes one profile's frame as a host does: constants once, the kernel
// once, then every job on the pool; the best of a few passes is timed.
tools::FrameJobs decodeProfile(Vantorix* services, ThreadPool& pool, const tools::TestPicture& picture,
                               ProfileFrame& p) {
    const DecodeScale scale = tools::referenceScale(p.profile);
    DecodeOptions options;
    std::memset(&options, 0, sizeof options);
    DecodeConstants constants;
    services->prepareDecodeConstants(&constants, scale, p.header.get(), &options);
    const DecodeKernel kernel = services->selectDecodeKernel(kDecodePixelOutput, scale, p.header.get());
    check(kernel != nullptr, "selectDecodeKernel never returns null");
    tools::FrameJobs jobs = tools::makeFrameJobs(p.frame, p.packed, *p.header, scale, true);
    const std::vector<DecodeJob> fresh = jobs.jobs;
    std::atomic<int> failed{0};
    double best = 1e30;
    for (int pass = 0; pass < 5; ++pass) {
        jobs.jobs = fresh;
        const auto start = std::chrono::steady_clock::now();
        pool.run(jobs.jobs.size(), [&](size_t k) {
            if (!kernel || !kernel(&jobs.jobs[k], &constants, p.packed.bytes.data())) ++failed;
        });
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    check(failed == 0, "every decode job succeeds");
    const double y = planePsnr(picture.y, picture.width, picture.height, jobs.y, jobs.yStride);
    const double c1 = planePsnr(picture.c1, picture.chromaWidth, picture.chromaHeight, jobs.c1, jobs.cStride);
    const double c2 = planePsnr(picture.c2, picture.chromaWidth, picture.chromaHeight, jobs.c2, jobs.cStride);
    std::printf("%-17s %-5s %5zu jobs  %8.1f KB  %7.1f Mpx/s  PSNR Y %.2f  C1 %.2f  C2 %.2f dB\n", p.name,
                scale == DecodeScale::Full ? "Full" : "Half", jobs.jobs.size(), p.frame.streamBytes() / 1024.0,
                double(kWidth) * kHeight / best / 1e6, y, c1, c2);
    check(y > kLeastPsnr && c1 > kLeastPsnr && c2 > kLeastPsnr, "the decoded frame is the picture (PSNR)");
    return jobs;
}

// Planes as a host keeps them for the reconstruction band functions: rows of
// `pitch` samples with border rows above and below (copies of the edge rows),
// which the band functions read around the band.
template <typename T>
struct BorderedPlane {
    static constexpr int kBorderRows = 4;
    BorderedPlane(const std::vector<T>& source, int sourceStride, int pitch_, int rows_)
        : pitch(pitch_), rows(rows_), samples(size_t(pitch_) * (rows_ + 2 * kBorderRows) + 64) {
        for (int r = -kBorderRows; r < rows + kBorderRows; ++r) {
            const int from = std::min(std::max(r, 0), rows - 1);
            std::memcpy(&samples[size_t(r + kBorderRows) * pitch], &source[size_t(from) * sourceStride],
                        sizeof(T) * pitch);
        }
    }
    const T* origin() const { return &samples[size_t(kBorderRows) * pitch]; }
    int pitch, rows;
    std::vector<T> samples;
};

// The settings that the reconstruction band functions read: 2x2 cells, no
// knee curve, black level 0, floor 1, bilinear cell weights around each cell
// junction and equal site weights for the weighted method.
std::unique_ptr<ProcessingState> makeReconstructionState() {
    auto state = std::make_unique<ProcessingState>();
    std::memset(state.get(), 0, sizeof(ProcessingState));
    state->cellPhase = CellPhase::Rggb;
    state->lumaFloor = 1.0f;
    state->blackLevel = 0.0f;
    state->chromaStepX = 2;
    state->chromaStepY = 2;
    state->chromaLayout = ChromaLayout::PerCell;
    state->lumaGeometry = {kWidth, kHeight, 0, 0};
    state->chromaGeometry = {kWidth / 2, kHeight / 2, 0, 0};
    // pixelWeights[pixel][cell]: pixels upper-left, upper-right, lower-left,
    // lower-right of a junction; cells lower-left, lower-right, upper-right,
    // upper-left. Each pixel weighs the cell it lies in by 9/16.
    const float w[4][4] = {{3, 1, 3, 9}, {1, 3, 9, 3}, {9, 3, 1, 3}, {3, 9, 3, 1}};
    for (ChromaWeights* weights : {&state->c1Weights, &state->c2Weights}) {
        for (int q = 0; q < 4; ++q)
            for (int c = 0; c < 4; ++c) weights->pixelWeights[q][c] = w[q][c] / 16.0f;
        for (float& site : weights->siteWeights) site = 0.25f;
    }
    return state;
}

// PSNR of a full-resolution colour-difference plane against the source's
// per-cell plane, each cell's value standing for its four pixels.
double cellPsnr(const std::vector<int16_t>& cells, int cellStride, const std::vector<int16_t>& full) {
    std::vector<int16_t> expanded(size_t(kWidth) * kHeight);
    for (int r = 0; r < kHeight; ++r)
        for (int c = 0; c < kWidth; ++c) expanded[size_t(r) * kWidth + c] = cells[size_t(r / 2) * cellStride + c / 2];
    return tools::psnr12(expanded.data(), full.data(), expanded.size());
}

// Rebuilds full-resolution C1 and C2 from a decoded frame with each method's
// band function, in bands of rows spread over the pool, as a host does.
void reconstructFrame(Vantorix* services, ThreadPool& pool, const tools::TestPicture& picture,
                      const tools::FrameJobs& decoded) {
    const BorderedPlane<uint16_t> y(decoded.y, decoded.yStride, kWidth, kHeight);
    const BorderedPlane<int16_t> c1(decoded.c1, decoded.cStride, kWidth / 2, kHeight / 2);
    const BorderedPlane<int16_t> c2(decoded.c2, decoded.cStride, kWidth / 2, kHeight / 2);
    const std::unique_ptr<ProcessingState> state = makeReconstructionState();
    constexpr int kBandRows = 64;
    const size_t bands = (kHeight + kBandRows - 1) / kBandRows;
    struct Method {
        uint8_t code;
        const char* name;
    };
    for (const Method method : {Method{Guided, "Guided"}, Method{LumaRatio, "LumaRatio"},
                                Method{WeightedLumaRatio, "WeightedLumaRatio"}}) {
        const ReconstructionBand band = services->selectReconstructionBand(method.code);
        check(band != nullptr, "selectReconstructionBand offers every method");
        if (!band) continue;
        std::vector<uint16_t> yOut(size_t(kWidth) * kHeight);
        std::vector<int16_t> c1Out(yOut.size()), c2Out(yOut.size());
        double best = 1e30;
        for (int pass = 0; pass < 3; ++pass) {
            const auto start = std::chrono::steady_clock::now();
            pool.run(bands, [&](size_t b) {
                const int first = int(b) * kBandRows;
                const int rows = std::min(kBandRows, kHeight - first);
                band(yOut.data(), c1Out.data(), c2Out.data(), y.origin(), c1.origin(), c2.origin(), state.get(),
                     uint16_t(kWidth), uint16_t(first), uint16_t(rows));
            });
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        const double p1 = cellPsnr(picture.c1, picture.chromaWidth, c1Out);
        const double p2 = cellPsnr(picture.c2, picture.chromaWidth, c2Out);
        std::printf("  %-18s %7.1f Mpx/s  PSNR C1 %.2f  C2 %.2f dB against the cells\n", method.name,
                    double(kWidth) * kHeight / best / 1e6, p1, p2);
        check(p1 > kLeastReconstructionPsnr && p2 > kLeastReconstructionPsnr,
              "the reconstructed planes follow the picture (PSNR)");
    }
}

void decodeFrames(Vantorix* services) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::printf("\ndecoding a %d x %d frame per coding profile (quality %d) on %u threads\n", kWidth, kHeight,
                kQuality, threads);
    const tools::TestPicture picture = tools::makeTestPicture(kWidth, kHeight, kWidth / 2, kHeight / 2, 11);
    ProfileFrame frames[4] = {{CodingProfile::SingleStream, "SingleStream", {}, {}, {}},
                              {CodingProfile::MultiStream8x8, "MultiStream8x8", {}, {}, {}},
                              {CodingProfile::MultiStream12x12, "MultiStream12x12", {}, {}, {}},
                              {CodingProfile::MultiStream12x6, "MultiStream12x6", {}, {}, {}}};
    {
        std::vector<std::thread> encoders;
        for (ProfileFrame& f : frames) encoders.emplace_back([&, services] { encodeProfile(services, picture, f); });
        for (std::thread& e : encoders) e.join();
    }
    ThreadPool pool(threads);
    for (ProfileFrame& f : frames) {
        const tools::FrameJobs decoded = decodeProfile(services, pool, picture, f);
        // Full-scale frames carry one C1 and one C2 sample per 2x2 cell.
        if (tools::referenceScale(f.profile) == DecodeScale::Full) reconstructFrame(services, pool, picture, decoded);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // vantorix_demo [module.so] [--out <folder>]
    const char* path = VANTORIX_DEFAULT_MODULE;
    std::string outDir = "demo-out";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            outDir = argv[++i];
        } else if (argv[i][0] != '-') {
            path = argv[i];
        } else {
            std::fprintf(stderr, "usage: %s [module.so] [--out <folder>]\n", argv[0]);
            return 2;
        }
    }
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 2;
    }
    auto entry = reinterpret_cast<GetVantorixFunction>(dlsym(handle, "GetVantorix"));
    if (!entry) {
        std::fprintf(stderr, "%s has no GetVantorix: %s\n", path, dlerror());
        return 2;
    }
    Vantorix* services = entry();
    check(services != nullptr, "GetVantorix returns the services object");
    if (!services) return 1;
    check(entry() == services, "GetVantorix returns the same object");

    std::printf("loaded %s\n", path);
    printIdentity(services);
    printFormats();
    decodeFrames(services);

    dlclose(handle);
    if (failures) {
        std::fprintf(stderr, "\n%d check(s) failed\n", failures);
        return 1;
    }
    std::printf("\nall checks passed\n");
    return 0;
}
