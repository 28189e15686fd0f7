// An example host of the AVX kernel module, written from the installed
// headers: it loads libvantorix_avx.so at run time, decodes a 1920 x 1080
// frame that the test encoder makes, finishes it into RGBA with a neutral
// processing state, turns it a quarter clockwise, halves it, and writes
// example.png into the working directory.
//
// Run it with the module on the loader's path: LD_LIBRARY_PATH=<prefix>/lib.
#include <dlfcn.h>
#include <png.h>
#include <vantorix/Vantorix.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "encoder/PictureEncoder.h"  // the test encoder of the module's source tree

using namespace vantorix;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kBorder = 2;  // samples of Y around the picture (even: C gets half)
const int kThreads = int(std::max(2u, std::min(8u, std::thread::hardware_concurrency())));

// fn(0) … fn(count − 1), spread over kThreads threads.
template <class Fn>
void parallelFor(int count, Fn fn) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < count; i = next++) fn(i);
        });
    for (std::thread& t : threads) t.join();
}

// Repeats the edge samples of a columns x rows picture at `first` into the
// `border` samples around it (rows `pitch` apart).
template <class T>
void fillBorders(T* first, int columns, int rows, int pitch, int border) {
    for (int r = 0; r < rows; ++r) {
        T* row = first + ptrdiff_t(r) * pitch;
        std::fill(row - border, row, row[0]);
        std::fill(row + columns, row + columns + border, row[columns - 1]);
    }
    for (int b = 1; b <= border; ++b) {
        std::memcpy(first - ptrdiff_t(b) * pitch - border, first - border, sizeof(T) * (columns + 2 * border));
        std::memcpy(first + ptrdiff_t(rows - 1 + b) * pitch - border, first + ptrdiff_t(rows - 1) * pitch - border,
                    sizeof(T) * (columns + 2 * border));
    }
}

// The state the header calls neutral, for planes made as Y = (R + G + B) / 3,
// C1 = B − G, C2 = R − G, and a straight table from 12-bit values to 8-bit
// codes; plus the two settings of the Guided reconstruction.
std::unique_ptr<ProcessingState> neutralState() {
    auto s = std::make_unique<ProcessingState>();
    std::memset(s.get(), 0, sizeof(ProcessingState));
    const CornerEntry identity[6] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                                     {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}};
    std::copy(identity, identity + 6, s->primaryCorners.corners);
    s->rgbOwnWeight = 2.0f / 3.0f;
    s->rgbCrossWeight = -1.0f / 3.0f;
    s->rgbCeiling = s->kneeCeiling = s->gainCeiling = 3.4e38f;
    s->knee.lowSlope = 1.0f;
    s->knee.threshold = FLT_MAX;
    s->channelGains[0] = s->channelGains[1] = s->channelGains[2] = 1.0f;
    for (int k = 0; k < OutputLut::kEntries; ++k)  // lutShift 0: entry k is the value k
        s->outputLut.codes[k] = uint32_t(std::lround(std::min(k, 4095) * 255.0 / 4095.0));
    s->chromaLayout = ChromaLayout::PerCell;  // the decoder's C planes: one sample per 2x2 cell
    s->cellPhase = CellPhase::Rggb;
    s->lumaFloor = 1.0f;
    return s;
}

bool writePng(const char* path, const std::vector<uint8_t>& rgba, int width, int height) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int r = 0; r < height; ++r) png_write_row(png, &rgba[size_t(r) * width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::ferror(file) == 0 && std::fclose(file) == 0;
}

}  // namespace

