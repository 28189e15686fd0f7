// The bit reader and the block decoder through streams written by the test
// encoder: every multi-stream member on structured random jobs, then the
// edge cases of the partition rule, overruns, invalid codes and the memory
// that a reader may touch.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decoder/BlockDecoding.h"
#include "decoder/SingleStreamBlockDecoding.h"
#include "encoder/BitWriter.h"
#include "encoder/CoefficientCodes.h"
#include "encoder/MultiStreamWriter.h"
#include "tests/decoder/DequantReference.h"
#include "tests/support/BlockDecoderFunctions.h"
#include "tests/support/GuardedStreams.h"

namespace vantorix::decoder {
namespace {

using P = CodingProfile;
using S = DecodeScale;
using C = BlockComponent;
using DecodeFunction = test::BlockDecodeFunction;
using test::bitPosition;

// The luma and colour-difference members of a profile and scale.
#define MEMBERS(profile, scale) \
    test::kBlockDecoders[static_cast<int>(P::profile) - 1][scale][0], test::kBlockDecoders[static_cast<int>(P::profile) - 1][scale][1]

// The member table as the format states it.
struct Member {
    const char* name;
    CodingProfile profile;
    int scale;
    DecodeFunction luma, chroma;
    int lumaCount;  // 0: the DC-only luma form
    std::vector<uint8_t> lumaScan;
    int chromaCount;
    std::vector<uint8_t> chromaScan;
};

const std::vector<Member>& members() {
    static const std::vector<Member> list = [] {
        return std::vector<Member>{
            {"8x8 Full", P::MultiStream8x8, 0, MEMBERS(MultiStream8x8, 0), 64, tools::squareScan(8), 32, tools::pairScan(4)},
            {"8x8 Half", P::MultiStream8x8, 1, MEMBERS(MultiStream8x8, 1), 16, tools::squareScan(4), 8, tools::pairScan(2)},
            {"8x8 Quarter", P::MultiStream8x8, 2, MEMBERS(MultiStream8x8, 2), 4, tools::squareScan(2), 2, tools::pairScan(1)},
            {"8x8 Eighth", P::MultiStream8x8, 3, MEMBERS(MultiStream8x8, 3), 0, {}, 2, tools::pairScan(1)},
            {"12x12 Full", P::MultiStream12x12, 0, MEMBERS(MultiStream12x12, 0), 144, tools::squareScan(12), 72, tools::pairScan(6)},
            {"12x12 Half", P::MultiStream12x12, 1, MEMBERS(MultiStream12x12, 1), 64, tools::squareScan(8), 32, tools::pairScan(4)},
            {"12x12 Quarter", P::MultiStream12x12, 2, MEMBERS(MultiStream12x12, 2), 16, tools::squareScan(4), 8, tools::pairScan(2)},
            {"12x12 Eighth", P::MultiStream12x12, 3, MEMBERS(MultiStream12x12, 3), 4, tools::squareScan(2), 2, tools::pairScan(1)},
            {"12x6 Half", P::MultiStream12x6, 1, MEMBERS(MultiStream12x6, 1), 64, tools::squareScanRowsSixSevenLast(), 32,
             tools::pairScan(4)},
            {"12x6 Quarter", P::MultiStream12x6, 2, MEMBERS(MultiStream12x6, 2), 16, tools::squareScan(4), 8, tools::pairScan(2)},
            {"12x6 Eighth", P::MultiStream12x6, 3, MEMBERS(MultiStream12x6, 3), 4, tools::squareScan(2), 2, tools::pairScan(1)},
        };
    }();
    return list;
}

const Member& member(CodingProfile profile, int scale) {
    for (const Member& m : members())
        if (m.profile == profile && m.scale == scale) return m;
    throw std::logic_error("no member");
}

using test::reference::dequantised;

BitReader readerOver(const tools::EncodedStreams& streams, int count = 4) {
    BitReader reader;
    initBitReader(reader, streams.bytes.data(), count, streams.offset.data(), streams.size.data());
    return reader;
}

uint64_t streamEnd(const tools::EncodedStreams& streams, int k) { return 8 * uint64_t{streams.offset[k]} + streams.bits[k]; }

// A block's coefficients by stream position, for one of several shapes.
std::vector<int32_t> randomValues(std::mt19937& random, int count, int32_t dc) {
    std::vector<int32_t> values(count, 0);
    values[0] = dc;
    const auto value = [&] {
        const int category = 1 + static_cast<int>(random() % 12);
        const int32_t magnitude = (1 << (category - 1)) + static_cast<int32_t>(random() % (1u << (category - 1)));
        return (random() & 1) ? magnitude : -magnitude;
    };
    switch (random() % 7) {
        case 0:  // lone EOB
            break;
        case 1:  // sparse
            for (int p = 1; p < count; ++p)
                if (random() % 10 == 0) values[p] = value();
            break;
        case 2:  // dense
            for (int p = 1; p < count; ++p)
                if (random() % 10 < 7) values[p] = value();
            break;
        case 3:  // long zero runs (ZRL)
            for (int p = 1 + static_cast<int>(random() % 40); p < count; p += 16 + static_cast<int>(random() % 30))
                values[p] = value();
            break;
        case 4:  // the last position and a few more
            values[count - 1] = value();
            for (int i = 0; i < 3; ++i) values[1 + random() % (count - 1)] = value();
            break;
        case 5:  // the last positions of every reduced scale
            for (const int p : {1, 3, 7, 15, 31, 63, 71})
                if (p < count) values[p] = value();
            break;
        default:  // extremes
            for (int p = 1; p < count; ++p)
                if (random() % 4 == 0) values[p] = (random() & 1) ? 4095 : ((random() & 1) ? -4095 : -1);
            break;
    }
    return values;
}

struct CodedMacroblock {
    std::vector<int32_t> blocks[4];  // luma 0, luma 1, C1, C2
    uint32_t sideInfo;
};

struct CodedJob {
    std::vector<CodedMacroblock> macroblocks;
    tools::EncodedStreams streams;
    int sideInfoBits = 0;
};

CodedJob encodeJob(CodingProfile profile, int count, int sideInfoBits, std::mt19937& random) {
    const tools::BlockLayout layouts[2] = {tools::lumaBlockLayout(profile), tools::chromaBlockLayout(profile)};
    tools::MultiStreamWriter writer(4);
    CodedJob job;
    job.sideInfoBits = sideInfoBits;
    int32_t chains[3] = {0, 0, 0};  // luma, C1, C2
    for (int m = 0; m < count; ++m) {
        CodedMacroblock mb;
        for (int b = 0; b < 4; ++b) {
            int32_t& chain = chains[b < 2 ? 0 : b - 1];
            const int category = static_cast<int>(random() % 14);
            const int32_t difference =
                category == 0 ? 0 : static_cast<int32_t>((1u << (category - 1)) + random() % (1u << (category - 1))) *
                                        ((random() & 1) ? 1 : -1);
            mb.blocks[b] = randomValues(random, layouts[b < 2 ? 0 : 1].count, chain + difference);
            writer.putBlock(layouts[b < 2 ? 0 : 1], mb.blocks[b].data(), chain);
        }
        mb.sideInfo = sideInfoBits ? static_cast<uint32_t>(random()) & ((1u << sideInfoBits) - 1) : 0;
        writer.putBits(0, mb.sideInfo, sideInfoBits);
        job.macroblocks.push_back(std::move(mb));
    }
    tools::StreamPacking packing;
    packing.leading = static_cast<uint32_t>(random() % 5);
    packing.slackFill = static_cast<uint8_t>(random());
    packing.padBit = random() & 1;
    job.streams = writer.finish(packing);
    return job;
}

std::vector<uint32_t> randomFactors(std::mt19937& random) {
    std::vector<uint32_t> factors(144);
    for (uint32_t& f : factors) f = random() % 8 == 0 ? static_cast<uint32_t>(random()) : (1 + random() % 4000) * 2048;
    return factors;
}

constexpr int16_t kNoise = 0x3c3c;
constexpr int kGuard = 8;  // sentinel entries after a block

// Decodes every block of the job with the member and checks each block, the
// DC chains, the side information and where the streams stop.
void decodeAndCheck(const CodedJob& job, const Member& m, const std::vector<uint32_t>& lumaFactors,
                    const std::vector<uint32_t>& chromaFactors) {
    BitReader reader = readerOver(job.streams);
    int32_t chains[3] = {0, 0, 0};
    for (size_t index = 0; index < job.macroblocks.size(); ++index) {
        const CodedMacroblock& mb = job.macroblocks[index];
        for (int b = 0; b < 4; ++b) {
            const bool luma = b < 2;
            const int count = luma ? m.lumaCount : m.chromaCount;
            const std::vector<uint8_t>& scan = luma ? m.lumaScan : m.chromaScan;
            const std::vector<uint32_t>& factors = luma ? lumaFactors : chromaFactors;
            const std::vector<int32_t>& values = mb.blocks[b];
            const int size = count ? count : 1;
            std::vector<int16_t> block(size + kGuard, kNoise);
            std::vector<int16_t> want = block;
            want[0] = dequantised(factors[0], values[0]);
            for (int p = 1; p < std::min<int>(count, static_cast<int>(values.size())); ++p)
                if (values[p] != 0) want[scan[p]] = dequantised(factors[scan[p]], values[p]);

            int32_t& chain = chains[luma ? 0 : b - 1];
            const int32_t result = (luma ? m.luma : m.chroma)(block.data(), factors.data(), reader, chain);
            ASSERT_EQ(result, values[0]) << m.name << " macroblock " << index << " block " << b;
            chain = result;
            ASSERT_EQ(block, want) << m.name << " macroblock " << index << " block " << b;
            ASSERT_EQ(reader.currentStream, 0u);
        }
        ASSERT_EQ(readBits(reader, static_cast<unsigned>(job.sideInfoBits)), mb.sideInfo) << m.name << " " << index;
    }
    // Stream 0 is read completely at every scale; at Full every stream is.
    EXPECT_EQ(bitPosition(reader), streamEnd(job.streams, 0)) << m.name;
    if (m.scale == 0) {
        for (int k = 1; k < 4; ++k) {
            if (job.streams.bits[k] == 0) continue;
            EXPECT_EQ(reader.startBit[k], streamEnd(job.streams, k)) << m.name << " stream " << k;
        }
    }
}

TEST(BlockDecoding, EveryMemberDecodesStructuredRandomJobs) {
    std::mt19937 random(2024);
    const int sideInfoSizes[] = {0, 4, 8, 12, 16, 24};
    for (const CodingProfile profile : {P::MultiStream8x8, P::MultiStream12x12, P::MultiStream12x6})
        for (int trial = 0; trial < 6; ++trial) {
            const CodedJob job = encodeJob(profile, 30, sideInfoSizes[trial], random);
            const std::vector<uint32_t> lumaFactors = randomFactors(random), chromaFactors = randomFactors(random);
            for (int scale = profile == P::MultiStream12x6 ? 1 : 0; scale < 4; ++scale) {
                decodeAndCheck(job, member(profile, scale), lumaFactors, chromaFactors);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
}

// A single block written by hand, with a stream-0 marker after it.
struct HandBlock {
    tools::MultiStreamWriter writer{4};
    tools::EncodedStreams streams;
    static constexpr uint32_t kMarker = 0xa5c;
    void finish() {
        writer.putBits(0, kMarker, 12);
        streams = writer.finish();
    }
};

TEST(BlockDecoding, LoneEobAndDcChain) {
    HandBlock hand;
    hand.writer.putDc(0, 0);  // category 0: the predictor's own value
    hand.writer.putEob(0);
    hand.writer.putDc(0, -1);  // 010 then 0
    hand.writer.putEob(0);
    hand.writer.putDc(0, -8191);  // category 13, thirteen zeros
    hand.writer.putEob(0);
    hand.writer.putDc(0, 8191);
    hand.writer.putEob(0);
    hand.finish();
    BitReader reader = readerOver(hand.streams);
    std::vector<uint32_t> factors(64, 3 * 65536);
    int16_t block[64];
    std::fill(block, block + 64, kNoise);
    EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 123)), 123);
    EXPECT_EQ(block[0], 369);
    for (int i = 1; i < 64; ++i) EXPECT_EQ(block[i], kNoise);
    EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 123)), 122);
    EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 122)), 122 - 8191);
    // The chain wraps in 32 bits (a kernel hands StreamOverrun, 0x7fffffff,
    // on as a predictor after an overrun).
    EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, StreamOverrun)),
              static_cast<int32_t>(0x7fffffffu + 8191u));
    EXPECT_EQ(block[0], dequantised(3 * 65536, static_cast<int32_t>(0x7fffffffu + 8191u)));
    EXPECT_EQ(readBits(reader, 12), HandBlock::kMarker);
}

