// Demo host: drives the module exactly as a host decoder library would. It
// loads the shared module by path, binds GetVantorix by name, checks the
// module's identity and format table, then for every coding profile takes a
// synthetic 4096 x 2160 picture the whole road: encoded by the test encoder,
// decoded job by job on all cores, reconstructed by the band functions,
// finished by the output pipelines band by band on all cores (every family,
// every pipeline format, once through the 3D table), turned by an oriented
// copy and resized by the resizer's jobs. Each stage prints its speed and
// the PSNR of its result against the same road computed by the host from the
// source; the finished RgbaU8 pictures are written as PNG files. It exits
// non-zero on any mismatch, refused call or implausible figure.
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DecodeStage.h"
#include "Demo.h"
#include "OrientResizeStage.h"
#include "PipelinePlanes.h"
#include "PipelineStage.h"
#include "PngWriter.h"
#include "ReconstructionStage.h"
#include "ReferenceRoad.h"
#include "encoder/PictureEncoder.h"
#include "encoder/TestPicture.h"
#include "threads/WorkerPool.h"

namespace vantorix::demo {

namespace {

int failures = 0;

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

// Writes the pictures as PNG files in parallel and prints each path that was
// written; a file that could not be written is reported as a failure.
void writePictures(tools::WorkerPool& pool, const std::string& folder, const std::string& prefix,
                   const std::vector<const FinishedPicture*>& pictures) {
    std::vector<std::string> paths(pictures.size());
    std::vector<char> written(pictures.size(), 0);
    pool.run(pictures.size(), [&](size_t k) {
        paths[k] = folder + "/" + prefix + "-" + pictures[k]->label + ".png";
        written[k] = writePng(paths[k], *pictures[k]);
    });
    for (size_t k = 0; k < pictures.size(); ++k) {
        if (written[k]) {
            std::printf("wrote %s\n", paths[k].c_str());
        } else {
            std::fprintf(stderr, "could not write %s\n", paths[k].c_str());
            check(false, "the PNG file is written");
        }
    }
}

void runRoad(Vantorix* services, const std::string& outFolder) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::printf("\nthe road of a %d x %d picture per coding profile, on %u threads\n", kWidth, kHeight, threads);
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
    tools::WorkerPool pool(threads);
    const SourcePixels source = spreadSourcePicture(picture, pool);
    for (ProfileFrame& f : frames) {
        std::printf("\n");
        const tools::FrameJobs decoded = decodeProfile(services, pool, picture, f);
        // Every profile's largest scale carries one C1 and one C2 sample per
        // 2x2 cell of Y; the planes cover whole macroblocks, so they may
        // reach past the picture's 4096 x 2160 samples on the right and below.
        const bool cells = decoded.yWidth >= kWidth && decoded.yHeight >= kHeight &&
                           decoded.cWidth >= kWidth / 2 && decoded.cHeight >= kHeight / 2 &&
                           2 * decoded.cWidth == decoded.yWidth && 2 * decoded.cHeight == decoded.yHeight;
        check(cells, "the decoded frame has full-size Y and per-cell colour differences");
        if (!cells) continue;
        reconstructFrame(services, pool, f.name, picture, decoded);
        const PipelinePlanes planes = makePipelinePlanes(decoded.y.data(), decoded.yStride, decoded.c1.data(),
                                                         decoded.c2.data(), decoded.cStride, kWidth, kHeight);
        const std::vector<FinishedPicture> finished = runPipelines(services, pool, f.name, planes, source);
        if (finished.empty()) continue;
        const FinishedPicture rotated = rotatePicture(services, pool, f.name, finished.front());
        const FinishedPicture resized = resizePicture(services, pool, f.name, finished.front(), 1920, 1080);
        std::vector<const FinishedPicture*> pictures;
        for (const FinishedPicture& p : finished) pictures.push_back(&p);
        pictures.push_back(&rotated);
        pictures.push_back(&resized);
        writePictures(pool, outFolder, f.name, pictures);
    }
}

}  // namespace

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

int failureCount() { return failures; }

std::string codeText(ResourceFormat format) {
    const uint32_t v = static_cast<uint32_t>(format);
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace vantorix::demo

namespace {

const char kUsage[] =
    "usage: vantorix_demo [options] [module.so]\n"
    "\n"
    "Runs a synthetic 4096 x 2160 picture the whole road through the module (encode,\n"
    "decode, reconstruction, pipelines, oriented copy, resize), checks every stage\n"
    "against the host's own computation and writes the finished pictures as PNG.\n"
    "\n"
    "  module.so       the module to load (default: the one built beside the demo)\n"
    "  --out <folder>  where the PNG files go (default: demo-out); created if it\n"
    "                  does not exist, and must be a writable folder\n"
    "  --help          this text\n";

// The output folder exists (or is made) and takes files; otherwise why not.
std::string prepareOutputFolder(const std::string& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) return folder + " exists and is not a folder";
    } else if (errno != ENOENT) {
        return folder + ": " + std::strerror(errno);
    } else if (mkdir(folder.c_str(), 0777) != 0) {
        return "cannot create " + folder + ": " + std::strerror(errno);
    }
    const std::string probe = folder + "/.vantorix-demo-write-check";
    FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f) return "cannot write into " + folder + ": " + std::strerror(errno);
    const bool closed = std::fclose(f) == 0;
    std::remove(probe.c_str());
    if (!closed) return "cannot write into " + folder;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vantorix;
    using namespace vantorix::demo;
    // Progress lines appear as they happen also when the output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* path = VANTORIX_DEFAULT_MODULE;
    std::string outFolder = "demo-out";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--out") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vantorix_demo: --out needs a folder\n\n%s", kUsage);
                return 2;
            }
            outFolder = argv[++i];
        } else if (!arg.empty() && arg[0] != '-') {
            path = argv[i];
        } else {
            std::fprintf(stderr, "vantorix_demo: unknown option '%s'\n\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (const std::string problem = prepareOutputFolder(outFolder); !problem.empty()) {
        std::fprintf(stderr, "vantorix_demo: --out: %s\n", problem.c_str());
        return 2;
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
    runRoad(services, outFolder);

    dlclose(handle);
    if (failureCount()) {
        std::fprintf(stderr, "\n%d check(s) failed\n", failureCount());
        return 1;
    }
    std::printf("\nall checks passed\n");
    return 0;
}
