// The test encoder's stream writers: bit order, padding, the partition rule
// and the packed buffer that decode jobs read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/MultiStreamWriter.h"
#include "encoder/SingleStreamWriter.h"

namespace vantorix::tools {
namespace {

// The bits of a stream as text, first bit first.
std::string bitsOf(const EncodedStreams& streams, int k) {
    std::string text;
    for (uint64_t i = 0; i < streams.bits[k]; ++i) {
        const uint8_t byte = streams.bytes[streams.offset[k] + i / 8];
        text += ((byte >> (7 - i % 8)) & 1) ? '1' : '0';
    }
    return text;
}

std::string codeText(HuffmanCode code) {
    std::string text;
    for (int i = code.length - 1; i >= 0; --i) text += ((code.bits >> i) & 1) ? '1' : '0';
    return text;
}

TEST(StreamWriter, BitsGoMostSignificantFirstAndTheLastByteIsPadded) {
    BitWriter writer;
    writer.put(0b101, 3);
    writer.put(0x1ff, 9);
    writer.put(0, 0);
    EXPECT_EQ(writer.bitCount(), 12u);
    EXPECT_EQ(writer.bytes(true), (std::vector<uint8_t>{0xbf, 0xff}));
    EXPECT_EQ(writer.bytes(false), (std::vector<uint8_t>{0xbf, 0xf0}));
    EXPECT_EQ(magnitudeCategory(0), 0);
    EXPECT_EQ(magnitudeCategory(-4095), 12);
    EXPECT_EQ(magnitudeBits(-1, 1), 0u);
    EXPECT_EQ(magnitudeBits(-5, 3), 2u);  // -5 + 7
    EXPECT_EQ(magnitudeBits(5, 3), 5u);
}

TEST(StreamWriter, BlocksFollowThePartitionRule) {
    // 8x8 luma: positions 1 and 20. After the DC (position 0, stream 0) the
    // symbol placing position 1 goes to stream 0; from position 1 (stream 0)
    // a ZRL reaches 17; from 17 (stream 2) run 2 places 20; EOB after 20 is
    // in stream 2 as well.
    MultiStreamWriter writer(4);
    std::vector<int32_t> values(64, 0);
    values[0] = 3;
    values[1] = -2;
    values[20] = 6;
    int32_t predictor = 1;
    writer.putBlock(lumaBlockLayout(CodingProfile::MultiStream8x8), values.data(), predictor);
    EXPECT_EQ(predictor, 3);
    const EncodedStreams streams = writer.finish();
    EXPECT_EQ(bitsOf(streams, 0), "01110" + codeText(acCode(0, 2)) + "01" + codeText(zrlCode()));
    EXPECT_EQ(bitsOf(streams, 1), "");
    EXPECT_EQ(bitsOf(streams, 2), codeText(acCode(2, 3)) + "110" + codeText(eobCode()));
    EXPECT_EQ(bitsOf(streams, 3), "");
}

TEST(StreamWriter, PackedBuffersKeepSlackAfterEveryStream) {
    MultiStreamWriter writer(3);
    writer.putBits(0, 0x3, 2);
    writer.putBits(2, 0xabcd, 16);
    StreamPacking packing;
    packing.leading = 3;
    packing.slack = 8;
    packing.slackFill = 0xee;
    const EncodedStreams streams = writer.finish(packing);
    EXPECT_EQ(streams.offset[0], 3u);
    EXPECT_EQ(streams.size[0], 1u);
    EXPECT_EQ(streams.size[1], 0u);  // no bits: absent
    EXPECT_EQ(streams.offset[2], 3u + 1u + 8u);
    EXPECT_EQ(streams.size[2], 2u);
    EXPECT_EQ(streams.size[3], 0u);
    EXPECT_EQ(streams.bytes.size(), 3u + 1u + 8u + 2u + 8u);
    EXPECT_EQ(streams.bytes[3], 0xff);  // 11 then padding ones
    EXPECT_EQ(streams.bytes[4], 0xee);
    EXPECT_EQ(streams.bytes[streams.offset[2]], 0xab);
    EXPECT_EQ(streams.bytes.back(), 0xee);
    // Even an empty job's buffer has 8 readable bytes at its start.
    EXPECT_EQ(MultiStreamWriter(1).finish().bytes.size(), 8u);
}

TEST(StreamWriter, SingleStreamBlocksAlwaysEndWithEob) {
    BitWriter writer;
    std::vector<int32_t> values(64, 0);
    values[0] = -1;
    values[63] = 1;
    int32_t predictor = 0;
    putSingleStreamBlock(writer, lumaBlockLayout(CodingProfile::SingleStream), values.data(), predictor);
    std::string expected = codeText(dcCode(1)) + "0";
    for (int i = 0; i < 3; ++i) expected += codeText(zrlCode());
    expected += codeText(acCode(14, 1)) + "1" + codeText(eobCode());
    std::string got;
    const std::vector<uint8_t> bytes = writer.bytes();
    for (uint64_t i = 0; i < writer.bitCount(); ++i) got += ((bytes[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
    EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace vantorix::tools