TEST(BlockDecoding, ZrlAdvancesSixteenAndKeepsTheNoise) {
    // One coefficient at position 40: ZRL (stream 0, p 0 -> 16), ZRL (stream 2,
    // p -> 32), run 7 in stream 3, EOB in stream 3.
    HandBlock hand;
    std::vector<int32_t> values(64, 0);
    values[0] = 5;
    values[40] = -300;
    int32_t predictor = 0;
    hand.writer.putBlock(tools::lumaBlockLayout(P::MultiStream8x8), values.data(), predictor);
    hand.finish();
    EXPECT_GT(hand.streams.bits[2], 0u);
    EXPECT_EQ(hand.streams.bits[1], 0u);
    BitReader reader = readerOver(hand.streams);
    std::vector<uint32_t> factors(64, 65536);
    int16_t block[64];
    std::fill(block, block + 64, kNoise);
    EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0)), 5);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(block[i], i == 0 ? 5 : i == tools::squareScan(8)[40] ? -300 : kNoise) << i;
    EXPECT_EQ(readBits(reader, 12), HandBlock::kMarker);
}

// Where a reduced member ends a block: on the last position of its scale it
// reads (and drops) one more symbol when the partition names a stream below
// K there, and none when it names K or above.
TEST(BlockDecoding, SymbolAfterTheLastPositionOfAReducedScale) {
    struct Case {
        CodingProfile profile;
        int scale;
        bool luma;
        int last, next;  // positions of the last kept coefficient and the next one
        int droppedStream;  // stream that gives up one symbol, or -1
    };
    const Case cases[] = {
        {P::MultiStream8x8, 1, true, 15, 20, 2},    {P::MultiStream8x8, 2, true, 3, 9, 1},
        {P::MultiStream8x8, 1, false, 7, 10, 2},    {P::MultiStream8x8, 2, false, 1, 4, 1},
        {P::MultiStream12x12, 1, true, 63, 70, -1}, {P::MultiStream12x12, 2, true, 15, 20, -1},
        {P::MultiStream12x12, 3, true, 3, 5, -1},   {P::MultiStream12x12, 1, false, 31, 40, -1},
        {P::MultiStream12x6, 1, true, 63, -1, -1},  {P::MultiStream12x6, 2, false, 7, 12, -1},
    };
    for (const Case& c : cases) {
        const tools::BlockLayout layout = c.luma ? tools::lumaBlockLayout(c.profile) : tools::chromaBlockLayout(c.profile);
        HandBlock hand;
        std::vector<int32_t> values(layout.count, 0);
        values[0] = 1;
        values[c.last] = 9;
        if (c.next > 0) values[c.next] = 11;
        int32_t predictor = 0;
        hand.writer.putBlock(layout, values.data(), predictor);
        hand.finish();
        // What the streams hold up to the last kept coefficient: the same
        // block without the later one, less its closing EOB.
        tools::MultiStreamWriter upToLast(4);
        std::vector<int32_t> head = values;
        if (c.next > 0) head[c.next] = 0;
        int32_t headPredictor = 0;
        upToLast.putBlock(layout, head.data(), headPredictor);
        const Member& m = member(c.profile, c.scale);
        const int count = c.luma ? m.lumaCount : m.chromaCount;
        const std::vector<uint8_t>& scan = c.luma ? m.lumaScan : m.chromaScan;
        BitReader reader = readerOver(hand.streams);
        std::vector<uint32_t> factors(144, 65536);
        std::vector<int16_t> block(count, kNoise);
        EXPECT_EQ((c.luma ? m.luma : m.chroma)(block.data(), factors.data(), reader, 0), 1) << m.name;
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(block[i], i == 0 ? 1 : i == scan[c.last] ? 9 : kNoise) << m.name << " index " << i;
        const uint64_t nextSymbol = c.next > 0 ? uint64_t(tools::acCode(c.next - c.last - 1, 4).length + 4) : 4;
        for (int k = 1; k < 4; ++k) {
            const uint64_t consumed = upToLast.bitCount(k) - (k == layout.partition[c.last] ? 4 : 0);
            EXPECT_EQ(reader.startBit[k], 8 * uint64_t{hand.streams.offset[k]} + consumed +
                                              (k == c.droppedStream ? nextSymbol : 0))
                << m.name << " stream " << k;
        }
        EXPECT_EQ(readBits(reader, 12), HandBlock::kMarker) << m.name;
    }
}

