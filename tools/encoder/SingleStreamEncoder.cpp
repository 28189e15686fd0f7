/*
 * Supplies the SingleStream profile's geometry, default matrices and header, and writes its
 * quantised blocks. encodeSingleStream passes JobStream to encodeJobs as the type that turns
 * blocks and side information into a job's bits. Its blocks must be quantised with
 * singleStreamGeometry, whose sizes match the profile's layouts.
 */
#include "encoder/SingleStreamEncoder.h"

#include <cstring>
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

namespace {

// The one stream of a job: blocks closed by EOB, side information after each
// macroblock.
struct JobStream {
    BitWriter writer;

    // chain carries the DC predictor from one block to the next, so blocks sharing a chain must be
    // put in stream order.
    void putBlock(const BlockLayout& layout, const int32_t* values, int32_t& chain) {
        putSingleStreamBlock(writer, layout, values, chain);
    }
    void putSideInfo(uint32_t value, int bits) { writer.put(value, bits); }
    // Fills entry 0 alone, in keeping with the header's streamCount of 1.
    void finish(EncodedJob& job, bool padBit) const {
        job.streams[0] = writer.bytes(padBit);
        job.bits[0] = writer.bitCount();
    }
};

}  // namespace

// Gains are indexed by frequency, H along columns and V along rows, so only the last vector,
// chroma V, has four entries.
CodingGeometry singleStreamGeometry() {
    return {8, 8, 4, 8, std::vector<double>(8, 1.0), std::vector<double>(8, 1.0), std::vector<double>(8, 1.0),
            std::vector<double>(4, 1.0)};
}

std::unique_ptr<FrameHeader> makeSingleStreamHeader(uint8_t quality, unsigned sideInfoLevel,
                                                    const int16_t* lumaMatrix, const int16_t* chromaMatrix) {
    std::unique_ptr<FrameHeader> header = makeFrameHeader(CodingProfile::SingleStream, quality, sideInfoLevel);
    // The header field sets the length copied, so the matrix passed in must be at least that
    // large.
    std::memcpy(header->lumaMatrix, lumaMatrix, sizeof header->lumaMatrix);
    std::memcpy(header->chromaMatrix, chromaMatrix, sizeof header->chromaMatrix);
    header->streamCount = 1;
    return header;
}

EncodedFrame encodeSingleStream(const QuantisedPicture& blocks, const SingleStreamOptions& options) {
    return encodeJobs<JobStream>(CodingProfile::SingleStream, blocks, options);
}

}  // namespace vantorix::tools
