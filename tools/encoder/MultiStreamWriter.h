// Writer of the multi-stream coefficient streams: up to four big-endian
// streams, blocks split over them by the partition rule, and the byte buffer
// that a decode job reads (each stream followed by readable slack).
//
// Block format (per stream, symbols appended in block order): the DC
// difference category and value bits in stream 0; then each AC symbol (zero
// run, size category and value bits; ZRL for sixteen zeros; EOB at the end)
// in the stream that the partition names for the position of the last
// coefficient placed (the DC counts as position 0). EOB is written even
// after the last position.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "encoder/BitWriter.h"
#include "encoder/StreamLayouts.h"

namespace vantorix::tools {

// A job's streams packed into one buffer.
struct EncodedStreams {
    std::vector<uint8_t> bytes;        // the buffer; the decoder's bitstream base is bytes.data()
    std::array<uint32_t, 4> offset{};  // DecodeJob::streamOffset
    std::array<uint32_t, 4> size{};    // DecodeJob::streamSize (0 for a stream with no bits)
    std::array<uint64_t, 4> bits{};    // bits written to each stream
};

struct StreamPacking {
    uint32_t leading = 0;    // bytes before the first stream
    uint32_t slack = 8;      // readable bytes after each stream's end
    uint8_t slackFill = 0;   // value of the slack bytes
    bool padBit = true;      // value of the unused bits of each stream's last byte
};

class MultiStreamWriter {
public:
    explicit MultiStreamWriter(int streamCount = 4);

    // Symbols into one stream (0..streamCount - 1).
    void putDc(int stream, int32_t difference);  // |difference| <= 8191
    void putAc(int stream, int run, int32_t value);  // run 0..15, 0 < |value| <= 4095
    void putEob(int stream);
    void putZrl(int stream);
    void putBits(int stream, uint32_t value, int count);  // side information and raw bits

    // A whole block by the partition rule. values[p] is the coefficient at
    // stream position p of layout (values[0] the DC value); the DC is written
    // as the difference from dcPredictor, which is then set to values[0].
    void putBlock(const BlockLayout& layout, const int32_t* values, int32_t& dcPredictor);

    uint64_t bitCount(int stream) const;
    // The bytes of one stream, the unused bits of its last byte set to padBit.
    std::vector<uint8_t> streamBytes(int stream, bool padBit = true) const;
    int streamCount() const { return streamCount_; }

    // Streams back to back in stream order, each followed by packing.slack
    // bytes; at least 8 bytes in all.
    EncodedStreams finish(const StreamPacking& packing = {}) const;

private:
    BitWriter& stream(int index);
    int streamCount_;
    std::array<BitWriter, 4> streams_;
};

}  // namespace vantorix::tools