TEST(BlockDecoding, RunPastTheBlockEndsItWithoutAStore) {
    // At MultiStream8x8 Half (16 positions) a run from position 10 to 20.
    HandBlock hand;
    std::vector<int32_t> values(64, 0);
    values[10] = 3;
    values[20] = 5;
    int32_t predictor = 0;
    hand.writer.putBlock(tools::lumaBlockLayout(P::MultiStream8x8), values.data(), predictor);
    hand.finish();
    BitReader reader = readerOver(hand.streams);
    std::vector<uint32_t> factors(64, 65536);
    int16_t block[16];
    std::fill(block, block + 16, kNoise);
    EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Half, C::Luma>(block, factors.data(), reader, 0)), 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], i == 0 ? 0 : i == tools::squareScan(4)[10] ? 3 : kNoise) << i;
    // Stream 1 held just the dropped symbol, and is used up.
    EXPECT_EQ(reader.startBit[1], streamEnd(hand.streams, 1));
    EXPECT_EQ(readBits(reader, 12), HandBlock::kMarker);
}

TEST(BlockDecoding, DequantisedValuesKeepTheirLow16Bits) {
    const struct {
        uint32_t factor;
        int32_t value;
        int16_t stored;
    } cases[] = {
        {40 * 65536, 1000, static_cast<int16_t>(40000 - 65536)},
        {0x80000000u, 1, -32768},
        {0x80000000u, -1, -32768},
        {0xffffffffu, 4095, static_cast<int16_t>(dequantised(0xffffffffu, 4095))},
        {0x8000, 1, 1},  // 0.5 rounds up
        {0x8000, -1, 0},  // -0.5 rounds up too
    };
    for (const auto& c : cases) {
        tools::MultiStreamWriter writer(4);
        std::vector<int32_t> values(64, 0);
        values[1] = c.value;
        int32_t predictor = 0;
        writer.putBlock(tools::lumaBlockLayout(P::MultiStream8x8), values.data(), predictor);
        const tools::EncodedStreams streams = writer.finish();
        BitReader reader = readerOver(streams);
        std::vector<uint32_t> factors(64, c.factor);
        int16_t block[64] = {};
        decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0);
        EXPECT_EQ(block[tools::squareScan(8)[1]], c.stored) << c.factor << " x " << c.value;
        EXPECT_EQ(c.stored, dequantised(c.factor, c.value));
    }
}

