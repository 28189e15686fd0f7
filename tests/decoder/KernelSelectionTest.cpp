// selectDecodeKernel: the selection rule over both tables, its refusals, and
// the selector as a host reaches it, through the services object of the
// loaded module.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "decoder/DecodeServices.h"
#include "decoder/MultiStreamKernels.h"
#include "decoder/RefusingKernel.h"
#include "decoder/SingleStreamKernels.h"
#include "encoder/FrameJobs.h"
#include "tests/decoder/MultiStreamReference.h"
#include "tests/support/ModuleLoader.h"

namespace vantorix::decoder {
namespace {

using P = CodingProfile;

FrameHeader headerWith(unsigned profile, uint16_t codingFlags) {
    FrameHeader header;
    std::memset(&header, 0, sizeof header);
    header.codingProfile = static_cast<CodingProfile>(profile);
    header.codingFlags = codingFlags;
    header.streamCount = 4;
    return header;
}

uint16_t flagsFor(unsigned level, unsigned shape) { return uint16_t(level << 1 | shape << 3); }

// The column the format gives: side-information bytes per macroblock, 3 for
// Shape12x12 at level 3.
unsigned columnFor(unsigned level, unsigned shape) {
    const unsigned bits = 4 * level * (shape == 1 ? 2 : 1);
    return (bits + 7) / 8;
}

TEST(KernelSelection, RowsAndColumnsFollowTheRule) {
    for (unsigned profile = 0; profile < 4; ++profile)
        for (int scale = 0; scale < 4; ++scale)
            for (unsigned shape = 0; shape < 4; ++shape)
                for (unsigned level = 0; level < 4; ++level) {
                    // Bits outside 1-4 of the low byte, and the whole high
                    // byte (capFirstAc among them), never change the choice.
                    for (const uint16_t noise : {0x0000, 0x0001, 0x00e1, 0x0800, 0xff00, 0xffe1}) {
                        const FrameHeader header = headerWith(profile, uint16_t(flagsFor(level, shape) | noise));
                        const DecodeScale s = static_cast<DecodeScale>(scale);
                        const unsigned column = columnFor(level, shape);
                        const DecodeKernel pixel = selectDecodeKernel(kDecodePixelOutput, s, &header);
                        const DecodeKernel coefficient = selectDecodeKernel(0, s, &header);
                        // Only bit 1 of flags is read.
                        EXPECT_EQ(selectDecodeKernel(0xff, s, &header), pixel);
                        EXPECT_EQ(selectDecodeKernel(0xfd, s, &header), coefficient);
                        EXPECT_EQ(selectDecodeKernel(0x01, s, &header), coefficient);
                        const DecodeKernel wantPixel =
                            column > 2 ? refuseDecode
                            : profile == 0 ? kSingleStreamPixelKernels[scale][column]
                                           : kMultiStreamPixelKernels[profile - 1][scale][column];
                        const DecodeKernel wantCoefficient = profile == 0
                                                                 ? kSingleStreamCoefficientKernels[scale]
                                                                 : kMultiStreamCoefficientKernels[profile - 1][scale];
                        EXPECT_EQ(pixel, wantPixel) << profile << " " << scale << " " << shape << " " << level;
                        EXPECT_EQ(coefficient, wantCoefficient) << profile << " " << scale;
                        EXPECT_NE(pixel, nullptr);
                        EXPECT_NE(coefficient, nullptr);
                    }
                }
}

// The multi-stream cells: three distinct members where the output blocks are
// smoothed (8x8 Full, 12x12 Full and Half, 12x6 Half), one member elsewhere,
// and refusing cells for MultiStream12x6 at Full.
TEST(KernelSelection, MultiStreamCells) {
    for (int p = 1; p < 4; ++p)
        for (int s = 0; s < 4; ++s) {
            const DecodeKernel* row = kMultiStreamPixelKernels[p - 1][s];
            const bool smoothed = (p == 1 && s == 0) || (p == 2 && s <= 1) || (p == 3 && s == 1);
            if (p == 3 && s == 0) {
                EXPECT_EQ(row[0], refuseDecode);
                EXPECT_EQ(row[1], refuseDecode);
                EXPECT_EQ(row[2], refuseDecode);
                EXPECT_EQ(kMultiStreamCoefficientKernels[2][0], refuseDecode);
                continue;
            }
            if (smoothed) {
                EXPECT_NE(row[0], row[1]);
                EXPECT_NE(row[1], row[2]);
                EXPECT_NE(row[0], row[2]);
            } else {
                EXPECT_EQ(row[0], row[1]);
                EXPECT_EQ(row[0], row[2]);
            }
            EXPECT_NE(row[0], refuseDecode);
            EXPECT_NE(kMultiStreamCoefficientKernels[p - 1][s], refuseDecode);
            EXPECT_NE(kMultiStreamCoefficientKernels[p - 1][s], row[0]);
        }
}

// The SingleStream cells: three distinct members at Full, whose output blocks
// are smoothed, and one member in all three columns below it, so that the
// side-information level never changes the kernel there.
TEST(KernelSelection, SingleStreamCells) {
    for (int s = 0; s < 4; ++s) {
        const DecodeKernel* row = kSingleStreamPixelKernels[s];
        if (s == 0) {
            EXPECT_NE(row[0], row[1]);
            EXPECT_NE(row[1], row[2]);
            EXPECT_NE(row[0], row[2]);
        } else {
            EXPECT_EQ(row[0], row[1]) << s;
            EXPECT_EQ(row[0], row[2]) << s;
        }
        EXPECT_NE(row[0], refuseDecode);
        EXPECT_NE(kSingleStreamCoefficientKernels[s], refuseDecode);
        EXPECT_NE(kSingleStreamCoefficientKernels[s], row[0]);
    }
}

// Through the loaded module: never null for any profile byte, any scale and
// any flags; what the tables do not hold gets one kernel that reads and
// writes nothing and returns false.
TEST(KernelSelection, ThroughTheModuleNeverNullAndRefusalsTouchNothing) {
    test::LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    Vantorix* services = module.services();
    const FrameHeader outside = headerWith(200, 0);
    const DecodeKernel refusing = services->selectDecodeKernel(kDecodePixelOutput, DecodeScale::Full, &outside);
    ASSERT_NE(refusing, nullptr);

    const int scales[] = {INT_MIN, -4, -1, 0, 1, 2, 3, 4, 16, INT_MAX};
    for (unsigned profile = 0; profile < 256; ++profile)
        for (const int scale : scales)
            for (const uint8_t flags : {0x00, 0x02})
                for (unsigned low = 0; low < 32; ++low) {
                    const FrameHeader header = headerWith(profile, uint16_t(low));
                    const DecodeKernel kernel = services->selectDecodeKernel(flags, static_cast<DecodeScale>(scale),
                                                                             &header);
                    ASSERT_NE(kernel, nullptr);
                    const bool inTables = profile < 4 && scale >= 0 && scale < 4;
                    const bool noColumn = flags && ((low >> 3) & 3) == 1 && ((low >> 1) & 3) == 3;
                    const bool twelveBySixFull = profile == 3 && scale == 0;
                    if (!inTables || noColumn || twelveBySixFull) {
                        EXPECT_EQ(kernel, refusing);
                    } else if (profile != 0) {
                        EXPECT_NE(kernel, refusing);
                    }
                }

    // The refusing kernel: a job record of garbage pointers, no constants,
    // no bitstream; nothing read, nothing written.
    DecodeJob job;
    std::memset(&job, 0xbd, sizeof job);
    const DecodeJob before = job;
    EXPECT_FALSE(refusing(&job, nullptr, nullptr));
    EXPECT_EQ(std::memcmp(&job, &before, sizeof job), 0);
}

// Every multi-stream cell reached through the module decodes a random job
// to the same bytes as the cell the rule names, called inside this program.
TEST(KernelSelection, ThroughTheModuleEachCellDecodesAsItsMember) {
    test::LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    Vantorix* services = module.services();
    std::mt19937_64 random(3);
    for (const test::reference::multistream::MemberCase& memberCase : test::reference::multistream::memberCases())
        for (unsigned level = 0; level < 4; ++level)
            for (const bool pixels : {true, false}) {
                const unsigned shape = unsigned(memberCase.profile) - 1;
                if (pixels && columnFor(level, shape) > 2) continue;
                auto header = tools::makeFrameHeader(memberCase.profile, uint8_t(random() % 32), level);
                const DecodeScale scale = static_cast<DecodeScale>(memberCase.scale);
                DecodeOptions options;
                std::memset(&options, 0, sizeof options);
                options.noiseFillEnabled = 1;
                DecodeConstants constants;
                services->prepareDecodeConstants(&constants, scale, header.get(), &options);
                const test::reference::multistream::CodedJob coded = test::reference::multistream::randomCodedJob(
                    random, memberCase.profile, 3, 3, tools::sideInfoBitsOf(*header));
                const tools::EncodedFrame frame = test::reference::multistream::encodeJob(coded);
                const tools::PackedFrame packed = tools::packFrame(frame);
                tools::FrameJobs viaModule = tools::makeFrameJobs(frame, packed, *header, scale, pixels);
                tools::FrameJobs direct = tools::makeFrameJobs(frame, packed, *header, scale, pixels);
                const DecodeKernel selected =
                    services->selectDecodeKernel(pixels ? kDecodePixelOutput : 0, scale, header.get());
                const DecodeKernel member =
                    pixels ? kMultiStreamPixelKernels[shape][memberCase.scale][columnFor(level, shape)]
                           : kMultiStreamCoefficientKernels[shape][memberCase.scale];
                ASSERT_TRUE(selected(&viaModule.jobs[0], &constants, packed.bytes.data()));
                ASSERT_TRUE(member(&direct.jobs[0], &constants, packed.bytes.data()));
                EXPECT_EQ(viaModule.y, direct.y);
                EXPECT_EQ(viaModule.c1, direct.c1);
                EXPECT_EQ(viaModule.c2, direct.c2);
                EXPECT_EQ(viaModule.coefficients, direct.coefficients);
                EXPECT_EQ(viaModule.sideInfo, direct.sideInfo);
                EXPECT_EQ(viaModule.jobs[0].noiseState.s0, direct.jobs[0].noiseState.s0);
            }
}

}  // namespace
}  // namespace vantorix::decoder
