// A whole encoded frame decoded as a host does it, for the round-trip tests:
// the decode constants prepared once for the frame at one scale, the kernel
// selected once, then every job of the frame.
#pragma once

#include <cstring>

#include "decoder/DecodeServices.h"
#include "encoder/EncodedFrame.h"
#include "encoder/FrameJobs.h"

namespace vantorix::test {

struct FrameDecoding {
    DecodeConstants constants;
    DecodeKernel kernel;
};

// The constants and the kernel of header's frame at scale, for pixel or
// coefficient output, with the noise fill on or off.
inline FrameDecoding prepareFrameDecoding(const FrameHeader& header, DecodeScale scale, bool pixels, bool noise) {
    DecodeOptions options;
    std::memset(&options, 0, sizeof options);
    options.noiseFillEnabled = noise ? 1 : 0;
    FrameDecoding decoding;
    decoder::prepareDecodeConstants(&decoding.constants, scale, &header, &options);
    decoding.kernel = decoder::selectDecodeKernel(pixels ? kDecodePixelOutput : 0, scale, &header);
    return decoding;
}

// Decodes every job of jobs (made for packed at scale) one after the other;
// false if one failed.
inline bool decodeAll(const FrameHeader& header, const tools::PackedFrame& packed, tools::FrameJobs& jobs,
                      DecodeScale scale, bool noise = false) {
    const FrameDecoding decoding = prepareFrameDecoding(header, scale, jobs.pixels, noise);
    bool ok = true;
    for (DecodeJob& job : jobs.jobs) ok = decoding.kernel(&job, &decoding.constants, packed.bytes.data()) && ok;
    return ok;
}

}  // namespace vantorix::test