TEST(BlockDecoding, OverrunsReturnStreamOverrunAndRestoreStreamZero) {
    // A block that reaches stream 2, with a marker after it in stream 0.
    std::vector<int32_t> values(64, 0);
    values[0] = 4;
    values[2] = 1;
    values[20] = 100;  // placed by a stream-1 symbol (after position 2... 14), EOB in stream 2
    values[16] = 7;    // placed by the stream-1 symbol; the one at 20 comes from stream 2
    tools::MultiStreamWriter writer(4);
    int32_t predictor = 0;
    writer.putBlock(tools::lumaBlockLayout(P::MultiStream8x8), values.data(), predictor);
    writer.putBits(0, HandBlock::kMarker, 12);
    tools::EncodedStreams streams = writer.finish();
    ASSERT_GT(streams.size[2], 0u);
    std::vector<uint32_t> factors(64, 65536);
    int16_t block[64];
    // Stream 2 cut short: the overrun happens in stream 2, stream 0 is restored.
    {
        tools::EncodedStreams cut = streams;
        cut.size[2] = 0;  // absent: the first switch to it overruns
        BitReader reader = readerOver(cut);
        EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0)), StreamOverrun);
        EXPECT_EQ(reader.currentStream, 0u);
        EXPECT_EQ(reader.currentEndBit, reader.endBit[0]);
        EXPECT_EQ(readBits(reader, 12), HandBlock::kMarker);
    }
    {
        tools::EncodedStreams cut = streams;
        cut.size[2] = 1;  // the 7-bit symbol plus EOB need more than one byte
        ASSERT_GT(cut.bits[2], 8u);
        BitReader reader = readerOver(cut);
        EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0)), StreamOverrun);
        EXPECT_EQ(reader.currentStream, 0u);
        EXPECT_EQ(readBits(reader, 12), HandBlock::kMarker);
    }
    // Stream 0 cut inside its last code.
    {
        tools::MultiStreamWriter w(4);
        int32_t p = 0;
        std::vector<int32_t> dcOnly(64, 0);
        dcOnly[0] = 3;
        w.putBlock(tools::lumaBlockLayout(P::MultiStream8x8), dcOnly.data(), p);  // DC 011 11, EOB 1010
        tools::EncodedStreams cut = w.finish();
        ASSERT_EQ(cut.bits[0], 9u);
        cut.size[0] = 1;  // the EOB ends one bit past the end
        BitReader reader = readerOver(cut);
        EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0)), StreamOverrun);
    }
    // A block whose streams are all present decodes in full.
    BitReader reader = readerOver(streams);
    EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0)), 4);
    EXPECT_EQ(readBits(reader, 12), HandBlock::kMarker);
}

