/*
 * Derives block sizes from profile and scale, builds a frame header, and lays out a whole frame's
 * output buffers with one decode job per encoded job. makeFrameJobs sizes the buffers first and
 * then points each job at its own rows and stream ranges. sideInfoBitsOf reads back the level and
 * shape that makeFrameHeader packs into codingFlags.
 */
#include "encoder/FrameJobs.h"

#include <cstring>
#include <stdexcept>

namespace vantorix::tools {

namespace {

// The SplitMix64 step: the addition, the xor-shifts and the odd multipliers can each be undone, so
// different inputs give different outputs.
uint64_t splitMix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

OutputBlockDims outputBlockDims(CodingProfile profile, DecodeScale scale) {
    static const OutputBlockDims table[4][4] = {
        {{8, 16, 4, 8}, {4, 8, 4, 8}, {2, 4, 2, 4}, {1, 2, 1, 2}},
        {{8, 16, 4, 8}, {4, 8, 2, 4}, {2, 4, 1, 2}, {1, 2, 1, 2}},
        {{12, 24, 6, 12}, {8, 16, 4, 8}, {4, 8, 2, 4}, {2, 4, 1, 2}},
        {{6, 24, 6, 12}, {8, 16, 4, 8}, {4, 8, 2, 4}, {2, 4, 1, 2}},
    };
    // The enum values index the table directly, so its rows and columns must keep the order of
    // CodingProfile and DecodeScale.
    const int p = static_cast<int>(profile), s = static_cast<int>(scale);
    if (p < 0 || p > 3 || s < 0 || s > 3) throw std::invalid_argument("profile or scale");
    return table[p][s];
}

int coefficientSlotEntries(CodingProfile profile, DecodeScale scale) {
    if (profile == CodingProfile::MultiStream8x8 && scale == DecodeScale::Eighth) return 6;
    // SingleStream slots keep one size at the scales other than Eighth, although the output blocks
    // shrink.
    if (profile == CodingProfile::SingleStream) return scale == DecodeScale::Eighth ? 12 : 192;
    const OutputBlockDims d = outputBlockDims(profile, scale);
    // lumaColumns already spans both luma blocks, while the chroma size is that of one of two
    // blocks: {4, 8, 2, 4} gives 32 + 2 * 8 = 48.
    return d.lumaRows * d.lumaColumns + 2 * d.chromaRows * d.chromaColumns;
}

std::unique_ptr<FrameHeader> makeFrameHeader(CodingProfile profile, uint8_t quality, unsigned sideInfoLevel) {
    auto header = std::make_unique<FrameHeader>();
    std::memset(header.get(), 0, sizeof(FrameHeader));
    const unsigned shape = profile == CodingProfile::SingleStream ? 0u : static_cast<unsigned>(profile) - 1u;
    header->quality = quality;
    // Bits 1 and 2 hold the level, bits 3 and 4 the shape: level 2 with shape 1 gives 4 | 8 = 12.
    // A level above 3 is cut to its low two bits.
    header->codingFlags = static_cast<uint16_t>(((sideInfoLevel & 3u) << 1) | (shape << 3));
    const uint16_t pairs[4] = {0x0804, 0x1000, 0x0c02, 0x0406};
    for (int k = 0; k < 4; ++k) header->edgeWeights.pair[k] = pairs[k];
    header->lumaNoise = 256;
    header->chromaNoise = 256;
    header->lumaDcCap = 0xffff;
    header->chromaDcCap = 0xffff;
    header->quantLevels = 0;
    header->streamCount = 4;
    header->codingProfile = profile;
    return header;
}

int sideInfoBitsOf(const FrameHeader& header) {
    const int level = (header.codingFlags >> 1) & 3;
    const int shape = (header.codingFlags >> 3) & 3;
    // Level 2 gives 4 * 2 * 2 = 16 bits with shape 1, and 8 with another shape.
    return 4 * level * (shape == 1 ? 2 : 1);
}

FrameJobs makeFrameJobs(const EncodedFrame& frame, const PackedFrame& packed, const FrameHeader& header,
                        DecodeScale scale, bool pixels, uint64_t seed, uint8_t fill) {
    if (packed.jobs.size() != frame.jobs.size()) throw std::invalid_argument("packing of another frame");
    const OutputBlockDims d = outputBlockDims(frame.profile, scale);
    FrameJobs out;
    out.pixels = pixels;
    out.sideInfoBytes = (frame.sideInfoBits + 7) / 8;
    const size_t macroblocks = size_t(frame.macroblocksPerRow) * frame.macroblockRows;
    out.sideInfo.assign(macroblocks * out.sideInfoBytes, fill);
    if (pixels) {
        out.yWidth = out.yStride = frame.macroblocksPerRow * d.lumaColumns;
        out.yHeight = frame.macroblockRows * d.lumaRows;
        out.cWidth = out.cStride = frame.macroblocksPerRow * d.chromaColumns;
        out.cHeight = frame.macroblockRows * d.chromaRows;
        // The strides go into DecodeJob as 16-bit values, where a larger one would be cut off.
        if (out.yStride > 65535 || out.cStride > 65535) throw std::invalid_argument("rows too long for a job");
        // One byte value in every sample.
        out.y.assign(size_t(out.yStride) * out.yHeight, uint16_t(fill * 0x101u));
        out.c1.assign(size_t(out.cStride) * out.cHeight, int16_t(fill * 0x101u));
        out.c2 = out.c1;
    } else {
        out.slotEntries = coefficientSlotEntries(frame.profile, scale);
        // Multiplying by 0x101 repeats the byte: fill 0x2b gives 0x2b2b.
        out.coefficients.assign(macroblocks * out.slotEntries, int16_t(fill * 0x101u));
    }
    for (size_t k = 0; k < frame.jobs.size(); ++k) {
        const EncodedJob& encoded = frame.jobs[k];
        DecodeJob job;
        std::memset(&job, 0, sizeof job);
        const size_t firstMacroblock = size_t(encoded.firstRow) * frame.macroblocksPerRow;
        if (pixels) {
            // Plane offsets count samples: firstRow 2 with 8 luma rows and stride 128 starts at 2
            // * 8 * 128 = 2048.
            job.yPlane = out.y.data() + size_t(encoded.firstRow) * d.lumaRows * out.yStride;
            job.c1Plane = out.c1.data() + size_t(encoded.firstRow) * d.chromaRows * out.cStride;
            job.c2Plane = out.c2.data() + size_t(encoded.firstRow) * d.chromaRows * out.cStride;
        } else {
            job.coefficients = out.coefficients.data() + firstMacroblock * out.slotEntries;
        }
        job.sideInfo = out.sideInfoBytes ? out.sideInfo.data() + firstMacroblock * out.sideInfoBytes : nullptr;
        job.frameHeader = &header;
        // The inputs step by two per job, so the words differ within a frame. Nearby seeds
        // overlap: job 1 of seed 1 and job 0 of seed 3 both use 3 and 4.
        job.noiseState = {splitMix(seed + 2 * k), splitMix(seed + 2 * k + 1)};
        for (int s = 0; s < 4; ++s) {
            job.streamOffset[s] = packed.jobs[k].offset[s];
            job.streamSize[s] = packed.jobs[k].size[s];
        }
        job.macroblocksPerRow = static_cast<uint16_t>(frame.macroblocksPerRow);
        job.macroblockRows = static_cast<uint16_t>(encoded.rows);
        job.sideInfoBits = static_cast<uint8_t>(frame.sideInfoBits);
        job.sideInfoBytes = static_cast<uint8_t>(out.sideInfoBytes);
        job.macroblockPitch = static_cast<uint16_t>(frame.macroblocksPerRow);
        job.yStride = static_cast<uint16_t>(out.yStride);
        job.cStride = static_cast<uint16_t>(out.cStride);
        out.jobs.push_back(job);
    }
    // Moving the result keeps the job pointers valid, as the vectors hand over their storage; the
    // jobs of a copy would still point into the original's buffers.
    return out;
}

}  // namespace vantorix::tools
