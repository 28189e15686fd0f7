// The multi-stream decode kernels as selectDecodeKernel hands them out:
// every (profile, scale, side-information level, output kind) on random
// sparse jobs written by the test encoder, against the outputs restated in
// MultiStreamReference.h, with every output buffer inside sentinel margins
// against a guard page and every stream followed by exactly the 8 readable
// bytes a host keeps; then the edge cases of the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decoder/DecodeServices.h"
#include "encoder/FrameJobs.h"
#include "encoder/MultiStreamWriter.h"
#include "tests/decoder/MultiStreamReference.h"
#include "tests/support/GuardedStreams.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::decoder {
namespace {

using namespace test::reference::multistream;

using P = CodingProfile;

struct Case {
    CodingProfile profile;
    int scale;
    int level;  // sideInfoLevel
    bool pixels;
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
    const char* profiles[] = {"", "8x8", "12x12", "12x6"};
    const char* scales[] = {"Full", "Half", "Quarter", "Eighth"};
    const Case& c = info.param;
    return std::string("MultiStream") + profiles[int(c.profile)] + scales[c.scale] + "Level" +
           std::to_string(c.level) + (c.pixels ? "Pixels" : "Coefficients");
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const MemberCase& memberCase : memberCases())
        for (int level = 0; level < 4; ++level)
            for (const bool pixels : {true, false}) {
                // 24 bits per macroblock: only the coefficient members decode
                // such frames (no smoothing member reads three bytes).
                if (pixels && level == 3 && memberCase.profile == P::MultiStream12x12) continue;
                cases.push_back({memberCase.profile, memberCase.scale, level, pixels});
            }
    return cases;
}

// A frame header and constants for a random quality, levels and noise.
struct Frame {
    std::unique_ptr<FrameHeader> header;
    DecodeOptions options;
    DecodeConstants constants;
};

Frame randomFrame(std::mt19937_64& random, CodingProfile profile, int scale, int level, bool noise) {
    Frame frame;
    frame.header = tools::makeFrameHeader(profile, uint8_t(random() % 64), unsigned(level));
    frame.header->quantLevels = uint8_t(random() % 5 | (random() % 5) << 4);
    frame.header->lumaNoise = uint16_t(random() % 1024);
    frame.header->chromaNoise = uint16_t(random() % 1024);
    if (random() % 2) frame.header->lumaDcCap = uint16_t(random() % 4096);
    std::memset(&frame.options, 0, sizeof frame.options);
    frame.options.noiseFillEnabled = noise ? 1 : 0;
    prepareDecodeConstants(&frame.constants, static_cast<DecodeScale>(scale), frame.header.get(), &frame.options);
    return frame;
}

// Everything a kernel call may write, each a padded output (sentinels around
// the image, a guard page after), for K x R macroblocks at macroblock pitch
// K + 1: the three planes, and the coefficient slots and side-information
// slots as one-row images.
constexpr uint8_t kSentinelByte = 0xa5;
constexpr size_t kPad = 32, kPadRows = 2;

std::unique_ptr<test::PaddedOutput> padded(size_t rows, size_t rowBytes, size_t pad = kPad) {
    return std::make_unique<test::PaddedOutput>(rows, rowBytes, kSentinelByte, pad, kPadRows);
}

// An output of the same shape as `shape` holding `image` (rows of rowBytes
// bytes, tightly packed; sentinels where image is shorter).
template <class T>
std::unique_ptr<test::PaddedOutput> holding(const test::PaddedOutput& shape, const std::vector<T>& image) {
    auto out = padded(shape.rows(), shape.rowBytes());
    const size_t bytes = image.size() * sizeof(T);
    for (size_t r = 0; r < shape.rows() && r * shape.rowBytes() < bytes; ++r)
        std::memcpy(out->data() + r * out->pitch(), reinterpret_cast<const uint8_t*>(image.data()) + r * shape.rowBytes(),
                    std::min(shape.rowBytes(), bytes - r * shape.rowBytes()));
    return out;
}

