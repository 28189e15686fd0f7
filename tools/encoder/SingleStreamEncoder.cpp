#include "encoder/SingleStreamEncoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "encoder/BitWriter.h"
#include "encoder/FrameJobs.h"
#include "encoder/SingleStreamWriter.h"
#include "encoder/StreamLayouts.h"

namespace vantorix::tools {

const int16_t kSingleStreamLumaMatrix[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,   //
    12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,   //
    14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,   //
    24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101,  //
    72, 92, 95, 98, 112, 100, 103, 99,
};

const int16_t kSingleStreamChromaMatrix[32] = {
    17, 18, 24, 47, 99, 99, 99, 99,  //
    18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99,  //
    47, 66, 99, 99, 99, 99, 99, 99,
};

CodingGeometry singleStreamGeometry() {
    return {8, 8, 4, 8, std::vector<double>(8, 1.0), std::vector<double>(8, 1.0), std::vector<double>(8, 1.0),
            std::vector<double>(4, 1.0)};
}

std::unique_ptr<FrameHeader> makeSingleStreamHeader(uint8_t quality, unsigned sideInfoLevel,
                                                    const int16_t* lumaMatrix, const int16_t* chromaMatrix) {
    std::unique_ptr<FrameHeader> header = makeFrameHeader(CodingProfile::SingleStream, quality, sideInfoLevel);
    std::memcpy(header->lumaMatrix, lumaMatrix, sizeof header->lumaMatrix);
    std::memcpy(header->chromaMatrix, chromaMatrix, sizeof header->chromaMatrix);
    header->streamCount = 1;
    return header;
}

EncodedFrame encodeSingleStream(const QuantisedPicture& blocks, const SingleStreamOptions& options) {
    const BlockLayout luma = lumaBlockLayout(CodingProfile::SingleStream);
    const BlockLayout chroma = chromaBlockLayout(CodingProfile::SingleStream);
    if (blocks.lumaCount != luma.count || blocks.chromaCount != chroma.count)
        throw std::invalid_argument("blocks are not of the SingleStream layout");
    if (options.rowsPerJob < 1 || options.sideInfoBits < 0 || options.sideInfoBits > 32)
        throw std::invalid_argument("options");
    const uint32_t sideMask = options.sideInfoBits == 32 ? 0xffffffffu : (1u << options.sideInfoBits) - 1u;

    EncodedFrame frame;
    frame.profile = CodingProfile::SingleStream;
    frame.macroblocksPerRow = blocks.macroblocksPerRow;
    frame.macroblockRows = blocks.macroblockRows;
    frame.sideInfoBits = options.sideInfoBits;
    std::vector<int32_t> values(64);
    for (int first = 0; first < blocks.macroblockRows; first += options.rowsPerJob) {
        EncodedJob job;
        job.firstRow = first;
        job.rows = std::min(options.rowsPerJob, blocks.macroblockRows - first);
        BitWriter writer;
        int32_t lumaChain = 0, c1Chain = 0, c2Chain = 0;
        for (int j = first; j < first + job.rows; ++j)
            for (int m = 0; m < blocks.macroblocksPerRow; ++m) {
                const int32_t* macroblock = blocks.macroblock(j, m);
                auto put = [&](const BlockLayout& layout, const int32_t* block, int32_t& chain) {
                    for (int p = 0; p < layout.count; ++p) values[p] = block[layout.scan[p]];
                    putSingleStreamBlock(writer, layout, values.data(), chain);
                };
                put(luma, macroblock, lumaChain);
                put(luma, macroblock + blocks.lumaCount, lumaChain);
                put(chroma, macroblock + 2 * blocks.lumaCount, c1Chain);
                put(chroma, macroblock + 2 * blocks.lumaCount + blocks.chromaCount, c2Chain);
                if (options.sideInfoBits > 0) {
                    const uint32_t value = options.sideInfo ? options.sideInfo(j, m) : 0;
                    writer.put(value & sideMask, options.sideInfoBits);
                }
            }
        job.streams[0] = writer.bytes(options.padBit);
        job.bits[0] = writer.bitCount();
        frame.jobs.push_back(std::move(job));
    }
    return frame;
}

}  // namespace vantorix::tools
