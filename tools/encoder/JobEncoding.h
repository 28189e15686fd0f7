// The walk that the stream layers of the test encoder share: a frame's
// macroblock rows cut into decode jobs, and each job's macroblocks written in
// row order by a stream writer of the layer's own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "encoder/EncodedFrame.h"
#include "encoder/PictureQuantiser.h"
#include "encoder/StreamLayouts.h"

namespace vantorix::tools {

// How a frame is cut into jobs, and the bits after each macroblock's blocks.
struct JobOptions {
    int rowsPerJob = 1;    // macroblock rows per job (the last job may have fewer)
    int sideInfoBits = 0;  // 0 to 32 bits per macroblock
    // Side-information value of macroblock (row, column) of the frame, of
    // which the low sideInfoBits bits are written; empty: 0.
    std::function<uint32_t(int row, int column)> sideInfo;
    bool padBit = true;  // value of the unused bits of each stream's last byte
};

// Writes blocks, laid out as the profile's lumaBlockLayout and
// chromaBlockLayout, job by job. Each job gets a fresh Writer and three DC
// chains (luma, C1, C2) starting at 0; each macroblock goes luma block 0,
// luma block 1, C1, C2, each by writer.putBlock(layout, values, chain) with
// values by stream position, then, when sideInfoBits is not 0, its side
// information by writer.putSideInfo(value, sideInfoBits); at the end of the
// job writer.finish(job, padBit) stores the job's streams and bit counts.
template <class Writer>
EncodedFrame encodeJobs(CodingProfile profile, const QuantisedPicture& blocks, const JobOptions& options) {
    const BlockLayout luma = lumaBlockLayout(profile);
    const BlockLayout chroma = chromaBlockLayout(profile);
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
    std::vector<int32_t> values(size_t(std::max(luma.count, chroma.count)));
    for (int first = 0; first < blocks.macroblockRows; first += options.rowsPerJob) {
        EncodedJob job;
        job.firstRow = first;
        job.rows = std::min(options.rowsPerJob, blocks.macroblockRows - first);
        Writer writer;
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
                    writer.putSideInfo(value & sideMask, options.sideInfoBits);
                }
            }
        writer.finish(job, options.padBit);
        frame.jobs.push_back(std::move(job));
    }
    return frame;
}

}  // namespace vantorix::tools