// True when `out` holds only sentinels.
::testing::AssertionResult untouched(const test::PaddedOutput& out) {
    return test::samePaddedOutput(out, *padded(out.rows(), out.rowBytes()));
}

struct Outputs {
    std::unique_ptr<test::PaddedOutput> y, c1, c2, coefficients, sideInfo;
    int pitch;

    // pad: sentinel bytes left and right of every plane row (even), which
    // also sets where the planes' rows start relative to 8- and 16-byte
    // boundaries.
    Outputs(const MemberCase& memberCase, int perRow, int rows, int sideInfoBytes, size_t pad = kPad)
        : y(padded(size_t(rows * memberCase.lumaRows), 2 * size_t(perRow * 2 * memberCase.lumaWidth), pad)),
          c1(padded(size_t(rows * memberCase.chromaRows), 2 * size_t(perRow * memberCase.chromaWidth), pad)),
          c2(padded(size_t(rows * memberCase.chromaRows), 2 * size_t(perRow * memberCase.chromaWidth), pad)),
          coefficients(padded(1, 2 * size_t(perRow + 1) * rows * memberCase.slotEntries())),
          sideInfo(padded(1, size_t(perRow + 1) * rows * sideInfoBytes)),
          pitch(perRow + 1) {}

    uint16_t* yPlane() { return y->as<uint16_t>(); }
    int16_t* c1Plane() { return c1->as<int16_t>(); }
    int16_t* c2Plane() { return c2->as<int16_t>(); }
    int16_t* coefficientSlots() { return coefficients->as<int16_t>(); }
    uint8_t* sideInfoSlots() { return sideInfo->data(); }
};

DecodeJob jobFor(Outputs& out, const FrameHeader& header, const test::GuardedStreams& streams, const CodedJob& coded,
                 NoiseState seed, bool pixels) {
    DecodeJob job;
    std::memset(&job, 0x5c, sizeof job);  // host data the kernel must not need
    if (pixels) {
        job.yPlane = out.yPlane();
    } else {
        job.coefficients = out.coefficientSlots();
    }
    job.c1Plane = out.c1Plane();
    job.c2Plane = out.c2Plane();
    job.sideInfo = out.sideInfoSlots();
    job.frameHeader = &header;
    job.noiseState = seed;
    for (int k = 0; k < 4; ++k) {
        job.streamOffset[k] = streams.offsets()[k];
        job.streamSize[k] = streams.sizes()[k];
    }
    job.macroblocksPerRow = uint16_t(coded.perRow);
    job.macroblockRows = uint16_t(coded.rows);
    job.sideInfoBits = uint8_t(coded.sideInfoBits);
    job.sideInfoBytes = uint8_t((coded.sideInfoBits + 7) / 8);
    job.macroblockPitch = uint16_t(out.pitch);
    job.yStride = uint16_t(out.y->stride<uint16_t>());
    job.cStride = uint16_t(out.c1->stride<int16_t>());
    return job;
}

std::vector<std::vector<uint8_t>> streamsOf(const tools::EncodedFrame& frame) {
    return {frame.jobs[0].streams.begin(), frame.jobs[0].streams.end()};
}

std::vector<std::vector<uint8_t>> streamsOf(const tools::MultiStreamWriter& writer) {
    std::vector<std::vector<uint8_t>> bytes;
    for (int k = 0; k < 4; ++k) bytes.push_back(writer.streamBytes(k));
    return bytes;
}

// Constants whose every 16.16 factor is 1.0, without noise: a stored
// coefficient is the coded value itself.
DecodeConstants unitConstants() {
    DecodeConstants constants;
    std::memset(&constants, 0, sizeof constants);
    for (int i = 0; i < 144; ++i) constants.lumaDequantFixed[i] = constants.chromaDequantFixed[i] = 0x10000;
    return constants;
}