TEST(BlockDecoding, AbsentStreamsAreUntouchedUntilABlockNeedsThem) {
    // Blocks that end within stream 0 (last coefficient at position 2 at
    // most for luma, none for colour difference), then one that needs
    // stream 1, which the frame does not have.
    tools::MultiStreamWriter writer(4);
    std::vector<int32_t> luma(64, 0), chroma(32, 0);
    int32_t lumaChain = 10, chromaChain = 6;  // every DC difference 0
    luma[0] = 10;
    luma[2] = -3;
    chroma[0] = 6;
    for (int i = 0; i < 5; ++i) {
        writer.putBlock(tools::lumaBlockLayout(P::MultiStream8x8), luma.data(), lumaChain);
        writer.putBlock(tools::chromaBlockLayout(P::MultiStream8x8), chroma.data(), chromaChain);
    }
    luma[5] = 1;
    writer.putBlock(tools::lumaBlockLayout(P::MultiStream8x8), luma.data(), lumaChain);
    const tools::EncodedStreams written = writer.finish();
    ASSERT_GT(written.bits[1], 0u);
    std::vector<std::vector<uint8_t>> bytes(4);
    bytes[0].assign(written.bytes.begin() + written.offset[0], written.bytes.begin() + written.offset[0] + written.size[0]);
    test::GuardedStreams guarded(bytes);  // streams 1 to 3 have no memory at all
    BitReader reader;
    initBitReader(reader, guarded.base(), 4, guarded.offsets(), guarded.sizes());
    std::vector<uint32_t> factors(64, 65536);
    int16_t block[64];
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 10)), 10);
        EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Chroma>(block, factors.data(), reader, 6)), 6);
    }
    EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 10)), StreamOverrun);
    EXPECT_EQ(reader.currentStream, 0u);
}

TEST(BlockDecoding, InvalidCodesAreStreamErrorsThatConsumeNothing) {
    std::vector<uint32_t> factors(64, 65536);
    int16_t block[64];
    // An invalid DC code (1111 1100): nothing is consumed or stored.
    {
        tools::MultiStreamWriter writer(4);
        writer.putBits(0, 0xfc, 8);
        const tools::EncodedStreams streams = writer.finish();
        BitReader reader = readerOver(streams);
        std::fill(block, block + 64, kNoise);
        EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0)), StreamOverrun);
        EXPECT_EQ(bitPosition(reader), 0u);
        EXPECT_EQ(block[0], kNoise);
    }
    // An invalid AC code in stream 0 after the DC.
    {
        tools::MultiStreamWriter writer(4);
        writer.putDc(0, 2);
        const uint64_t dcBits = writer.bitCount(0);
        writer.putBits(0, 0xff82, 16);
        const tools::EncodedStreams streams = writer.finish();
        BitReader reader = readerOver(streams);
        EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0)), StreamOverrun);
        EXPECT_EQ(bitPosition(reader), dcBits);
        EXPECT_EQ(block[0], 2);
    }
    // An invalid AC code in stream 1: stream 1 stops at it, stream 0 is
    // restored and reads on.
    {
        tools::MultiStreamWriter writer(4);
        writer.putDc(0, 0);
        writer.putAc(0, 2, 5);  // lands at position 3: the next symbol is in stream 1
        writer.putBits(0, HandBlock::kMarker, 12);
        writer.putBits(1, 0xffff, 16);
        const tools::EncodedStreams streams = writer.finish();
        BitReader reader = readerOver(streams);
        EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0)), StreamOverrun);
        EXPECT_EQ(reader.currentStream, 0u);
        EXPECT_EQ(reader.startBit[1], 8 * uint64_t{streams.offset[1]});
        EXPECT_EQ(readBits(reader, 12), HandBlock::kMarker);
    }
}

TEST(BitReader, ReadsBitsAcrossRefillsAndClampsTheStreamCount) {
    tools::MultiStreamWriter writer(4);
    std::mt19937 random(5);
    std::vector<std::pair<uint32_t, int>> written;
    for (int i = 0; i < 200; ++i) {
        const int count = static_cast<int>(random() % 33);
        const uint32_t value = count ? static_cast<uint32_t>(random()) >> (32 - count) : 0;
        writer.putBits(0, value, count);
        written.push_back({value, count});
    }
    writer.putBits(3, 0x5, 3);
    const tools::EncodedStreams streams = writer.finish();
    BitReader reader;
    initBitReader(reader, streams.bytes.data(), 9, streams.offset.data(), streams.size.data());
    EXPECT_EQ(reader.streams, 4);  // above 4 counts as 4
    EXPECT_EQ(reader.endBit[3], 8 * uint64_t{streams.offset[3] + streams.size[3]});
    for (const auto& [value, count] : written) ASSERT_EQ(readBits(reader, static_cast<unsigned>(count)), value);
    EXPECT_EQ(bitPosition(reader), streams.bits[0]);
    // Two streams: streams 2 and 3 are absent whatever their sizes.
    initBitReader(reader, streams.bytes.data(), 2, streams.offset.data(), streams.size.data());
    EXPECT_EQ(reader.startBit[3], 0u);
    EXPECT_EQ(reader.endBit[3], 0u);
}

