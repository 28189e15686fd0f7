// What a host fills to decode an encoded frame: the frame header, output
// buffers for a whole frame at one decode scale, and one DecodeJob per
// encoded job pointing into them. For tests, benchmarks and the demo host;
// stated from the record layouts alone (no module code).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "encoder/EncodedFrame.h"
#include "vantorix/DecodeRecords.h"

namespace vantorix::tools {

// Output block sizes of a (profile, scale): luma rows, luma columns of a
// macroblock (two blocks), colour-difference rows and columns.
struct OutputBlockDims {
    int lumaRows, lumaColumns, chromaRows, chromaColumns;
};
OutputBlockDims outputBlockDims(CodingProfile profile, DecodeScale scale);

// Entries of one macroblock's coefficient slot at (profile, scale).
int coefficientSlotEntries(CodingProfile profile, DecodeScale scale);

// A header for a multi-stream frame of `profile`: its block shape, the
// side-information level, quality, no DC caps, level-0 matrices, four
// streams, noise levels 1.0 and edge weight pairs (4, 8), (0, 16), (2, 12),
// (6, 4) (side weight, centre weight).
std::unique_ptr<FrameHeader> makeFrameHeader(CodingProfile profile, uint8_t quality, unsigned sideInfoLevel);

// Side-information bits per macroblock that a header implies.
int sideInfoBitsOf(const FrameHeader& header);

// A whole frame's outputs at one scale and its jobs.
struct FrameJobs {
    bool pixels = true;
    int yWidth = 0, yHeight = 0, yStride = 0;  // samples; the planes hold exactly the frame's macroblocks
    int cWidth = 0, cHeight = 0, cStride = 0;
    std::vector<uint16_t> y;
    std::vector<int16_t> c1, c2;
    int slotEntries = 0;  // coefficient output
    std::vector<int16_t> coefficients;
    int sideInfoBytes = 0;
    std::vector<uint8_t> sideInfo;
    std::vector<DecodeJob> jobs;
};

// Buffers (filled with `fill`) and jobs for decoding frame (packed as
// `packed`) at `scale` with pixel or coefficient output; job k's noise state
// is seeded from seed and k. The header must outlive the jobs.
FrameJobs makeFrameJobs(const EncodedFrame& frame, const PackedFrame& packed, const FrameHeader& header,
                        DecodeScale scale, bool pixels, uint64_t seed = 1, uint8_t fill = 0);

}  // namespace vantorix::tools
