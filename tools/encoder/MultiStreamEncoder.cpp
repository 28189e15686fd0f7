#include "encoder/MultiStreamEncoder.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "encoder/JobEncoding.h"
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

// The four streams of one job; side information goes to stream 0.
struct JobStreams {
    MultiStreamWriter writer{4};

    void putBlock(const BlockLayout& layout, const int32_t* values, int32_t& chain) {
        writer.putBlock(layout, values, chain);
    }
    void putSideInfo(uint32_t value, int bits) { writer.putBits(0, value, bits); }
    void finish(EncodedJob& job, bool padBit) const {
        for (int k = 0; k < 4; ++k) {
            job.streams[k] = writer.streamBytes(k, padBit);
            job.bits[k] = writer.bitCount(k);
        }
    }
};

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
    if (!isMultiStream(profile)) throw std::invalid_argument("not a multi-stream profile");
    return encodeJobs<JobStreams>(profile, blocks, options);
}

}  // namespace vantorix::tools