// Garbage and truncated streams, each followed by exactly the 8 readable
// bytes the reader is allowed and then a guard page: decoding on past an
// overrun (as a kernel finishes its macroblock), with side information
// read past the end, never faults.
TEST(BlockDecoding, CorruptStreamsStayWithinTheReadableSlack) {
    std::mt19937 random(99);
    std::vector<uint32_t> factors(144, 65536);
    std::vector<int16_t> block(144);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<std::vector<uint8_t>> bytes(4);
        for (auto& stream : bytes) {
            stream.resize(random() % 24);
            for (uint8_t& b : stream) b = static_cast<uint8_t>(random() % 4 == 0 ? 0xff : random());
        }
        test::GuardedStreams guarded(bytes, 8, static_cast<uint8_t>(random()));
        for (const Member& m : members()) {
            BitReader reader;
            initBitReader(reader, guarded.base(), 1 + static_cast<int>(random() % 4), guarded.offsets(), guarded.sizes());
            int overruns = 0;
            for (int b = 0; b < 40 && overruns < 6; ++b) {
                const int32_t result = ((b % 4) < 2 ? m.luma : m.chroma)(block.data(), factors.data(), reader, 0);
                ASSERT_EQ(reader.currentStream, 0u);
                overruns += result == StreamOverrun;
                if (b % 4 == 3) readBits(reader, 24);
            }
        }
    }
}

TEST(BlockDecoding, SideInformationPastTheEndIsFollowedSafely) {
    // Stream 0: one DC-only block, then 24 bits of side information that the
    // stream's bytes do not hold; the next block must overrun without
    // reading past the 8 bytes after the end.
    tools::MultiStreamWriter writer(4);
    std::vector<int32_t> values(64, 0);
    int32_t predictor = 0;
    writer.putBlock(tools::lumaBlockLayout(P::MultiStream8x8), values.data(), predictor);
    const tools::EncodedStreams written = writer.finish();
    std::vector<std::vector<uint8_t>> bytes(1);
    bytes[0].assign(written.bytes.begin(), written.bytes.begin() + written.size[0]);
    test::GuardedStreams guarded(bytes, 8, 0xff);
    BitReader reader;
    initBitReader(reader, guarded.base(), 1, guarded.offsets(), guarded.sizes());
    std::vector<uint32_t> factors(64, 65536);
    int16_t block[64];
    EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0)), 0);
    for (int i = 0; i < 3; ++i) {
        readBits(reader, 24);
        EXPECT_EQ((decodeBlock<P::MultiStream8x8, S::Full, C::Luma>(block, factors.data(), reader, 0)), StreamOverrun);
    }
}

// ---------------------------------------------------------------------------
// Symbol soups: streams of valid codes in no particular order (runs past a
// block's end, symbols after its last position, ZRL across the bands, blocks
// without EOB, streams cut anywhere), which no encoder writes. Every member
// must agree, block by block, with a plain reading of the rules that takes
// the bits one at a time from memory and matches them against the encoder's
// code lists: the same result, the same block, and the same resting place of
// every stream.

// Bit-by-bit reading: bit p is bit 7 - p mod 8 of byte p / 8 of base.
struct PlainBits {
    const uint8_t* base;
    int bit(uint64_t p) const { return (base[p >> 3] >> (7 - (p & 7))) & 1; }
    uint32_t bits(uint64_t p, int n) const {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 1 | uint32_t(bit(p + i));
        return v;
    }
    // The category of the DC code at p (its length in `length`), -1 for none.
    int dcCategory(uint64_t p, int& length) const {
        for (const tools::DcCodeItem& item : tools::dcCodeList())
            if (bits(p, item.code.length) == item.code.bits) {
                length = item.code.length;
                return item.category;
            }
        return -1;
    }
    const tools::AcCodeItem* acSymbol(uint64_t p) const {
        for (const tools::AcCodeItem& item : tools::acCodeList())
            if (bits(p, item.code.length) == item.code.bits) return &item;
        return nullptr;
    }
};

int32_t extended(uint32_t v, int s) { return s == 0 ? 0 : (v >> (s - 1)) ? int32_t(v) : int32_t(v) - ((1 << s) - 1); }

// The multi-stream reader as positions: where each stream resumes, where it
// ends, and which one is being read.
struct PlainReader {
    PlainBits in;
    uint64_t resume[4], end[4];
    uint64_t position;
    int current = 0;
};

