// The test encoder's own pieces: the forward DCT against the plain sum, the
// quantiser on flat pictures, the split into jobs and the packing of their
// streams.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "encoder/EncodedFrame.h"
#include "encoder/ForwardDct.h"
#include "encoder/MultiStreamEncoder.h"
#include "encoder/PictureQuantiser.h"

namespace vantorix::tools {
namespace {

// Coefficient (u, v) as the definition sums it.
double directDct(const std::vector<double>& x, int rows, int columns, int u, int v) {
    const double pi = std::acos(-1.0);
    const double cu = std::sqrt((u == 0 ? 1.0 : 2.0) / columns), cv = std::sqrt((v == 0 ? 1.0 : 2.0) / rows);
    double sum = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            sum += x[size_t(r) * columns + c] * std::cos(pi * (2 * c + 1) * u / (2.0 * columns)) *
                   std::cos(pi * (2 * r + 1) * v / (2.0 * rows));
    return cu * cv * sum;
}

TEST(TestEncoder, ForwardDctIsTheOrthonormalSumInTransposedOrder) {
    std::mt19937_64 random(2);
    const int sizes[][2] = {{8, 8}, {12, 12}, {6, 12}, {4, 8}, {2, 2}, {1, 2}};
    for (const auto& size : sizes) {
        const int rows = size[0], columns = size[1];
        std::vector<double> x(size_t(rows) * columns), out(x.size());
        for (double& v : x) v = double(int(random() % 8191) - 4095);
        forwardDct(x.data(), rows, columns, out.data());
        double energyIn = 0, energyOut = 0;
        for (int u = 0; u < columns; ++u)
            for (int v = 0; v < rows; ++v)
                EXPECT_NEAR(out[size_t(u) * rows + v], directDct(x, rows, columns, u, v), 1e-7) << rows << "x" << columns;
        for (size_t i = 0; i < x.size(); ++i) {
            energyIn += x[i] * x[i];
            energyOut += out[i] * out[i];
        }
        EXPECT_NEAR(energyOut / energyIn, 1.0, 1e-12);
    }
}

TEST(TestEncoder, FlatPicturesQuantiseToTheirDcAlone) {
    const CodingGeometry geometry = multiStreamGeometry(CodingProfile::MultiStream8x8);
    TestPicture picture;
    picture.width = 20;  // one and a quarter macroblocks: edges replicated
    picture.height = 8;
    picture.chromaWidth = 10;
    picture.chromaHeight = 4;
    picture.y.assign(160, 2048 + 100);
    picture.c1.assign(40, -50);
    picture.c2.assign(40, 3000);  // beyond the codes' range once quantised
    std::vector<float> luma(64, 2.0f), chroma(32, 0.5f);
    chroma[0] = 0.0f;  // a factor of 0 gives 0
    const QuantisedPicture q = quantisePicture(picture, geometry, luma.data(), chroma.data());
    ASSERT_EQ(q.macroblocksPerRow, 2);
    ASSERT_EQ(q.macroblockRows, 1);
    for (int m = 0; m < 2; ++m) {
        const int32_t* blocks = q.macroblock(0, m);
        EXPECT_EQ(blocks[0], 400);        // 100 * 8 / 2
        EXPECT_EQ(blocks[64], 400);       // luma block 1
        EXPECT_EQ(blocks[128], 0);        // C1 DC: factor 0
        EXPECT_EQ(blocks[160 + 0], 0);    // C2 DC: factor 0 as well
        for (int k = 1; k < 64; ++k) EXPECT_EQ(blocks[k], 0);
    }
    chroma[0] = 0.5f;
    const QuantisedPicture clamped = quantisePicture(picture, geometry, luma.data(), chroma.data());
    EXPECT_EQ(clamped.macroblock(0, 0)[160], 4095);  // 3000 * sqrt(32) / 0.5, clamped
    EXPECT_EQ(clamped.macroblock(0, 0)[128], int(std::lround(-50 * std::sqrt(32.0) / 0.5)));
}

TEST(TestEncoder, JobsSplitTheRowsAndPackWithSlack) {
    const CodingGeometry geometry = multiStreamGeometry(CodingProfile::MultiStream12x12);
    QuantisedPicture blocks = emptyQuantisedPicture(geometry, 3, 10);
    blocks.macroblock(9, 2)[2] = -7;  // (row 2, column 0): position 4 of the scan
    MultiStreamOptions options;
    options.rowsPerJob = 4;
    options.sideInfoBits = 12;
    const EncodedFrame frame = encodeMultiStream(CodingProfile::MultiStream12x12, blocks, options);
    ASSERT_EQ(frame.jobs.size(), 3u);
    EXPECT_EQ(frame.jobs[0].firstRow, 0);
    EXPECT_EQ(frame.jobs[2].firstRow, 8);
    EXPECT_EQ(frame.jobs[2].rows, 2);
    // Each macroblock: four blocks of DC 0 (2 bits) and EOB (4 bits), and 12
    // bits of side information, all in stream 0; the last job's one
    // coefficient at position 4 moves its EOB to stream 1.
    EXPECT_EQ(frame.jobs[0].bits[0], uint64_t(12 * (4 * 6 + 12)));
    EXPECT_TRUE(frame.jobs[0].streams[1].empty());
    EXPECT_FALSE(frame.jobs[2].streams[1].empty());

    const PackedFrame packed = packFrame(frame, 8, 0xee);
    ASSERT_EQ(packed.jobs.size(), 3u);
    uint32_t end = 0;
    for (size_t k = 0; k < 3; ++k)
        for (int s = 0; s < 4; ++s) {
            if (packed.jobs[k].size[s] == 0) continue;
            EXPECT_EQ(packed.jobs[k].offset[s], end);
            EXPECT_EQ(packed.jobs[k].size[s], frame.jobs[k].streams[s].size());
            for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(packed.bytes[end + packed.jobs[k].size[s] + i], 0xee);
            end += packed.jobs[k].size[s] + 8;
        }
    EXPECT_EQ(packed.bytes.size(), end);
    EXPECT_THROW(encodeMultiStream(CodingProfile::SingleStream, blocks, options), std::invalid_argument);
    options.sideInfoBits = 33;
    EXPECT_THROW(encodeMultiStream(CodingProfile::MultiStream12x12, blocks, options), std::invalid_argument);
}

}  // namespace
}  // namespace vantorix::tools
