// The whole road of the multi-stream profiles: a synthetic picture encoded by
// the test encoder (forward DCT, quantisation by the frame's factors, four
// streams per job with side information) and decoded job by job as a host
// does, at the profile's largest plane scale and below; and jobs decoded
// concurrently on disjoint outputs against the same jobs one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "encoder/FrameJobs.h"
#include "encoder/MultiStreamEncoder.h"
#include "encoder/TestPicture.h"
#include "tests/decoder/FrameDecoding.h"

namespace vantorix::decoder {
namespace {

using P = CodingProfile;

struct Encoded {
    std::unique_ptr<FrameHeader> header;
    tools::TestPicture picture;
    tools::EncodedFrame frame;
    tools::PackedFrame packed;
};

// side: the side-information value of every macroblock (codes of the edge
// smoothing).
Encoded encodePicture(P profile, int width, int height, uint8_t quality, unsigned level, uint32_t side,
                      int rowsPerJob) {
    Encoded e;
    e.header = tools::makeFrameHeader(profile, quality, level);
    e.picture = tools::makeTestPicture(width, height, width / 2, height / 2, 5);
    const DecodeConstants constants =
        test::prepareFrameDecoding(*e.header, tools::multiStreamReferenceScale(profile), true, false).constants;
    const tools::QuantisedPicture blocks = quantisePicture(e.picture, tools::multiStreamGeometry(profile), constants);
    tools::MultiStreamOptions encoding;
    encoding.rowsPerJob = rowsPerJob;
    encoding.sideInfoBits = tools::sideInfoBitsOf(*e.header);
    encoding.sideInfo = [side](int, int) { return side; };
    e.frame = encodeMultiStream(profile, blocks, encoding);
    e.packed = tools::packFrame(e.frame);
    return e;
}

template <typename T>
std::vector<T> crop(const std::vector<T>& plane, int stride, int width, int height) {
    std::vector<T> out;
    for (int r = 0; r < height; ++r) out.insert(out.end(), plane.begin() + size_t(r) * stride, plane.begin() + size_t(r) * stride + width);
    return out;
}

struct Psnr {
    double y, c1, c2;
};

Psnr psnrOf(const Encoded& e, const tools::FrameJobs& jobs) {
    const tools::TestPicture& p = e.picture;
    const std::vector<uint16_t> y = crop(jobs.y, jobs.yStride, p.width, p.height);
    const std::vector<int16_t> c1 = crop(jobs.c1, jobs.cStride, p.chromaWidth, p.chromaHeight);
    const std::vector<int16_t> c2 = crop(jobs.c2, jobs.cStride, p.chromaWidth, p.chromaHeight);
    return {tools::psnr12(p.y.data(), y.data(), y.size()), tools::psnr12(p.c1.data(), c1.data(), c1.size()),
            tools::psnr12(p.c2.data(), c2.data(), c2.size())};
}

struct RoundTrip {
    P profile;
    unsigned level;
    uint32_t side;    // every macroblock's codes
    double lumaDb;    // least PSNR of Y
    double chromaDb;  // least PSNR of C1 and C2
};

// A 1000 x 504 picture (not a whole number of macroblocks: the encoder
// replicates its edges) at quality 0, decoded at Full (MultiStream12x6: at
// Half, its largest plane scale). With sideInfoLevel 0 the edges of Y are
// smoothed with the fixed weights, which costs the textured and zone-plate
// areas some dB; with codes that select the pair (0, 16) everywhere they
// are not, and only the quantisation remains. MultiStream12x6 codes six rows
// per block, so its 8-row blocks lose their two highest vertical
// frequencies.
TEST(MultiStreamRoundTrip, SyntheticPictureAtQualityZero) {
    // Measured (Y, C1, C2): 8x8 47.8 / 72.7 with codes, 74.0; 12x12 45.2 /
    // 70.1, 71.7; 12x6 44.1 / 46.3, 75.7.
    const RoundTrip cases[] = {
        {P::MultiStream8x8, 0, 0, 46.0, 72.0},    {P::MultiStream8x8, 2, 0x55, 71.0, 72.0},
        {P::MultiStream12x12, 0, 0, 43.0, 70.0},  {P::MultiStream12x12, 1, 0x55, 68.0, 70.0},
        {P::MultiStream12x6, 0, 0, 42.0, 74.0},   {P::MultiStream12x6, 2, 0x55, 45.0, 74.0},
    };
    for (const RoundTrip& c : cases) {
        const Encoded e = encodePicture(c.profile, 1000, 504, 0, c.level, c.side, 8);
        const DecodeScale scale = tools::multiStreamReferenceScale(c.profile);
        tools::FrameJobs jobs = tools::makeFrameJobs(e.frame, e.packed, *e.header, scale, true);
        ASSERT_TRUE(test::decodeAll(*e.header, e.packed, jobs, scale));
        const Psnr psnr = psnrOf(e, jobs);
        EXPECT_GT(psnr.y, c.lumaDb) << "profile " << int(c.profile) << " level " << c.level;
        EXPECT_GT(psnr.c1, c.chromaDb) << "profile " << int(c.profile);
        EXPECT_GT(psnr.c2, c.chromaDb) << "profile " << int(c.profile);
    }
}

// The same streams decode at every smaller scale too (the smaller scales read
// a prefix of each block's positions from fewer streams), into planes that
// are still the picture, low-passed: compared with the source averaged over
// each output sample's area they stay above 36 dB (39 to 76 dB measured),
// with the noise fill on.
TEST(MultiStreamRoundTrip, StreamsDecodeAtEverySmallerScale) {
    for (const P profile : {P::MultiStream8x8, P::MultiStream12x12, P::MultiStream12x6}) {
        const Encoded e = encodePicture(profile, 960, 480, 8, 0, 0, 4);
        const int reference = int(tools::multiStreamReferenceScale(profile));
        const tools::OutputBlockDims full = tools::outputBlockDims(profile, DecodeScale(reference));
        for (int scale = reference + 1; scale < 4; ++scale) {
            tools::FrameJobs jobs = tools::makeFrameJobs(e.frame, e.packed, *e.header, DecodeScale(scale), true);
            ASSERT_TRUE(test::decodeAll(*e.header, e.packed, jobs, DecodeScale(scale), true))
                << int(profile) << " " << scale;
            const tools::OutputBlockDims d = tools::outputBlockDims(profile, DecodeScale(scale));
            // Output sample (r, c) covers the source area [c fx, (c + 1) fx) x
            // [r fy, (r + 1) fy), fractional at 12 -> 8.
            const double fx = double(full.lumaColumns) / d.lumaColumns, fy = double(full.lumaRows) / d.lumaRows;
            const int width = int(e.picture.width / fx), height = int(e.picture.height / fy);
            auto overlap = [](double a0, double a1, int i) { return std::max(0.0, std::min(a1, i + 1.0) - std::max(a0, double(i))); };
            std::vector<uint16_t> mean(size_t(width) * height), got(mean.size());
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c) {
                    double sum = 0;
                    for (int i = int(r * fy); i < std::min(int(std::ceil((r + 1) * fy)), e.picture.height); ++i)
                        for (int k = int(c * fx); k < std::min(int(std::ceil((c + 1) * fx)), e.picture.width); ++k)
                            sum += overlap(r * fy, (r + 1) * fy, i) * overlap(c * fx, (c + 1) * fx, k) *
                                   e.picture.y[size_t(i) * e.picture.width + k];
                    mean[size_t(r) * width + c] = uint16_t(std::lround(sum / (fx * fy)));
                    got[size_t(r) * width + c] = jobs.y[size_t(r) * jobs.yStride + c];
                }
            EXPECT_GT(tools::psnr12(mean.data(), got.data(), mean.size()), 36.0) << int(profile) << " " << scale;
        }
    }
}

// Jobs of a frame decoded on eight threads at once, each thread taking jobs
// from a shared counter, give the same planes, coefficients, side
// information and noise states as the jobs decoded one by one.
TEST(MultiStreamKernels, ConcurrentJobsMatchSequentialOnes) {
    for (const P profile : {P::MultiStream8x8, P::MultiStream12x12, P::MultiStream12x6}) {
        const Encoded e = encodePicture(profile, 384, 192, 16, 1, 0x9c, 1);
        const DecodeScale scale = tools::multiStreamReferenceScale(profile);
        for (const bool pixels : {true, false}) {
            tools::FrameJobs sequential = tools::makeFrameJobs(e.frame, e.packed, *e.header, scale, pixels, 77);
            tools::FrameJobs concurrent = tools::makeFrameJobs(e.frame, e.packed, *e.header, scale, pixels, 77);
            ASSERT_TRUE(test::decodeAll(*e.header, e.packed, sequential, scale, true));

            const test::FrameDecoding decoding = test::prepareFrameDecoding(*e.header, scale, pixels, true);
            std::atomic<size_t> next{0};
            std::atomic<bool> ok{true};
            std::vector<std::thread> threads;
            for (int t = 0; t < 8; ++t)
                threads.emplace_back([&] {
                    for (size_t k; (k = next.fetch_add(1)) < concurrent.jobs.size();)
                        if (!decoding.kernel(&concurrent.jobs[k], &decoding.constants, e.packed.bytes.data()))
                            ok = false;
                });
            for (std::thread& thread : threads) thread.join();
            ASSERT_TRUE(ok);
            EXPECT_EQ(sequential.y, concurrent.y);
            EXPECT_EQ(sequential.c1, concurrent.c1);
            EXPECT_EQ(sequential.c2, concurrent.c2);
            EXPECT_EQ(sequential.coefficients, concurrent.coefficients);
            EXPECT_EQ(sequential.sideInfo, concurrent.sideInfo);
            for (size_t k = 0; k < sequential.jobs.size(); ++k) {
                EXPECT_EQ(sequential.jobs[k].noiseState.s0, concurrent.jobs[k].noiseState.s0);
                EXPECT_EQ(sequential.jobs[k].noiseState.s1, concurrent.jobs[k].noiseState.s1);
            }
        }
    }
}

}  // namespace
}  // namespace vantorix::decoder