// decodeBlockCoefficients as the rules state it (an invalid code, which the
// module treats as a stream error, consumes nothing and fails the block).
int32_t plainDecode(PlainReader& r, int16_t* block, const uint32_t* dequant, const std::vector<uint8_t>& scan,
                    const std::vector<int8_t>& partition, int count, int limit, int32_t predictor) {
    int length = 0;
    const int category = r.in.dcCategory(r.position, length);
    if (category < 0) return StreamOverrun;
    r.position += length;
    if (r.position > r.end[r.current]) return StreamOverrun;
    const int32_t dc = int32_t(uint32_t(predictor) + uint32_t(extended(r.in.bits(r.position, category), category)));
    r.position += category;
    block[0] = dequantised(dequant[0], dc);
    int32_t result = dc;
    const bool dcOnly = scan.empty();
    for (int p = 0;;) {
        const tools::AcCodeItem* symbol = r.in.acSymbol(r.position);
        if (!symbol) {
            result = StreamOverrun;
            break;
        }
        const int32_t value = extended(r.in.bits(r.position + symbol->code.length, symbol->category), symbol->category);
        r.position += symbol->code.length + symbol->category;
        if (r.position > r.end[r.current]) {
            result = StreamOverrun;
            break;
        }
        if (symbol->run == 0 && symbol->category == 0) break;  // EOB
        p += symbol->run + 1;
        if (!dcOnly) {
            if (p >= count) break;
            if (value != 0) block[scan[p]] = dequantised(dequant[scan[p]], value);
        }
        const int t = partition[p];
        if (t >= limit) break;
        if (t != r.current) {
            r.resume[r.current] = r.position;
            r.current = t;
            r.position = r.resume[t];
        }
    }
    if (r.current != 0) {
        r.resume[r.current] = r.position;
        r.current = 0;
        r.position = r.resume[0];
    }
    return result;
}

// Random valid symbols: DC codes, EOB, ZRL and AC symbols, each with random
// value bits.
void putSoup(tools::BitWriter& out, std::mt19937& random, int symbols) {
    const std::vector<tools::AcCodeItem>& list = tools::acCodeList();
    for (int i = 0; i < symbols; ++i) {
        const unsigned kind = random() % 10;
        if (kind < 2) {
            const int category = int(random() % 14);
            out.put(tools::dcCode(category));
            out.put(random() & ((1u << category) - 1), category);
        } else if (kind < 5) {
            out.put(tools::eobCode());
        } else if (kind < 6) {
            out.put(tools::zrlCode());
        } else {
            const tools::AcCodeItem& item = list[random() % list.size()];
            out.put(item.code);
            out.put(random() & ((1u << item.category) - 1), item.category);
        }
    }
}

// Loosely block-shaped: a DC code, a few symbols, mostly an EOB, and some
// raw bits (side information) between them.
std::vector<uint8_t> blockSoup(std::mt19937& random, int blocks, int symbols, int rawBits) {
    tools::BitWriter out;
    for (int b = 0; b < blocks; ++b) {
        const int category = int(random() % 14);
        out.put(tools::dcCode(category));
        out.put(random() & ((1u << category) - 1), category);
        putSoup(out, random, int(random() % (symbols + 1)));
        if (random() % 8) out.put(tools::eobCode());
        if (random() % 4 == 0) out.put(static_cast<uint32_t>(random()), int(random() % (rawBits + 1)));
    }
    return out.bytes(random() & 1);
}

TEST(BlockDecoding, MembersAgreeWithAPlainReadingOnSymbolSoups) {
    std::mt19937 random(17);
    for (int trial = 0; trial < 1200; ++trial) {
        const Member& m = members()[1 + random() % (members().size() - 1)];
        const tools::BlockLayout layouts[2] = {tools::lumaBlockLayout(m.profile), tools::chromaBlockLayout(m.profile)};
        // Stream 0 shaped like blocks, streams 1 to 3 symbols only; some
        // absent, some cut short; random bytes after each.
        std::vector<uint8_t> bytes;
        uint32_t offsets[4], sizes[4];
        for (int k = 0; k < 4; ++k) {
            std::vector<uint8_t> stream;
            if (k == 0) {
                stream = blockSoup(random, 40, 4, 20);
            } else {
                tools::BitWriter out;
                putSoup(out, random, 20 + int(random() % 300));
                stream = out.bytes(random() & 1);
            }
            if (random() % 12 == 0) stream.clear();
            if (!stream.empty() && random() % 10 == 0) stream.resize(random() % stream.size());
            offsets[k] = stream.empty() ? uint32_t(random() % 3) : uint32_t(bytes.size());
            sizes[k] = uint32_t(stream.size());
            bytes.insert(bytes.end(), stream.begin(), stream.end());
            for (int i = 0; i < 16; ++i) bytes.push_back(uint8_t(random()));
        }
        const int streams = 1 + int(random() % 4);
        BitReader reader;
        initBitReader(reader, bytes.data(), streams, offsets, sizes);
        PlainReader plain{{bytes.data()}, {}, {}, 0};
        for (int k = 0; k < 4; ++k) {
            const bool present = k < streams && sizes[k] != 0;
            plain.resume[k] = present ? 8 * uint64_t{offsets[k]} : 0;
            plain.end[k] = present ? 8 * (uint64_t{offsets[k]} + sizes[k]) : 0;
        }
        plain.position = plain.resume[0];
        std::vector<uint32_t> factors(144);
        for (uint32_t& f : factors) f = static_cast<uint32_t>(random());
        int32_t chains[2] = {int32_t(random()), int32_t(random())};
        for (int b = 0; b < 24; ++b) {
            const bool luma = b % 4 < 2;
            std::vector<int16_t> want(160, kNoise), got(160, kNoise);
            int32_t& chain = chains[luma ? 0 : 1];
            const int32_t expected = plainDecode(plain, want.data(), factors.data(), luma ? m.lumaScan : m.chromaScan,
                                                 layouts[luma ? 0 : 1].partition,
                                                 luma ? m.lumaCount : m.chromaCount, 4 - m.scale, chain);
            const int32_t result = (luma ? m.luma : m.chroma)(got.data(), factors.data(), reader, chain);
            ASSERT_EQ(result, expected) << m.name << " trial " << trial << " block " << b;
            if (result == StreamOverrun) break;  // a kernel reads nothing more
            ASSERT_EQ(got, want) << m.name << " trial " << trial << " block " << b;
            ASSERT_EQ(bitPosition(reader), plain.position) << m.name << " trial " << trial << " block " << b;
            for (int k = 1; k < 4; ++k) ASSERT_EQ(reader.startBit[k], plain.resume[k]) << m.name << " stream " << k;
            chain = result;
            if (b % 4 == 3) {
                const int count = int(random() % 25);
                ASSERT_EQ(readBits(reader, unsigned(count)), plain.in.bits(plain.position, count));
                plain.position += count;
            }
        }
    }
}

