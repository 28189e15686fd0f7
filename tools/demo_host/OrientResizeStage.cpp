/*
 * Runs a quarter turn and a resize of a finished picture through the module, times both and checks
 * the pixels they produce. Each function allocates its output, repeats the work three times on the
 * pool and keeps the fastest time, then examines what the last pass left behind. The turn is
 * compared byte for byte, while the resize is compared by PSNR with an area average computed here.
 * Pixels are addressed as four bytes each, so the input has to be RgbaU8.
 */
#include "OrientResizeStage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Demo.h"

namespace vantorix::demo {

namespace {

constexpr int kBandRows = 64;
// Catmull-Rom filtering against a plain area average of the same picture.
constexpr double kLeastResizePsnr = 30.0;

// Area average of an RgbaU8 picture onto width x height pixels.
FinishedPicture areaAverage(const FinishedPicture& in, int width, int height, tools::WorkerPool& pool) {
    FinishedPicture out(ResourceFormat::RgbaU8, width, height, in.label);
    // Source pixels per output pixel on each axis. At sx = 1.5, output column 1 spans 1.5 to 3.0
    // and takes source pixel 1 with weight 0.5 and pixel 2 with weight 1.
    const double sx = double(in.width) / width, sy = double(in.height) / height;
    pool.run(size_t(height), [&](size_t row) {
        const double y0 = row * sy, y1 = y0 + sy;
        for (int c = 0; c < width; ++c) {
            const double x0 = c * sx, x1 = x0 + sx;
            double sum[4] = {0, 0, 0, 0}, area = 0;
            // The upper bound is rounded up to include a partly covered last row; the height test
            // stops rounding errors in y1 from reaching past the picture.
            for (int y = int(y0); y < int(std::ceil(y1)) && y < in.height; ++y) {
                const double wy = std::min(y1, y + 1.0) - std::max(y0, double(y));
                for (int x = int(x0); x < int(std::ceil(x1)) && x < in.width; ++x) {
                    const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, double(x)));
                    const uint8_t* p = &in.bytes[(size_t(y) * in.width + x) * 4];
                    for (int k = 0; k < 4; ++k) sum[k] += w * p[k];
                    area += w;
                }
            }
            uint8_t* q = &out.bytes[(row * width + c) * 4];
            // Dividing by the weights actually added keeps the average right even where the span
            // was cut at the picture's edge.
            for (int k = 0; k < 4; ++k) q[k] = uint8_t(std::lround(sum[k] / area));
        }
    });
    return out;
}

}  // namespace

FinishedPicture rotatePicture(Vantorix* services, tools::WorkerPool& pool, const char* profileName,
                              const FinishedPicture& picture) {
    FinishedPicture out(picture.format, picture.height, picture.width, picture.label + "-rotate90");
    const Orientation request{0, KestRotation::Rotate90, KestFlip::NoFlip};
    const OrientedCopy copy = services->makeOrientedCopy(picture.format, request);
    check(bool(copy), "makeOrientedCopy offers a quarter turn of 'rgba' pictures");
    // The caller still gets a picture of the turned size, with its bytes left at zero.
    if (!copy) return out;
    // Rounded up so that a short last band is included: 2160 rows make 34 bands, the last with 48
    // rows.
    const size_t bands = (size_t(picture.height) + kBandRows - 1) / kBandRows;
    StageTimer timer("rotating");
    const double best = timer.best(3, [&] {
        pool.run(bands, [&](size_t b) {
            const int first = int(b) * kBandRows;
            copy(first, std::min(kBandRows, picture.height - first), picture.bytes.data(), out.bytes.data(),
                 picture.width, picture.height);
        });
    });
    // Source pixel (x, y) lands in row x, column height - 1 - y.
    std::atomic<bool> exact{true};
    pool.run(size_t(picture.height), [&](size_t y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* from = &picture.bytes[(y * picture.width + x) * 4];
            // In a 4 x 3 picture the output is 3 wide, so source pixel (1, 0) is expected in row
            // 1, column 2, at pixel index 5.
            const uint8_t* to = &out.bytes[(size_t(x) * out.width + (out.width - 1 - y)) * 4];
            if (std::memcmp(from, to, 4) != 0) exact = false;
        }
    });
    std::printf("oriented copy   %-17s quarter turn      %8.1f Mpx/s  %s\n", profileName,
                double(picture.width) * picture.height / best / 1e6, exact ? "every pixel in its place" : "MISPLACED");
    check(exact, "the oriented copy places every pixel");
    return out;
}

FinishedPicture resizePicture(Vantorix* services, tools::WorkerPool& pool, const char* profileName,
                              const FinishedPicture& picture, int width, int height) {
    FinishedPicture out(picture.format, width, height,
                        picture.label + "-" + std::to_string(width) + "x" + std::to_string(height));
    const int splits = int(pool.size());
    size_t jobCount = 0;
    StageTimer timer("resizing");
    // The resizer is created anew in each pass, so its setup is part of the measured time. It
    // outlives the jobs' execution because pool.run returns only after the last one has finished.
    const double best = timer.best(3, [&] {
        std::unique_ptr<Resizer> resizer = services->createResizer(
            picture.bytes.data(), Size{uint32_t(picture.width), uint32_t(picture.height)}, out.bytes.data(),
            Size{uint32_t(width), uint32_t(height)}, picture.format, splits);
        check(resizer != nullptr, "createResizer makes a resizer");
        // This ends only the current pass. If no pass gets a resizer, jobCount stays 0 and the job
        // count check below fails as well.
        if (!resizer) return;
        std::vector<ResizeJob> jobs;
        // Jobs are collected on this thread until getNext returns an empty one, so the workers
        // never call the resizer's getNext concurrently.
        for (ResizeJob job = resizer->getNext(); job; job = resizer->getNext()) jobs.push_back(std::move(job));
        jobCount = jobs.size();
        pool.run(jobs.size(), [&](size_t k) { jobs[k](); });
    });
    check(jobCount == size_t(splits), "the resizer hands out one job per split of the one plane");
    // The two filters differ, so even a correct resize is not identical to this reference; the
    // check therefore uses a threshold.
    const double psnr = picturePsnr(areaAverage(picture, width, height, pool), out, pool);
    std::printf("resize          %-17s %d x %d %2zu jobs %8.1f Mpx/s  PSNR %.2f dB against an area average\n",
                profileName, width, height, jobCount, double(picture.width) * picture.height / best / 1e6, psnr);
    check(psnr > kLeastResizePsnr, "the resized picture follows the picture (PSNR)");
    return out;
}

}  // namespace vantorix::demo