int main() {
    // 1. Load the module: AVX first (loading it on a processor without AVX faults).
    if (!__builtin_cpu_supports("avx")) {
        std::fprintf(stderr, "this processor has no AVX: the module cannot be loaded\n");
        return 1;
    }
    void* module = dlopen("libvantorix_avx.so", RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    dlerror();
    const auto entry = reinterpret_cast<GetVantorixFunction>(dlsym(module, "GetVantorix"));
    if (const char* error = dlerror()) {
        std::fprintf(stderr, "dlsym: %s\n", error);
        return 1;
    }
    Vantorix* vx = entry();
    std::printf("module %s, interface %d.%d.%d, %d threads\n", vx->isaName(), VANTORIX_VERSION_MAJOR,
                VANTORIX_VERSION_MINOR, VANTORIX_VERSION_PATCH, kThreads);

    // 2. A compressed frame (a real host reads it from a file): MultiStream8x8 at Full.
    const CodingProfile profile = CodingProfile::MultiStream8x8;
    const DecodeScale scale = DecodeScale::Full;
    const MacroblockSamples mb = macroblockSamples(profile, scale);  // 8x16 of Y, 4x8 of C1 and C2
    const std::unique_ptr<FrameHeader> header = tools::makeProfileHeader(profile, 12, 1);
    DecodeOptions options;
    std::memset(&options, 0, sizeof options);
    DecodeConstants constants;
    vx->prepareDecodeConstants(&constants, scale, header.get(), &options);
    tools::JobOptions encoding;
    encoding.rowsPerJob = 5;
    encoding.sideInfoBits = 4 * int(sideInfoLevel(header->codingFlags));  // 4 bits per level (not 12x12)
    const tools::EncodedFrame frame = tools::encodePicture(
        profile, tools::makeTestPicture(kWidth, kHeight, kWidth / 2, kHeight / 2), constants, encoding);
    const tools::PackedFrame packed = tools::packFrame(frame, uint32_t(kMultiStreamSlack));

    // 3. Planes with a border on every side, which the pipeline reads around each row.
    const int pitch = kWidth + 2 * kBorder, cPitch = pitch / 2;
    std::vector<uint16_t> y(size_t(pitch) * (kHeight + 2 * kBorder));
    std::vector<int16_t> c1(size_t(cPitch) * (kHeight / 2 + kBorder)), c2(c1.size());
    uint16_t* const yImage = y.data() + kBorder * pitch + kBorder;  // sample (0, 0) of the picture
    int16_t* const c1Image = c1.data() + kBorder / 2 * cPitch + kBorder / 2;
    int16_t* const c2Image = c2.data() + kBorder / 2 * cPitch + kBorder / 2;
    const int perRow = kWidth / mb.lumaColumns, sideBytes = (encoding.sideInfoBits + 7) / 8;
    std::vector<uint8_t> sideInfo(size_t(perRow) * (kHeight / mb.lumaRows) * sideBytes);

    // 4. Decode the jobs on threads.
    const DecodeKernel kernel = vx->selectDecodeKernel(kDecodePixelOutput, scale, header.get());
    std::vector<DecodeJob> jobs(frame.jobs.size());
    for (size_t k = 0; k < jobs.size(); ++k) {
        DecodeJob& job = jobs[k];
        std::memset(&job, 0, sizeof job);
        const int firstRow = frame.jobs[k].firstRow;  // in macroblocks
        job.yPlane = yImage + ptrdiff_t(firstRow) * mb.lumaRows * pitch;
        job.c1Plane = c1Image + ptrdiff_t(firstRow) * mb.chromaRows * cPitch;
        job.c2Plane = c2Image + ptrdiff_t(firstRow) * mb.chromaRows * cPitch;
        job.sideInfo = sideInfo.data() + size_t(firstRow) * perRow * sideBytes;
        job.frameHeader = header.get();
        job.noiseState = {0x9e3779b97f4a7c15u * (k + 1), 0xbf58476d1ce4e5b9u ^ k};
        for (int s = 0; s < 4; ++s) {
            job.streamOffset[s] = packed.jobs[k].offset[s];
            job.streamSize[s] = packed.jobs[k].size[s];
        }
        job.macroblocksPerRow = uint16_t(perRow);
        job.macroblockRows = uint16_t(frame.jobs[k].rows);
        job.sideInfoBits = uint8_t(encoding.sideInfoBits);
        job.sideInfoBytes = uint8_t(sideBytes);
        job.macroblockPitch = uint16_t(perRow);
        job.yStride = uint16_t(pitch);
        job.cStride = uint16_t(cPitch);
    }
    std::atomic<int> failed{0};
    parallelFor(int(jobs.size()), [&](int k) {
        if (!kernel(&jobs[size_t(k)], &constants, packed.bytes.data())) ++failed;
    });
    if (failed) {
        std::fprintf(stderr, "%d of %zu decode jobs failed\n", int(failed), jobs.size());
        return 1;
    }
    fillBorders(yImage, kWidth, kHeight, pitch, kBorder);
    fillBorders(c1Image, kWidth / 2, kHeight / 2, cPitch, kBorder / 2);
    fillBorders(c2Image, kWidth / 2, kHeight / 2, cPitch, kBorder / 2);
    std::printf("decoded %zu jobs (%zu bytes of streams)\n", jobs.size(), frame.streamBytes());

    // 5. Finish into RGBA with the Guided pipeline, in bands of 60 rows.
    const std::unique_ptr<ProcessingState> state = neutralState();
    const OutputPipeline pipeline = vx->selectOutputPipeline(nullptr, 0, 0, ResourceFormat::RgbaU8);
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    const SourceRect rect{kBorder, kBorder, kWidth, kHeight};  // the picture inside the bordered planes
    constexpr int kBand = 60;
    parallelFor(kHeight / kBand, [&](int band) {
        pipeline(rgba.data(), state.get(), y.data(), c1.data(), c2.data(), &rect, uint16_t(pitch),
                 uint16_t(band * kBand), kBand, nullptr, 0);
    });

    // 6. A quarter turn clockwise: the result is kHeight wide and kWidth high.
    std::vector<uint8_t> turned(rgba.size());
    {
        const OrientedCopy copy =
            vx->makeOrientedCopy(ResourceFormat::RgbaU8, {0, KestRotation::Rotate90, KestFlip::NoFlip});
        if (!copy) {
            std::fprintf(stderr, "no oriented copy for this request\n");
            return 1;
        }
        parallelFor(kHeight / kBand,
                    [&](int band) { copy(band * kBand, kBand, rgba.data(), turned.data(), kWidth, kHeight); });
    }

    // 7. Halve it in split jobs.
    const int outWidth = kHeight / 2, outHeight = kWidth / 2;
    std::vector<uint8_t> small(size_t(outWidth) * outHeight * 4);
    {
        std::unique_ptr<Resizer> resizer =
            vx->createResizer(turned.data(), {uint32_t(kHeight), uint32_t(kWidth)}, small.data(),
                              {uint32_t(outWidth), uint32_t(outHeight)}, ResourceFormat::RgbaU8, kThreads);
        std::vector<ResizeJob> resizeJobs;
        for (ResizeJob job = resizer->getNext(); job; job = resizer->getNext()) resizeJobs.push_back(job);
        parallelFor(int(resizeJobs.size()), [&](int k) { resizeJobs[size_t(k)](); });
    }  // jobs and resizer gone before the module could be unloaded

    // 8. The picture.
    if (!writePng("example.png", small, outWidth, outHeight)) {
        std::perror("example.png");
        return 1;
    }
    std::printf("wrote example.png (%d x %d)\n", outWidth, outHeight);
    return 0;
}
