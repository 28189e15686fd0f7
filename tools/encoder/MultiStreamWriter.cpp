/*
 * Writes DC differences and AC run and value pairs as codes into up to four bit streams, and joins
 * the streams into one buffer. Within a block the DC goes to stream 0, and each later symbol to
 * the stream that partition names for the position reached so far, so a reader knows where to look
 * before decoding it.
 */
#include "encoder/MultiStreamWriter.h"

#include <stdexcept>

namespace vantorix::tools {

MultiStreamWriter::MultiStreamWriter(int streamCount) : streamCount_(streamCount) {
    if (streamCount < 1 || streamCount > 4) throw std::invalid_argument("1 to 4 streams");
}

BitWriter& MultiStreamWriter::stream(int index) {
    if (index < 0 || index >= streamCount_) throw std::out_of_range("stream index");
    return streams_[index];
}

void MultiStreamWriter::putDc(int index, int32_t difference) {
    const int category = magnitudeCategory(difference);
    // Category 13 allows differences up to 8191 either way. Testing before the first put leaves
    // the stream unchanged when a value is rejected.
    if (category > 13) throw std::out_of_range("DC difference");
    BitWriter& out = stream(index);
    out.put(dcCode(category));
    out.put(magnitudeBits(difference, category), category);
}

void MultiStreamWriter::putAc(int index, int run, int32_t value) {
    const int category = magnitudeCategory(value);
    // Category 0 would turn run 0 into EOB and run 15 into ZRL, so zeros are expressed through
    // runs.
    if (category == 0 || category > 12) throw std::out_of_range("AC value");
    BitWriter& out = stream(index);
    out.put(acCode(run, category));
    out.put(magnitudeBits(value, category), category);
}

void MultiStreamWriter::putEob(int index) { stream(index).put(eobCode()); }

void MultiStreamWriter::putZrl(int index) { stream(index).put(zrlCode()); }

void MultiStreamWriter::putBits(int index, uint32_t value, int count) { stream(index).put(value, count); }

void MultiStreamWriter::putBlock(const BlockLayout& layout, const int32_t* values, int32_t& dcPredictor) {
    // Unsigned subtraction wraps where a signed one could overflow.
    putDc(0, static_cast<int32_t>(static_cast<uint32_t>(values[0]) - static_cast<uint32_t>(dcPredictor)));
    dcPredictor = values[0];
    int last = 0;  // position of the coefficient placed last
    for (int p = 1; p < layout.count; ++p) {
        if (values[p] == 0) continue;
        int run = p - last - 1;
        // Each ZRL stands for 16 zeros. If position 20 is the first nonzero one after the DC, its
        // run of 19 becomes a ZRL in stream partition[0], then run 3 in partition[16].
        while (run >= 16) {
            putZrl(layout.partition[last]);
            last += 16;
            run -= 16;
        }
        putAc(layout.partition[last], run, values[p]);
        last = p;
    }
    // Covers trailing zeros without any ZRL, and is written even when the last position is
    // nonzero.
    putEob(layout.partition[last]);
}

// Gives 0 for a bad index, where streamBytes throws.
uint64_t MultiStreamWriter::bitCount(int index) const {
    return index >= 0 && index < streamCount_ ? streams_[index].bitCount() : 0;
}

std::vector<uint8_t> MultiStreamWriter::streamBytes(int index, bool padBit) const {
    if (index < 0 || index >= streamCount_) throw std::out_of_range("stream index");
    return streams_[index].bytes(padBit);
}

EncodedStreams MultiStreamWriter::finish(const StreamPacking& packing) const {
    EncodedStreams out;
    out.bytes.assign(packing.leading, packing.slackFill);
    for (int k = 0; k < streamCount_; ++k) {
        const std::vector<uint8_t> bytes = streams_[k].bytes(packing.padBit);
        out.bits[k] = streams_[k].bitCount();
        out.size[k] = static_cast<uint32_t>(bytes.size());
        // Offsets count from the start of the buffer, leading bytes included; an empty stream gets
        // 0 and no slack.
        out.offset[k] = bytes.empty() ? 0 : static_cast<uint32_t>(out.bytes.size());
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
        if (!bytes.empty()) out.bytes.insert(out.bytes.end(), packing.slack, packing.slackFill);
    }
    if (out.bytes.size() < 8) out.bytes.resize(8, packing.slackFill);
    return out;
}

}  // namespace vantorix::tools