// Checks every byte the kernel may have written against the expected job.
void expectOutputs(Outputs& out, const ReferenceJob& want, const MemberCase& memberCase, const CodedJob& coded, bool pixels,
                   const char* what) {
    if (pixels) {
        EXPECT_TRUE(test::samePaddedOutput(*out.y, *holding(*out.y, want.y), 2)) << what << ": Y";
        EXPECT_TRUE(test::samePaddedOutput(*out.c1, *holding(*out.c1, want.c1), 2)) << what << ": C1";
        EXPECT_TRUE(test::samePaddedOutput(*out.c2, *holding(*out.c2, want.c2), 2)) << what << ": C2";
        EXPECT_TRUE(untouched(*out.coefficients)) << what << ": coefficients";
    } else {
        std::vector<int16_t> all(out.coefficients->rowBytes() / 2, int16_t(kSentinelByte * 0x101));
        for (int j = 0; j < coded.rows; ++j)
            for (int m = 0; m < coded.perRow; ++m)
                std::memcpy(&all[(size_t(j) * out.pitch + m) * memberCase.slotEntries()],
                            &want.coefficients[(size_t(j) * coded.perRow + m) * memberCase.slotEntries()],
                            2 * size_t(memberCase.slotEntries()));
        EXPECT_TRUE(test::samePaddedOutput(*out.coefficients, *holding(*out.coefficients, all), 2))
            << what << ": coefficient entries";
        // Planes untouched.
        EXPECT_TRUE(untouched(*out.c1)) << what << ": C1";
        EXPECT_TRUE(untouched(*out.c2)) << what << ": C2";
    }
    const int bytes = (coded.sideInfoBits + 7) / 8;
    std::vector<uint8_t> side(out.sideInfo->rowBytes(), kSentinelByte);
    if (!want.sideInfo.empty())
        for (int j = 0; j < coded.rows; ++j)
            for (int m = 0; m < coded.perRow; ++m)
                std::memcpy(&side[(size_t(j) * out.pitch + m) * bytes],
                            &want.sideInfo[(size_t(j) * coded.perRow + m) * bytes], bytes);
    EXPECT_TRUE(test::samePaddedOutput(*out.sideInfo, *holding(*out.sideInfo, side))) << what << ": side information";
}

class MultiStreamKernels : public testing::TestWithParam<Case> {};

