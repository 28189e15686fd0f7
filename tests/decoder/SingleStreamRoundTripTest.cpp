// The whole road of the SingleStream profile: a synthetic picture encoded by
// the test encoder (forward DCT, quantisation by the header's own matrices,
// one stream per job of EOB-closed blocks and unaligned side information),
// decoded job by job through the kernels the selector hands out, as a host
// does: coefficients exactly the dequantised quantised blocks, planes close
// to the picture at Full and to its area means at the smaller scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "encoder/FrameJobs.h"
#include "encoder/SingleStreamEncoder.h"
#include "encoder/TestPicture.h"
#include "tests/decoder/DequantReference.h"
#include "tests/decoder/FrameDecoding.h"

namespace vantorix::decoder {
namespace {

struct Encoded {
    std::unique_ptr<FrameHeader> header;
    tools::TestPicture picture;
    tools::QuantisedPicture blocks;
    tools::EncodedFrame frame;
    tools::PackedFrame packed;
};

Encoded encodePicture(int width, int height, uint8_t quality, unsigned level, uint32_t side, int rowsPerJob) {
    Encoded e;
    e.header = tools::makeSingleStreamHeader(quality, level);
    e.picture = tools::makeTestPicture(width, height, width / 2, height / 2, 9);
    const DecodeConstants constants = test::prepareFrameDecoding(*e.header, DecodeScale::Full, true, false).constants;
    e.blocks = quantisePicture(e.picture, tools::singleStreamGeometry(), constants);
    tools::SingleStreamOptions encoding;
    encoding.rowsPerJob = rowsPerJob;
    encoding.sideInfoBits = tools::sideInfoBitsOf(*e.header);
    encoding.sideInfo = [side](int, int) { return side; };
    e.frame = encodeSingleStream(e.blocks, encoding);
    e.packed = tools::packFrame(e.frame, 11);
    return e;
}

using test::reference::dequantised;

// With the noise off the coefficient kernels give every quantised value
// times its 16.16 factor, at Full, Half and Quarter the whole blocks, at
// Eighth the luma DCs and the colour-difference coefficients of indices 0,
// 4, 12, 20, 28.
TEST(SingleStreamRoundTrip, CoefficientsAreTheDequantisedBlocksAtEveryScale) {
    const Encoded e = encodePicture(500, 260, 6, 2, 0xa5, 3);
    for (int s = 0; s < 4; ++s) {
        const DecodeScale scale = DecodeScale(s);
        const DecodeConstants constants = test::prepareFrameDecoding(*e.header, scale, false, false).constants;
        tools::FrameJobs jobs = tools::makeFrameJobs(e.frame, e.packed, *e.header, scale, false);
        ASSERT_TRUE(test::decodeAll(*e.header, e.packed, jobs, scale)) << s;
        std::vector<int16_t> expected;
        const size_t macroblocks = size_t(e.blocks.macroblocksPerRow) * e.blocks.macroblockRows;
        for (size_t i = 0; i < macroblocks; ++i) {
            const int32_t* q = e.blocks.coefficients.data() + i * 192;
            const auto factor = [&](int k) {
                return k < 128 ? constants.lumaDequantFixed[k % 64] : constants.chromaDequantFixed[(k - 128) % 32];
            };
            if (scale == DecodeScale::Eighth) {
                expected.push_back(dequantised(factor(0), q[0]));
                expected.push_back(dequantised(factor(64), q[64]));
                for (const int base : {128, 160})
                    for (const int k : {0, 4, 12, 20, 28}) expected.push_back(dequantised(factor(base + k), q[base + k]));
            } else {
                for (int k = 0; k < 192; ++k) expected.push_back(dequantised(factor(k), q[k]));
            }
        }
        EXPECT_EQ(jobs.coefficients, expected) << "scale " << s;
    }
}

struct Psnr {
    double y, c1, c2;
};

// The planes against the source averaged over each output sample's area
// (f x f source samples; f = 1 at Full).
Psnr psnrAgainstMeans(const Encoded& e, const tools::FrameJobs& jobs, int lumaFactor, int chromaFactor) {
    const tools::TestPicture& p = e.picture;
    const auto compare = [](const auto& source, int sourceWidth, int sourceHeight, const auto& plane, int stride,
                            int f) {
        using Sample = typename std::decay_t<decltype(source)>::value_type;
        const int width = sourceWidth / f, height = sourceHeight / f;
        std::vector<Sample> mean, got;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                double sum = 0;
                for (int i = 0; i < f; ++i)
                    for (int k = 0; k < f; ++k) sum += source[size_t(r * f + i) * sourceWidth + c * f + k];
                mean.push_back(Sample(std::lround(sum / (f * f))));
                got.push_back(plane[size_t(r) * stride + c]);
            }
        return tools::psnr12(mean.data(), got.data(), mean.size());
    };
    return {compare(p.y, p.width, p.height, jobs.y, jobs.yStride, lumaFactor),
            compare(p.c1, p.chromaWidth, p.chromaHeight, jobs.c1, jobs.cStride, chromaFactor),
            compare(p.c2, p.chromaWidth, p.chromaHeight, jobs.c2, jobs.cStride, chromaFactor)};
}

// A 1000 x 504 picture (not a whole number of macroblocks: the encoder
// replicates its edges) at quality 4, decoded at Full. (The header's own luma
// matrix has a DC entry of 16, so the DC factor is (Q + 4) / 2; below Q = 4
// the DC of a bright or dark block needs more than the +-4095 the codes
// carry.) With sideInfoLevel 0 the edges of Y are smoothed with the fixed
// weights, which costs the textured and zone-plate areas some dB; with the
// codes 0x55 (the pair (0, 16) on every edge) they are left as decoded and
// only the quantisation remains; with 12 bits of 0xfff the left blocks'
// edges take the pair (6, 4) and the right blocks' top edges the fixed pair.
TEST(SingleStreamRoundTrip, SyntheticPictureAtQualityFour) {
    // Measured (Y / C1 / C2): level 0 47.9 / 69.4 / 69.4; level 2 with codes
    // 0x55 63.2 / 69.4 / 69.4; level 3 with codes 0xfff 45.4 / 69.4 / 69.4.
    struct Case {
        unsigned level;
        uint32_t side;
        double lumaDb, chromaDb;
    };
    const Case cases[] = {{0, 0, 47.0, 69.0}, {2, 0x55, 62.5, 69.0}, {3, 0xfff, 45.0, 69.0}};
    for (const Case& c : cases) {
        const Encoded e = encodePicture(1000, 504, 4, c.level, c.side, 8);
        tools::FrameJobs jobs = tools::makeFrameJobs(e.frame, e.packed, *e.header, DecodeScale::Full, true);
        ASSERT_TRUE(test::decodeAll(*e.header, e.packed, jobs, DecodeScale::Full));
        const Psnr psnr = psnrAgainstMeans(e, jobs, 1, 1);
        EXPECT_GT(psnr.y, c.lumaDb) << "level " << c.level;
        EXPECT_GT(psnr.c1, c.chromaDb) << "level " << c.level;
        EXPECT_GT(psnr.c2, c.chromaDb) << "level " << c.level;
    }
}

// The same streams decode at every smaller scale, into planes that are the
// picture's area means up to the quantisation (the reduced transforms average
// the full-size inverse DCT over each output sample); the colour-difference
// planes keep Y's size, so at Half they are at the coded resolution.
TEST(SingleStreamRoundTrip, StreamsDecodeAtEverySmallerScale) {
    // Measured with the noise fill on (Y / C1 / C2): Half 71.6 / 69.3 / 69.3,
    // Quarter 77.8 / 75.2 / 75.2, Eighth 78.8 / 80.7 / 80.9.
    struct Case {
        DecodeScale scale;
        int lumaFactor, chromaFactor;
        double lumaDb, chromaDb;
    };
    const Case cases[] = {{DecodeScale::Half, 2, 1, 71.0, 69.0},
                          {DecodeScale::Quarter, 4, 2, 77.0, 74.5},
                          {DecodeScale::Eighth, 8, 4, 78.0, 80.0}};
    const Encoded e = encodePicture(960, 480, 4, 1, 0x3c, 4);
    for (const Case& c : cases) {
        tools::FrameJobs jobs = tools::makeFrameJobs(e.frame, e.packed, *e.header, c.scale, true);
        ASSERT_EQ(jobs.cWidth, jobs.yWidth);
        ASSERT_EQ(jobs.cHeight, jobs.yHeight);
        ASSERT_TRUE(test::decodeAll(*e.header, e.packed, jobs, c.scale, true)) << int(c.scale);
        const Psnr psnr = psnrAgainstMeans(e, jobs, c.lumaFactor, c.chromaFactor);
        EXPECT_GT(psnr.y, c.lumaDb) << int(c.scale);
        EXPECT_GT(psnr.c1, c.chromaDb) << int(c.scale);
        EXPECT_GT(psnr.c2, c.chromaDb) << int(c.scale);
    }
}

}  // namespace
}  // namespace vantorix::decoder
