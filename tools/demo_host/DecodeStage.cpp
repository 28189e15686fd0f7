/*
 * Makes a compressed frame from a test picture, then decodes it in parallel, timing the decode and
 * measuring how close the planes come to the source. encodeProfile reads the profile from the
 * ProfileFrame and fills in its header, frame and packed bytes, so it must run before
 * decodeProfile on the same object. Both prepare their constants from the same header, reference
 * scale and zeroed options, so encoding and decoding work from matching inputs.
 */
#include "DecodeStage.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "Demo.h"
#include "encoder/PictureEncoder.h"

namespace vantorix::demo {

namespace {

constexpr uint8_t kQuality = 16;
constexpr double kLeastPsnr = 40.0;  // dB on the 12-bit range, every plane

// Readable bytes a host keeps after each SingleStream stream.
constexpr uint32_t kSingleStreamSlack = 11;

// Rows of the decoded plane lie stride samples apart, so only the first width samples of each are
// copied for the comparison. With width 5 and stride 8, row 2 contributes samples 16 to 20.
template <typename T>
double planePsnr(const std::vector<T>& source, int width, int height, const std::vector<T>& decoded, int stride) {
    std::vector<T> cropped;
    cropped.reserve(size_t(width) * height);
    for (int r = 0; r < height; ++r)
        cropped.insert(cropped.end(), decoded.begin() + size_t(r) * stride, decoded.begin() + size_t(r) * stride + width);
    return tools::psnr12(source.data(), cropped.data(), cropped.size());
}

}  // namespace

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

tools::FrameJobs decodeProfile(Vantorix* services, tools::WorkerPool& pool, const tools::TestPicture& picture,
                               ProfileFrame& p) {
    const DecodeScale scale = tools::referenceScale(p.profile);
    DecodeOptions options;
    std::memset(&options, 0, sizeof options);
    DecodeConstants constants;
    services->prepareDecodeConstants(&constants, scale, p.header.get(), &options);
    const DecodeKernel kernel = services->selectDecodeKernel(kDecodePixelOutput, scale, p.header.get());
    check(kernel != nullptr, "selectDecodeKernel never returns null");
    tools::FrameJobs jobs = tools::makeFrameJobs(p.frame, p.packed, *p.header, scale, true);
    // The kernel gets a pointer to a mutable job, so each pass restores this copy to start from
    // the same state.
    const std::vector<DecodeJob> fresh = jobs.jobs;
    std::atomic<int> failed{0};
    StageTimer timer("decoding");
    const double best = timer.best(5, [&] {
        jobs.jobs = fresh;
        pool.run(jobs.jobs.size(), [&](size_t k) {
            // A null kernel counts every job as failed, since the check above only records the
            // problem and execution still gets here.
            if (!kernel || !kernel(&jobs.jobs[k], &constants, p.packed.bytes.data())) ++failed;
        });
    });
    check(failed == 0, "every decode job succeeds");
    const double y = planePsnr(picture.y, picture.width, picture.height, jobs.y, jobs.yStride);
    const double c1 = planePsnr(picture.c1, picture.chromaWidth, picture.chromaHeight, jobs.c1, jobs.cStride);
    const double c2 = planePsnr(picture.c2, picture.chromaWidth, picture.chromaHeight, jobs.c2, jobs.cStride);
    // The speed counts luma pixels over the fastest pass: 4096 x 2160 in 0.01 s gives 884.7 Mpx/s.
    std::printf("decode          %-17s %-4s %5zu jobs %8.1f KB  %8.1f Mpx/s  PSNR Y %.2f  C1 %.2f  C2 %.2f dB\n",
                p.name, scale == DecodeScale::Full ? "Full" : "Half", jobs.jobs.size(),
                p.frame.streamBytes() / 1024.0, double(kWidth) * kHeight / best / 1e6, y, c1, c2);
    check(y > kLeastPsnr && c1 > kLeastPsnr && c2 > kLeastPsnr, "the decoded frame is the picture (PSNR)");
    return jobs;
}

}  // namespace vantorix::demo
