#include "encoder/MultiStreamEncoder.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "encoder/MultiStreamWriter.h"
#include "encoder/StreamLayouts.h"

namespace vantorix::tools {

namespace {

bool isMultiStream(CodingProfile profile) {
    return profile == CodingProfile::MultiStream8x8 || profile == CodingProfile::MultiStream12x12 ||
           profile == CodingProfile::MultiStream12x6;
}

// Gains of an M-point output of an N-sample coded direction: sqrt(M / N),
// times the luma taper of the highest kept frequencies when reduced.
std::vector<double> gains(int m, int n, bool luma) {
    std::vector<double> g(m, std::sqrt(double(m) / n));
    if (luma && m != n) {
        if (m == 4) g[3] *= 0.75;
        if (m == 8) {
            g[6] *= 0.875;
            g[7] *= 0.625;
        }
    }
    return g;
}

}  // namespace

DecodeScale multiStreamReferenceScale(CodingProfile profile) {
    if (!isMultiStream(profile)) throw std::invalid_argument("not a multi-stream profile");
    return profile == CodingProfile::MultiStream12x6 ? DecodeScale::Half : DecodeScale::Full;
}

CodingGeometry multiStreamGeometry(CodingProfile profile) {
    CodingGeometry g;
    switch (profile) {
        case CodingProfile::MultiStream8x8:
            g = {8, 8, 4, 8, gains(8, 8, true), gains(8, 8, true), gains(8, 8, false), gains(4, 4, false)};
            break;
        case CodingProfile::MultiStream12x12:
            g = {12, 12, 6, 12, gains(12, 12, true), gains(12, 12, true), gains(12, 12, false), gains(6, 6, false)};
            break;
        case CodingProfile::MultiStream12x6:
            // Coded blocks 12 wide x 6 high, decoded at Half into 8x8 luma
            // and 8-wide x 4-high colour-difference blocks.
            g = {8, 8, 4, 8, gains(8, 12, true), gains(8, 6, true), gains(8, 12, false), gains(4, 6, false)};
            break;
        default:
            throw std::invalid_argument("not a multi-stream profile");
    }
    return g;
}

EncodedFrame encodeMultiStream(CodingProfile profile, const QuantisedPicture& blocks,
                               const MultiStreamOptions& options) {
    const BlockLayout luma = lumaBlockLayout(profile);
    const BlockLayout chroma = chromaBlockLayout(profile);
    if (!isMultiStream(profile)) throw std::invalid_argument("not a multi-stream profile");
    if (blocks.lumaCount != luma.count || blocks.chromaCount != chroma.count)
        throw std::invalid_argument("blocks are not of the profile's layout");
    if (options.rowsPerJob < 1 || options.sideInfoBits < 0 || options.sideInfoBits > 32)
        throw std::invalid_argument("options");
    const uint32_t sideMask = options.sideInfoBits == 32 ? 0xffffffffu : (1u << options.sideInfoBits) - 1u;

    EncodedFrame frame;
    frame.profile = profile;
    frame.macroblocksPerRow = blocks.macroblocksPerRow;
    frame.macroblockRows = blocks.macroblockRows;
    frame.sideInfoBits = options.sideInfoBits;
    std::vector<int32_t> values(144);
    for (int first = 0; first < blocks.macroblockRows; first += options.rowsPerJob) {
        EncodedJob job;
        job.firstRow = first;
        job.rows = std::min(options.rowsPerJob, blocks.macroblockRows - first);
        MultiStreamWriter writer(4);
        int32_t lumaChain = 0, c1Chain = 0, c2Chain = 0;
        for (int j = first; j < first + job.rows; ++j)
            for (int m = 0; m < blocks.macroblocksPerRow; ++m) {
                const int32_t* macroblock = blocks.macroblock(j, m);
                auto put = [&](const BlockLayout& layout, const int32_t* block, int32_t& chain) {
                    for (int p = 0; p < layout.count; ++p) values[p] = block[layout.scan[p]];
                    writer.putBlock(layout, values.data(), chain);
                };
                put(luma, macroblock, lumaChain);
                put(luma, macroblock + blocks.lumaCount, lumaChain);
                put(chroma, macroblock + 2 * blocks.lumaCount, c1Chain);
                put(chroma, macroblock + 2 * blocks.lumaCount + blocks.chromaCount, c2Chain);
                if (options.sideInfoBits > 0) {
                    const uint32_t value = options.sideInfo ? options.sideInfo(j, m) : 0;
                    writer.putBits(0, value & sideMask, options.sideInfoBits);
                }
            }
        for (int k = 0; k < 4; ++k) {
            job.streams[k] = writer.streamBytes(k, options.padBit);
            job.bits[k] = writer.bitCount(k);
        }
        frame.jobs.push_back(std::move(job));
    }
    return frame;
}

}  // namespace vantorix::tools
