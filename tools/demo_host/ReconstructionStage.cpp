#include "ReconstructionStage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Demo.h"
#include "FinishingState.h"

namespace vantorix::demo {

namespace {

// Reconstructed full-resolution planes are compared with the source's cells
// spread over their four pixels, which a good reconstruction departs from at
// every chroma edge: a plausibility bound, not a quality figure.
constexpr double kLeastReconstructionPsnr = 30.0;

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

// The settings that the reconstruction band functions read: the cells'
// reconstruction settings of the finished pictures, no knee curve, and the
// planes' geometry without borders.
std::unique_ptr<ProcessingState> makeReconstructionState() {
    auto state = std::make_unique<ProcessingState>();
    std::memset(state.get(), 0, sizeof(ProcessingState));
    setCellReconstruction(*state, {kWidth, kHeight, 0, 0}, {kWidth / 2, kHeight / 2, 0, 0});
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

}  // namespace

// Rebuilds full-resolution C1 and C2 from a decoded frame with each method's
// band function, in bands of rows spread over the pool, as a host does.
void reconstructFrame(Vantorix* services, tools::WorkerPool& pool, const char* profileName,
                      const tools::TestPicture& picture, const tools::FrameJobs& decoded) {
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
        StageTimer timer("reconstructing");
        const double best = timer.best(3, [&] {
            pool.run(bands, [&](size_t b) {
                const int first = int(b) * kBandRows;
                const int rows = std::min(kBandRows, kHeight - first);
                band(yOut.data(), c1Out.data(), c2Out.data(), y.origin(), c1.origin(), c2.origin(), state.get(),
                     uint16_t(kWidth), uint16_t(first), uint16_t(rows));
            });
        });
        const double p1 = cellPsnr(picture.c1, picture.chromaWidth, c1Out);
        const double p2 = cellPsnr(picture.c2, picture.chromaWidth, c2Out);
        std::printf("reconstruction  %-17s %-18s %8.1f Mpx/s  PSNR C1 %.2f  C2 %.2f dB against the cells\n",
                    profileName, method.name,
                    double(kWidth) * kHeight / best / 1e6, p1, p2);
        check(p1 > kLeastReconstructionPsnr && p2 > kLeastReconstructionPsnr,
              "the reconstructed planes follow the picture (PSNR)");
    }
}

}  // namespace vantorix::demo
