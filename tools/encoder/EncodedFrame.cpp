/*
 * Adds up the stream bytes of a frame and joins its streams into one buffer, recording where each
 * begins.
 */
#include "encoder/EncodedFrame.h"

namespace vantorix::tools {

size_t EncodedFrame::streamBytes() const {
    size_t total = 0;
    for (const EncodedJob& job : jobs)
        for (const std::vector<uint8_t>& stream : job.streams) total += stream.size();
    return total;
}

PackedFrame packFrame(const EncodedFrame& frame, uint32_t slack, uint8_t slackFill) {
    PackedFrame out;
    for (const EncodedJob& job : frame.jobs) {
        PackedJob packed;
        for (int k = 0; k < 4; ++k) {
            const std::vector<uint8_t>& stream = job.streams[k];
            // An absent stream keeps offset 0 and size 0 and gets no slack.
            if (stream.empty()) continue;
            packed.offset[k] = static_cast<uint32_t>(out.bytes.size());
            packed.size[k] = static_cast<uint32_t>(stream.size());
            out.bytes.insert(out.bytes.end(), stream.begin(), stream.end());
            out.bytes.insert(out.bytes.end(), slack, slackFill);
        }
        out.jobs.push_back(packed);
    }
    // Reached without streams, or with few bytes and little slack: 3 stream bytes with slack 0
    // grow to 8.
    if (out.bytes.size() < 8) out.bytes.resize(8, slackFill);
    return out;
}

}  // namespace vantorix::tools
