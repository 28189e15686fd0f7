/*
 * Runs a list of family, format and route combinations over the same decoded planes and judges
 * each output against a picture the host computes from the source. One finishing state per run
 * serves both the pipeline and the reference, so a low PSNR points to the processing or the coding
 * loss and not to differing settings. RgbaU8 results are kept in run order for the caller; the
 * other pictures are dropped once checked.
 */
#include "PipelineStage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Demo.h"
#include "FinishingState.h"

namespace vantorix::demo {

namespace {

// A finished picture departs from the host's road where the module's
// chroma reconstruction (edge-directed, luma-guided) parts from plain
// bilinear interpolation and by the coding loss: a plausibility bound that
// any wrong stage (rows, channels, tables) falls far below.
constexpr double kLeastPsnr = 25.0;
constexpr int kBandRows = 64;  // even, as the luma-ratio families need

struct Family {
    uint32_t pipelineClass, pipelineVariant;
    const char* name;
};
// The order matters: the RgbaU8 runs follow it, which puts the guided picture first in the result,
// and the other runs pick their family by index.
constexpr Family kFamilies[3] = {{0, 0, "guided"}, {1, 0, "lumaratio"}, {1, 1, "weighted"}};

struct Run {
    const Family* family;
    ResourceFormat format;
    Route route;
};

std::string lowerCode(ResourceFormat format) { return codeText(format); }

}  // namespace

std::vector<FinishedPicture> runPipelines(Vantorix* services, tools::WorkerPool& pool, const char* profileName,
                                          const PipelinePlanes& planes, const SourcePixels& source) {
    std::vector<Run> runs;
    for (const Family& f : kFamilies) runs.push_back({&f, ResourceFormat::RgbaU8, Route::Integer});
    // The remaining formats rotate through the families: slot 1 takes lumaratio, slot 2 weighted,
    // slot 3 guided, slot 4 lumaratio again.
    for (int slot = 1; slot < kPipelineFormatCount; ++slot)
        runs.push_back({&kFamilies[slot % 3], kPipelineFormats[slot], Route::Integer});
    runs.push_back({&kFamilies[2], ResourceFormat::RgbaU8, Route::Lut3DBlend});

    const std::vector<float> lut3d = makeLut3D();
    const SourceRect rect = planes.sourceRect();
    // Rounded up so that a short last band is covered: 2160 rows give 2223 / 64 = 34 bands, 33 of
    // 64 rows and one of 48.
    const size_t bands = (size_t(planes.height) + kBandRows - 1) / kBandRows;
    std::vector<FinishedPicture> rgba;
    for (const Run& run : runs) {
        const std::unique_ptr<ProcessingState> state = makeFinishingState(run.format, run.route, planes);
        const OutputPipeline pipeline = services->selectOutputPipeline(
            nullptr, run.family->pipelineClass, run.family->pipelineVariant, run.format);
        check(pipeline != nullptr, "selectOutputPipeline offers every family and pipeline format");
        if (!pipeline) continue;
        const bool withLut3D = run.route == Route::Lut3DBlend;
        // The suffix keeps labels distinct, since the weighted family makes two RgbaU8 pictures
        // and the label becomes part of the PNG file name.
        const std::string label = std::string(run.family->name) + "-" + lowerCode(run.format) +
                                  (withLut3D ? "-lut3d-blend" : "");
        FinishedPicture out(run.format, planes.width, planes.height, label);
        StageTimer timer("finishing");
        const double best = timer.best(3, [&] {
            pool.run(bands, [&](size_t b) {
                // Every band passes the base pointers of the whole picture and planes; first and
                // rows alone select its part.
                const int first = int(b) * kBandRows;
                const int rows = std::min(kBandRows, planes.height - first);
                pipeline(out.bytes.data(), state.get(), planes.y.data(), planes.c1.data(), planes.c2.data(), &rect,
                         uint16_t(planes.pitch), uint16_t(first), uint16_t(rows), lut3d.data(),
                         withLut3D ? uint32_t(kLut3DSize) : 0u);
            });
        });
        FinishedPicture expected(run.format, planes.width, planes.height, label);
        finishReference(expected, source, *state, lut3d.data(), withLut3D ? uint32_t(kLut3DSize) : 0u, pool);
        const double psnr = picturePsnr(expected, out, pool);
        std::printf("pipeline        %-17s %-9s '%s'%-13s %8.1f Mpx/s  PSNR %.2f dB against the host's road\n",
                    profileName, run.family->name, codeText(run.format).c_str(),
                    withLut3D ? " 3D + blend" : "", double(planes.width) * planes.height / best / 1e6, psnr);
        check(psnr > kLeastPsnr, "the finished picture follows the host's road (PSNR)");
        check(alphaIsOpaque(out, pool), "alpha holds the format's maximum");
        // Moved last, because the PSNR and alpha checks above still read it.
        if (run.format == ResourceFormat::RgbaU8) rgba.push_back(std::move(out));
    }
    return rgba;
}

}  // namespace vantorix::demo