TEST_P(MultiStreamKernels, DecodeRandomSparseJobsExactly) {
    const Case c = GetParam();
    const MemberCase& memberCase = memberCaseOf(c.profile, c.scale);
    std::mt19937_64 random(1000 + 97 * int(c.profile) + 13 * c.scale + 3 * c.level + c.pixels);
    for (int round = 0; round < 6; ++round) {
        // Up to 4 x 4 macroblocks, so that both smoothing passes act.
        const int perRow = 1 + int(random() % 4), rows = 1 + int(random() % 4);
        const Frame frame = randomFrame(random, c.profile, c.scale, c.level, round % 3 != 2);
        const int sideBits = tools::sideInfoBitsOf(*frame.header);
        ASSERT_EQ(sideBits, sideInfoBitsFor(c.profile, c.level));
        const CodedJob coded = randomCodedJob(random, c.profile, perRow, rows, sideBits);
        const test::GuardedStreams streams(streamsOf(encodeJob(coded)), 8, uint8_t(random()));
        const int column = (sideBits + 7) / 8;
        // Pads of 32 to 38 bytes: plane rows start at every even address
        // modulo 8 over the rounds, so that no store may count on more than
        // the samples' own 2-byte alignment (the sanitizer build checks).
        Outputs out(memberCase, perRow, rows, column, kPad + 2 * size_t(round % 4));
        const NoiseState seed = {random(), random()};
        DecodeJob job = jobFor(out, *frame.header, streams, coded, seed, c.pixels);
        const DecodeJob before = job;

        const DecodeKernel kernel = selectDecodeKernel(c.pixels ? kDecodePixelOutput : 0,
                                                       static_cast<DecodeScale>(c.scale), frame.header.get());
        ASSERT_TRUE(kernel(&job, &frame.constants, streams.base()));

        const ReferenceJob want = decodedJob(memberCase, coded, frame.constants, *frame.header, seed, c.pixels, column);
        EXPECT_EQ(job.noiseState.s0, want.noise.s0) << "noise state advanced 1 + steps x K x R";
        EXPECT_EQ(job.noiseState.s1, want.noise.s1);
        job.noiseState = before.noiseState;
        EXPECT_EQ(std::memcmp(&job, &before, sizeof job), 0) << "the kernel writes only the noise state of the job";
        expectOutputs(out, want, memberCase, coded, c.pixels, ("round " + std::to_string(round)).c_str());
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMember, MultiStreamKernels, testing::ValuesIn(allCases()), caseName);

// ---------------------------------------------------------------------------
// Edge cases, over every multi-stream kernel where they apply.

struct Kernel {
    const MemberCase* memberCase;
    bool pixels;
    int level;
};

std::vector<Kernel> everyKernel() {
    std::vector<Kernel> kernels;
    for (const MemberCase& memberCase : memberCases())
        for (const bool pixels : {true, false})
            for (int level = 0; level < 3; ++level) kernels.push_back({&memberCase, pixels, level});
    return kernels;
}

// No rows, or no macroblocks in a row: nothing decoded past the 8 bytes that
// prime the reader, one generator step, true, and no output touched (the
// smoothing member of the cell runs over an empty job).
TEST(MultiStreamKernelEdges, EmptyJobsReadOnlyThePrimingBytes) {
    std::mt19937_64 random(7);
    for (const Kernel& k : everyKernel())
        for (const int shape : {0, 1}) {
            const Frame frame = randomFrame(random, k.memberCase->profile, k.memberCase->scale, k.level, true);
            const CodedJob coded = randomCodedJob(random, k.memberCase->profile, shape == 0 ? 3 : 0, shape == 0 ? 0 : 3,
                                                  tools::sideInfoBitsOf(*frame.header));
            // All four streams absent: the base alone, 8 readable bytes.
            const test::GuardedStreams streams({{}, {}, {}, {}}, 8);
            Outputs out(*k.memberCase, 3, 3, 3);
            const NoiseState seed = {random(), random()};
            DecodeJob job = jobFor(out, *frame.header, streams, coded, seed, k.pixels);
            const DecodeKernel kernel = selectDecodeKernel(k.pixels ? kDecodePixelOutput : 0,
                                                           static_cast<DecodeScale>(k.memberCase->scale), frame.header.get());
            ASSERT_TRUE(kernel(&job, &frame.constants, streams.base()));
            const NoiseState want = advanced(seed, 1);
            EXPECT_EQ(job.noiseState.s0, want.s0);
            EXPECT_EQ(job.noiseState.s1, want.s1);
            EXPECT_TRUE(untouched(*out.coefficients));
            EXPECT_TRUE(untouched(*out.sideInfo));
            EXPECT_TRUE(untouched(*out.y));
        }
}

// 12 bits of side information: bits 0-7 in byte 0, bits 8-11 in the low
// nibble of byte 1; a storing member with a null sideInfo decodes the
// same and stores nothing.
TEST(MultiStreamKernelEdges, SideInformationBytesAndNullSideInfo) {
    std::mt19937_64 random(11);
    const MemberCase& memberCase = memberCaseOf(P::MultiStream8x8, 0);
    const Frame frame = randomFrame(random, memberCase.profile, 0, 3, true);
    CodedJob coded = randomCodedJob(random, memberCase.profile, 3, 3, 12);
    coded.sideInfo.assign(9, 0xabc);
    coded.sideInfo[4] = 0x5e1;
    const test::GuardedStreams streams(streamsOf(encodeJob(coded)), 8);
    for (const bool pixels : {true, false}) {
        Outputs out(memberCase, 3, 3, 2);
        DecodeJob job = jobFor(out, *frame.header, streams, coded, {1, 2}, pixels);
        const DecodeKernel kernel = selectDecodeKernel(pixels ? 2 : 0, DecodeScale::Full, frame.header.get());
        ASSERT_TRUE(kernel(&job, &frame.constants, streams.base()));
        const uint8_t* slot = out.sideInfoSlots();
        EXPECT_EQ(slot[0], 0xbc);
        EXPECT_EQ(slot[1], 0x0a);
        EXPECT_EQ(slot[2 * (out.pitch + 1)], 0xe1);  // macroblock (1, 1)
        EXPECT_EQ(slot[2 * (out.pitch + 1) + 1], 0x05);
        EXPECT_EQ(slot[2 * 3], kSentinelByte);  // the pitch gap

        // The same job without a side-information area.
        Outputs bare(memberCase, 3, 3, 2);
        DecodeJob nullJob = jobFor(bare, *frame.header, streams, coded, {1, 2}, pixels);
        nullJob.sideInfo = nullptr;
        ASSERT_TRUE(kernel(&nullJob, &frame.constants, streams.base()));
        EXPECT_EQ(nullJob.noiseState.s0, job.noiseState.s0);
        EXPECT_TRUE(untouched(*bare.sideInfo));
        if (pixels) {
            // Smoothed with the fixed weights instead of the codes: what the
            // column-0 member gives for the same streams.
            Outputs fixed(memberCase, 3, 3, 2);
            DecodeJob fixedJob = jobFor(fixed, *frame.header, streams, coded, {1, 2}, true);
            FrameHeader levelZero = *frame.header;
            levelZero.codingFlags &= uint16_t(~0x6u);
            ASSERT_TRUE(selectDecodeKernel(2, DecodeScale::Full, &levelZero)(&fixedJob, &frame.constants,
                                                                               streams.base()));
            EXPECT_TRUE(test::samePaddedOutput(*bare.y, *fixed.y, 2));
            EXPECT_TRUE(test::samePaddedOutput(*bare.c2, *fixed.c2, 2));
        } else {
            EXPECT_TRUE(test::samePaddedOutput(*bare.coefficients, *out.coefficients, 2));
        }
    }
}

// The header's sideInfoLevel picks the smoothing member, the job's
// sideInfoBits and sideInfoBytes what is read and stored: host records that
// disagree. The side-information area holds exactly the job's slots and ends
// at a guard page. A job that stores fewer bytes per macroblock than the
// member reads is smoothed with the fixed weights (nothing read back from the
// area); one that stores more is smoothed from the member's own n-byte slots.
TEST(MultiStreamKernelEdges, HeaderAndJobDisagreeOnTheSideInformationSize) {
    struct Disagreement {
        CodingProfile profile;
        int headerLevel;  // sideInfoLevel of the header: the member's column
        int jobBits;      // what the job carries
    };
    const Disagreement cases[] = {
        {P::MultiStream8x8, 3, 8},   {P::MultiStream8x8, 3, 4},   {P::MultiStream8x8, 3, 0},
        {P::MultiStream8x8, 1, 0},   {P::MultiStream8x8, 1, 12},  {P::MultiStream8x8, 2, 24},
        {P::MultiStream12x12, 2, 8}, {P::MultiStream12x12, 1, 16}, {P::MultiStream12x12, 1, 24},
    };
    std::mt19937_64 random(17);
    for (const Disagreement& d : cases) {
        const MemberCase& memberCase = memberCaseOf(d.profile, 0);
        const Frame frame = randomFrame(random, d.profile, 0, d.headerLevel, true);
        const int column = (sideInfoBitsFor(d.profile, d.headerLevel) + 7) / 8;
        const int jobBytes = (d.jobBits + 7) / 8;
        const int perRow = 3, rows = 4;
        const CodedJob coded = randomCodedJob(random, d.profile, perRow, rows, d.jobBits);
        const test::GuardedStreams streams(streamsOf(encodeJob(coded)), 8);
        Outputs out(memberCase, perRow, rows, 0);
        const NoiseState seed = {random(), random()};
        DecodeJob job = jobFor(out, *frame.header, streams, coded, seed, true);
        test::GuardedBuffer side(size_t(perRow) * rows * jobBytes);
        side.fill(kSentinelByte);
        job.sideInfo = side.data();
        job.macroblockPitch = uint16_t(perRow);
        const DecodeKernel kernel = selectDecodeKernel(kDecodePixelOutput, DecodeScale::Full, frame.header.get());
        SCOPED_TRACE("header level " + std::to_string(d.headerLevel) + ", job bits " + std::to_string(d.jobBits));
        ASSERT_TRUE(kernel(&job, &frame.constants, streams.base()));

        const ReferenceJob want =
            decodedJob(memberCase, coded, frame.constants, *frame.header, seed, true, jobBytes >= column ? column : 0);
        EXPECT_TRUE(test::samePaddedOutput(*out.y, *holding(*out.y, want.y), 2)) << "Y";
        EXPECT_TRUE(test::samePaddedOutput(*out.c1, *holding(*out.c1, want.c1), 2)) << "C1";
        EXPECT_EQ(std::vector<uint8_t>(side.data(), side.data() + side.size()), want.sideInfo) << "side information";
    }
}

// More than 32 bits of side information (beyond what frames carry): all
// are consumed, the low 32 bits stored, the bytes past the fourth 0.
TEST(MultiStreamKernelEdges, SideInformationBeyondThirtyTwoBits) {
    auto header = tools::makeFrameHeader(P::MultiStream8x8, 0, 0);
    const DecodeConstants constants = unitConstants();
    tools::MultiStreamWriter writer(4);
    int32_t chains[3] = {0, 0, 0};
    for (int mb = 0; mb < 2; ++mb) {
        for (int b = 0; b < 4; ++b) {
            std::vector<int32_t> values(64, 0);
            values[0] = 10 * mb + b + 1;
            writer.putBlock(b < 2 ? tools::lumaBlockLayout(P::MultiStream8x8) : tools::chromaBlockLayout(P::MultiStream8x8),
                            values.data(), chains[b < 2 ? 0 : b - 1]);
        }
        writer.putBits(0, 0xa, 4);
        writer.putBits(0, 0x12345678u + uint32_t(mb), 32);
    }
    const test::GuardedStreams streams(streamsOf(writer), 8);
    const MemberCase& memberCase = memberCaseOf(P::MultiStream8x8, 0);
    Outputs out(memberCase, 2, 1, 5);
    CodedJob coded;
    coded.perRow = 2;
    coded.rows = 1;
    coded.sideInfoBits = 36;
    DecodeJob job = jobFor(out, *header, streams, coded, {0, 0}, false);
    ASSERT_TRUE(selectDecodeKernel(0, DecodeScale::Full, header.get())(&job, &constants, streams.base()));
    const uint8_t want[10] = {0x78, 0x56, 0x34, 0x12, 0, 0x79, 0x56, 0x34, 0x12, 0};
    EXPECT_EQ(std::memcmp(out.sideInfoSlots(), want, 10), 0);
    // The second macroblock's blocks were read after all 36 bits.
    EXPECT_EQ(out.coefficientSlots()[192 + 0], 11);
    EXPECT_EQ(out.coefficientSlots()[192 + 160], 14);
}

// MultiStream8x8 at Eighth: luma DCs 0 give 2048; C1 coefficients (100, 0)
// give 18 and 18, C2 (0, 100) give 18 and -18 (factors of 1.0).
TEST(MultiStreamKernelEdges, EighthScaleSamples) {
    auto header = tools::makeFrameHeader(P::MultiStream8x8, 0, 0);
    const DecodeConstants constants = unitConstants();
    tools::MultiStreamWriter writer(4);
    int32_t luma = 0, c1 = 0, c2 = 0;
    const int32_t lumaBlock[64] = {0};
    int32_t c1Block[32] = {100, 0}, c2Block[32] = {0, 100};
    writer.putBlock(tools::lumaBlockLayout(P::MultiStream8x8), lumaBlock, luma);
    writer.putBlock(tools::lumaBlockLayout(P::MultiStream8x8), lumaBlock, luma);
    writer.putBlock(tools::chromaBlockLayout(P::MultiStream8x8), c1Block, c1);
    writer.putBlock(tools::chromaBlockLayout(P::MultiStream8x8), c2Block, c2);
    const test::GuardedStreams streams(streamsOf(writer), 8);
    const MemberCase& memberCase = memberCaseOf(P::MultiStream8x8, 3);
    Outputs out(memberCase, 1, 1, 0);
    CodedJob coded;
    coded.perRow = coded.rows = 1;
    DecodeJob job = jobFor(out, *header, streams, coded, {0, 0}, true);
    ASSERT_TRUE(selectDecodeKernel(2, DecodeScale::Eighth, header.get())(&job, &constants, streams.base()));
    EXPECT_EQ(out.yPlane()[0], 2048);
    EXPECT_EQ(out.yPlane()[1], 2048);
    EXPECT_EQ(out.c1Plane()[0], 18);
    EXPECT_EQ(out.c1Plane()[1], 18);
    EXPECT_EQ(out.c2Plane()[0], 18);
    EXPECT_EQ(out.c2Plane()[1], -18);
    // No generator step per macroblock at this scale.
    EXPECT_EQ(job.noiseState.s0, 0u);
}

// Streams cut short. The kernel returns false after the failing macroblock;
// the macroblocks before it are complete with their side information, the
// noise state holds the failing macroblock's steps, nothing later is touched
// and Y is not smoothed.
struct Cut {
    const char* what;
    int failingMacroblock;  // in row order, of a 2 x 2 job
};

TEST(MultiStreamKernelEdges, OverrunsEndTheJobAfterTheFailingMacroblock) {
    const MemberCase& memberCase = memberCaseOf(P::MultiStream8x8, 0);
    auto header = tools::makeFrameHeader(P::MultiStream8x8, 4, 2);  // 8 bits of side information
    DecodeOptions options;
    std::memset(&options, 0, sizeof options);
    options.noiseFillEnabled = 1;
    DecodeConstants constants;
    prepareDecodeConstants(&constants, DecodeScale::Full, header.get(), &options);

    // Four macroblocks (2 x 2) whose blocks stay in stream 0 (luma
    // positions 0-2, colour-difference DCs), except luma block 0 of
    // macroblock 2, which reaches position 20 (stream 2); the C2 block of
    // macroblock 2 has a DC difference of category 13.
    std::mt19937_64 random(5);
    CodedJob coded = randomCodedJob(random, memberCase.profile, 2, 2, 8);
    for (size_t b = 0; b < coded.blocks.size(); ++b)
        for (size_t p = (b % 4 < 2 ? 3 : 1); p < coded.blocks[b].size(); ++p) coded.blocks[b][p] = 0;
    coded.blocks[4 * 2 + 0][20] = 7;
    const int32_t previousC2 = coded.blocks[4 * 1 + 3][0];
    coded.blocks[4 * 2 + 3][0] = previousC2 >= 0 ? previousC2 - 5000 : previousC2 + 5000;
    const tools::EncodedFrame frame = encodeJob(coded);
    const auto& streams = frame.jobs[0].streams;
    ASSERT_TRUE(streams[1].empty() && streams[3].empty() && !streams[2].empty());

    auto decodeRows = [&](const std::vector<std::vector<uint8_t>>& bytes, int rows, Outputs& out, bool& result) {
        const test::GuardedStreams guarded(bytes, 8);
        CodedJob shape = coded;
        shape.rows = rows;
        DecodeJob job = jobFor(out, *header, guarded, shape, {3, 4}, true);
        result = selectDecodeKernel(2, DecodeScale::Full, header.get())(&job, &constants, guarded.base());
        return job.noiseState;
    };
    // The reference: the first macroblock row alone (one row: no smoothing).
    Outputs firstRow(memberCase, 2, 2, 1);
    bool ok = false;
    decodeRows({streams.begin(), streams.end()}, 1, firstRow, ok);
    ASSERT_TRUE(ok);

    // (a) Stream 2 absent: luma block 0 of macroblock 2 overruns, although
    // the later blocks never reach stream 2.
    const std::vector<std::vector<uint8_t>> noStream2 = {streams[0], {}, {}, {}};
    // (b) Stream 0 cut where macroblock 2's C2 block starts: its codes run
    // past the end (at most 7 bits of it remain).
    tools::MultiStreamWriter writer(4);
    int32_t chains[3] = {0, 0, 0};
    uint64_t c2Start = 0;
    for (int mb = 0; mb < 3; ++mb)
        for (int b = 0; b < 4; ++b) {
            if (mb == 2 && b == 3) c2Start = writer.bitCount(0);
            const tools::BlockLayout layout =
                b < 2 ? tools::lumaBlockLayout(memberCase.profile) : tools::chromaBlockLayout(memberCase.profile);
            writer.putBlock(layout, coded.blocks[4 * mb + b].data(), chains[b < 2 ? 0 : b - 1]);
            if (b == 3 && mb < 2) writer.putBits(0, coded.sideInfo[mb], 8);
        }
    ASSERT_EQ(std::memcmp(writer.streamBytes(0).data(), streams[0].data(), c2Start / 8), 0);
    const std::vector<uint8_t> cut0(streams[0].begin(), streams[0].begin() + (c2Start + 7) / 8);
    const std::vector<std::vector<uint8_t>> shortStream0 = {cut0, {}, streams[2], {}};

    for (const auto& broken : {noStream2, shortStream0}) {
        Outputs out(memberCase, 2, 2, 1);
        const NoiseState noise = decodeRows(broken, 2, out, ok);
        EXPECT_FALSE(ok);
        const NoiseState want = advanced({3, 4}, 1 + 20 * 3);
        EXPECT_EQ(noise.s0, want.s0);
        EXPECT_EQ(noise.s1, want.s1);
        // Row 0 as decoded alone, unsmoothed; macroblock 3 untouched.
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(std::memcmp(out.y->row<uint16_t>(r), firstRow.y->row<uint16_t>(r), 2 * 32), 0) << "Y row " << r;
        for (int r = 8; r < 16; ++r)
            for (int x = 16; x < 32; ++x) EXPECT_EQ(out.y->row<uint16_t>(r)[x], 0xa5a5);
        for (int r = 4; r < 8; ++r)
            for (int x = 8; x < 16; ++x) EXPECT_EQ(out.c2->row<int16_t>(r)[x], int16_t(0xa5a5));
        EXPECT_TRUE(out.y->paddingIntact());
        // Side information of macroblocks 0 and 1 only.
        EXPECT_EQ(out.sideInfoSlots()[0], uint8_t(coded.sideInfo[0]));
        EXPECT_EQ(out.sideInfoSlots()[1], uint8_t(coded.sideInfo[1]));
        EXPECT_EQ(out.sideInfoSlots()[out.pitch], kSentinelByte);
        EXPECT_EQ(out.sideInfoSlots()[out.pitch + 1], kSentinelByte);
    }
}

// Decoding stops at the first block that overruns: with luma block 0 of a
// macroblock failing, the other three blocks of that macroblock are not
// written.
TEST(MultiStreamKernelEdges, DecodingStopsAtTheFirstOverrunningBlock) {
    for (const MemberCase& memberCase : memberCases()) {
        auto header = tools::makeFrameHeader(memberCase.profile, 0, 0);
        DecodeOptions options;
        std::memset(&options, 0, sizeof options);
        DecodeConstants constants;
        prepareDecodeConstants(&constants, static_cast<DecodeScale>(memberCase.scale), header.get(), &options);
        // A single byte of stream 0: the first DC code fits, the rest of the
        // block runs past the end.
        const test::GuardedStreams streams({{0x55}, {}, {}, {}}, 8, 0xff);
        Outputs out(memberCase, 2, 1, 0);
        CodedJob coded;
        coded.perRow = 2;
        coded.rows = 1;
        DecodeJob job = jobFor(out, *header, streams, coded, {9, 10}, true);
        const DecodeKernel kernel = selectDecodeKernel(2, static_cast<DecodeScale>(memberCase.scale), header.get());
        EXPECT_FALSE(kernel(&job, &constants, streams.base()));
        const NoiseState want = advanced({9, 10}, 1 + memberCase.noiseSteps);
        EXPECT_EQ(job.noiseState.s0, want.s0) << "the failing macroblock's fills are done";
        EXPECT_TRUE(untouched(*out.c1));
        EXPECT_TRUE(untouched(*out.c2));
    }
}

}  // namespace
}  // namespace vantorix::decoder