// The single-stream decoder on soups: positions wrap modulo the block's
// positions, ZP4Eighth drops what it marks, only EOB ends a block.
int32_t plainDecodeSingle(PlainBits in, uint64_t& position, uint64_t end, int16_t* block, const uint32_t* dequant,
                          const std::vector<uint8_t>* scan, int32_t predictor) {
    int length = 0;
    const int category = in.dcCategory(position, length);
    if (category < 0) return StreamOverrun;
    position += length;
    if (position > end) return StreamOverrun;
    const int32_t dc = int32_t(uint32_t(predictor) + uint32_t(extended(in.bits(position, category), category)));
    position += category;
    block[0] = dequantised(dequant[0], dc);
    for (int p = 0;;) {
        const tools::AcCodeItem* symbol = in.acSymbol(position);
        if (!symbol) return StreamOverrun;
        const int32_t value = extended(in.bits(position + symbol->code.length, symbol->category), symbol->category);
        position += symbol->code.length + symbol->category;
        if (position > end) return StreamOverrun;
        if (symbol->run == 0 && symbol->category == 0) return dc;  // EOB
        if (!scan) continue;                                       // DC-only form
        p = (p + symbol->run + 1) % int(scan->size());
        const int index = (*scan)[p];
        if (index != 255 && value != 0) block[index] = dequantised(dequant[index], value);
    }
}

TEST(BlockDecoding, SingleStreamFormsAgreeWithAPlainReadingOnSymbolSoups) {
    const std::vector<uint8_t> z8 = tools::zigzagScan8(), zp4 = tools::zigzagPairScan4();
    std::vector<uint8_t> zp4Eighth = zp4;  // row 0, columns 0, 1, 3, 5, 7
    for (uint8_t& index : zp4Eighth)
        if (!(index % 4 == 0 && (index / 4 == 0 || index / 4 % 2 == 1))) index = 255;
    std::mt19937 random(23);
    for (int trial = 0; trial < 1200; ++trial) {
        std::vector<uint8_t> bytes = blockSoup(random, 40, 40, 24);
        if (random() % 3 == 0) bytes.resize(random() % (bytes.size() + 1));
        const uint32_t size = uint32_t(bytes.size());
        for (int i = 0; i < 40; ++i) bytes.push_back(uint8_t(random()));
        SingleStreamReader reader = startSingleStreamReader(bytes.data(), 0, size);
        uint64_t position = 0;
        std::vector<uint32_t> factors(64);
        for (uint32_t& f : factors) f = static_cast<uint32_t>(random());
        int32_t predictor = int32_t(random());
        for (int b = 0; b < 40; ++b) {
            std::vector<int16_t> want(80, kNoise), got(80, kNoise);
            const unsigned form = random() % 4;  // luma, colour difference, at Eighth, DC only
            const std::vector<uint8_t>* scans[4] = {&z8, &zp4, &zp4Eighth, nullptr};
            const int32_t expected = plainDecodeSingle(PlainBits{bytes.data()}, position, 8 * uint64_t{size},
                                                       want.data(), factors.data(), scans[form], predictor);
            int32_t result;
            switch (form) {
                case 0: result = decodeBlockSingleStream<64, false>(got.data(), factors.data(), reader, z8.data(), predictor); break;
                case 1: result = decodeBlockSingleStream<32, false>(got.data(), factors.data(), reader, zp4.data(), predictor); break;
                case 2:
                    result = decodeBlockSingleStream<32, true>(got.data(), factors.data(), reader, zp4Eighth.data(), predictor);
                    break;
                default: result = decodeDcOnlyBlockSingleStream(got.data(), factors.data(), reader, predictor); break;
            }
            ASSERT_EQ(result, expected) << "trial " << trial << " block " << b << " form " << form;
            if (result == StreamOverrun) break;
            ASSERT_EQ(got, want) << "trial " << trial << " block " << b << " form " << form;
            ASSERT_EQ(reader.position(), position) << "trial " << trial << " block " << b;
            predictor = result;
            if (random() % 3 == 0) {  // side information: at most 24 bits, always in the window
                const unsigned count = unsigned(random() % 25);
                ASSERT_EQ(reader.take(count), PlainBits{bytes.data()}.bits(position, int(count)));
                position += count;
            }
        }
    }
}

}  // namespace
}  // namespace vantorix::decoder
