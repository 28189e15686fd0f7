// A frame as the test encoder writes it: the coefficient streams of every
// decode job, and their packing into the one buffer a host hands to the
// kernels (each stream followed by readable slack).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vantorix/DecodeRecords.h"

namespace vantorix::tools {

// One decode job: a run of whole macroblock rows.
struct EncodedJob {
    int firstRow = 0;  // first macroblock row of the frame
    int rows = 0;      // macroblock rows
    std::array<std::vector<uint8_t>, 4> streams;  // bytes of each stream; empty = absent
    std::array<uint64_t, 4> bits{};               // bits written to each stream
};

struct EncodedFrame {
    CodingProfile profile = CodingProfile::SingleStream;
    int macroblocksPerRow = 0;
    int macroblockRows = 0;
    int sideInfoBits = 0;  // per macroblock, after its blocks
    std::vector<EncodedJob> jobs;

    // Stream bytes of all jobs (the compressed size, without slack).
    size_t streamBytes() const;
};

// Where job k's streams lie in PackedFrame::bytes (DecodeJob::streamOffset
// and streamSize, the kernel's bitstream argument being bytes.data()).
struct PackedJob {
    std::array<uint32_t, 4> offset{};
    std::array<uint32_t, 4> size{};
};

struct PackedFrame {
    std::vector<uint8_t> bytes;
    std::vector<PackedJob> jobs;
};

// Streams of all jobs back to back, job by job, each followed by `slack`
// bytes of slackFill; at least 8 bytes in all, so the base is readable.
PackedFrame packFrame(const EncodedFrame& frame, uint32_t slack = 8, uint8_t slackFill = 0);

}  // namespace vantorix::tools
