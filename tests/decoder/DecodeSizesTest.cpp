// The installed buffer sizes (vantorix/DecodeSizes.h) against the test
// encoder's own statement of the output layout, and jobs decoded into
// buffers of exactly the stated extents, each ending at a guard page, with
// row pitches wider than the rows: every sample the header places must come
// out as in the encoder's tight layout, and nothing between the rows may
// change.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "encoder/FrameJobs.h"
#include "encoder/PictureEncoder.h"
#include "encoder/TestPicture.h"
#include "tests/decoder/FrameDecoding.h"
#include "tests/support/GuardedBuffer.h"
#include "vantorix/DecodeSizes.h"

namespace vantorix::decoder {
namespace {

using P = CodingProfile;
using S = DecodeScale;

// Sixteen profile and scale pairs come from these two arrays, and the tests expect fifteen of them
// to decode. A new enumerator has to be added here by hand, or neither test covers it.
constexpr P kProfiles[] = {P::SingleStream, P::MultiStream8x8, P::MultiStream12x12, P::MultiStream12x6};
constexpr S kScales[] = {S::Full, S::Half, S::Quarter, S::Eighth};

TEST(DecodeSizes, TablesAgreeWithTheEncoder) {
    for (P profile : kProfiles) {
        for (S scale : kScales) {
            SCOPED_TRACE(testing::Message() << "profile " << int(profile) << " scale " << int(scale));
            const tools::OutputBlockDims expected = tools::outputBlockDims(profile, scale);
            const MacroblockSamples got = macroblockSamples(profile, scale);
            EXPECT_EQ(got.lumaRows, expected.lumaRows);
            EXPECT_EQ(got.lumaColumns, expected.lumaColumns);
            EXPECT_EQ(got.chromaRows, expected.chromaRows);
            EXPECT_EQ(got.chromaColumns, expected.chromaColumns);
            // 12x6 at full scale is the one pair that must be refused. Its sample counts are still
            // compared above, so macroblockSamples has to answer for it too, while
            // coefficientEntries must be 0.
            const bool decoded = !(profile == P::MultiStream12x6 && scale == S::Full);
            EXPECT_EQ(decodesAt(profile, scale), decoded);
            EXPECT_EQ(coefficientEntries(profile, scale), decoded ? tools::coefficientSlotEntries(profile, scale) : 0);
        }
    }
    // Values outside the enumerations, above and below, must give false or 0 and not a
    // neighbouring entry.
    EXPECT_FALSE(decodesAt(static_cast<P>(4), S::Full));
    EXPECT_FALSE(decodesAt(P::SingleStream, static_cast<S>(-1)));
    EXPECT_EQ(macroblockSamples(static_cast<P>(4), S::Full).lumaRows, 0);
    EXPECT_EQ(coefficientEntries(P::SingleStream, static_cast<S>(4)), 0);
    // The last row counts only its columns, not its full pitch: 2 * 16 + 10 = 42, not 48. An
    // extent with no rows or no columns is 0, although the same sum for 3 rows of 0 columns would
    // give 32.
    EXPECT_EQ(planeExtent(3, 10, 16), size_t{42});
    EXPECT_EQ(planeExtent(0, 10, 16), size_t{0});
    EXPECT_EQ(planeExtent(3, 0, 16), size_t{0});
}

// A small frame of `profile` (4 x 4 macroblocks at the encoder's scale, two
// jobs of two macroblock rows, one byte of side information) and its decode
// into the encoder's own tight layout.
struct SmallFrame {
    // Held by pointer so that the header keeps its address when the SmallFrame is returned or
    // moved.
    std::unique_ptr<FrameHeader> header;
    tools::EncodedFrame frame;
    tools::PackedFrame packed;
};

SmallFrame encodeSmallFrame(P profile) {
    SmallFrame f;
    f.header = tools::makeProfileHeader(profile, 8, 2);
    const tools::OutputBlockDims d = tools::outputBlockDims(profile, tools::referenceScale(profile));
    // Sized from the profile's output block at its reference scale, so the picture spans 4 x 4
    // macroblocks whatever the block shape.
    const int width = 4 * d.lumaColumns, height = 4 * d.lumaRows;
    const tools::TestPicture picture = tools::makeTestPicture(width, height, 4 * d.chromaColumns, 4 * d.chromaRows, 3);
    const DecodeConstants constants =
        test::prepareFrameDecoding(*f.header, tools::referenceScale(profile), true, false).constants;
    tools::JobOptions options;
    // Four macroblock rows at two per job give a second job that starts at row 2, so the
    // comparisons also run with a first row that is not 0.
    options.rowsPerJob = 2;
    options.sideInfoBits = tools::sideInfoBitsOf(*f.header);
    // All sixteen values differ and the largest is 3 * 7 + 3 * 3 = 30. They fit in one byte, a
    // swapped slot shows up, and none equals the 0xa5 fill.
    options.sideInfo = [](int row, int column) { return uint32_t(row * 7 + column * 3); };
    f.frame = tools::encodePicture(profile, picture, constants, options);
    f.packed = tools::packFrame(
        f.frame, profile == P::SingleStream ? uint32_t(kSingleStreamWholeSlack) : uint32_t(kMultiStreamSlack));
    return f;
}

// One job's outputs at exactly the header's extents, each buffer against a
// guard page, every byte 0xa5 before the decode.
struct GuardedJobOutputs {
    test::GuardedBuffer y, c1, c2, coefficients, side;
};

// Decodes every job twice, once in the tight layout of the whole frame and once alone with widened
// pitches, and compares the two. The tight decode is the reference, so what is checked is where
// samples land, not whether their values are right.
TEST(DecodeSizes, JobsFillExactlyTheStatedExtents) {
    constexpr int kPitchExtra = 5;  // samples (or slots) between the end of a row and the next
    for (P profile : kProfiles) {
        const SmallFrame f = encodeSmallFrame(profile);
        for (S scale : kScales) {
            // Without this skip, the refused pair would reach the decode and the extents below.
            if (!decodesAt(profile, scale)) continue;
            for (bool pixels : {true, false}) {
                SCOPED_TRACE(testing::Message() << "profile " << int(profile) << " scale " << int(scale)
                                                << (pixels ? " pixels" : " coefficients"));
                // The encoder's tight layout, decoded job by job.
                const tools::FrameJobs fresh =
                    tools::makeFrameJobs(f.frame, f.packed, *f.header, scale, pixels, 1, 0xa5);
                // (made again, not copied: the jobs point into the buffers they were made with)
                tools::FrameJobs tight = tools::makeFrameJobs(f.frame, f.packed, *f.header, scale, pixels, 1, 0xa5);
                ASSERT_TRUE(test::decodeAll(*f.header, f.packed, tight, scale));

                const test::FrameDecoding decoding = test::prepareFrameDecoding(*f.header, scale, pixels, false);
                const MacroblockSamples m = macroblockSamples(profile, scale);
                const int entries = coefficientEntries(profile, scale);
                for (size_t k = 0; k < f.frame.jobs.size(); ++k) {
                    SCOPED_TRACE(testing::Message() << "job " << k);
                    DecodeJob job = fresh.jobs[k];
                    const uint32_t rows = job.macroblockRows, perRow = job.macroblocksPerRow;
                    // The pitches are set before the buffers are allocated because the extent
                    // functions take the job and must see the widened values. With 4 macroblocks
                    // per row, macroblockPitch becomes 9.
                    job.yStride = uint16_t(perRow * m.lumaColumns + kPitchExtra);
                    job.cStride = uint16_t(perRow * m.chromaColumns + kPitchExtra);
                    job.macroblockPitch = uint16_t(perRow + kPitchExtra);
                    // Samples and coefficients take two bytes each, hence the factor 2; side
                    // information is already counted in bytes. Outputs the current mode does not
                    // produce get an empty buffer.
                    GuardedJobOutputs out{
                        test::GuardedBuffer(2 * (pixels ? lumaExtent(profile, scale, job) : 0)),
                        test::GuardedBuffer(2 * (pixels ? chromaExtent(profile, scale, job) : 0)),
                        test::GuardedBuffer(2 * (pixels ? chromaExtent(profile, scale, job) : 0)),
                        test::GuardedBuffer(2 * (pixels ? 0 : coefficientExtent(profile, scale, job))),
                        test::GuardedBuffer(sideInfoExtent(job))};
                    // Two fill bytes read as one sample give 0xa5a5, the value expected between
                    // the rows.
                    for (test::GuardedBuffer* b : {&out.y, &out.c1, &out.c2, &out.coefficients, &out.side})
                        b->fill(0xa5);
                    if (pixels) {
                        job.yPlane = out.y.as<uint16_t>();
                        job.c1Plane = out.c1.as<int16_t>();
                        job.c2Plane = out.c2.as<int16_t>();
                    } else {
                        job.coefficients = out.coefficients.as<int16_t>();
                    }
                    // Set in both modes, since side information is checked for pixel and
                    // coefficient output alike.
                    job.sideInfo = out.side.data();
                    ASSERT_TRUE(decoding.kernel(&job, &decoding.constants, f.packed.bytes.data()));

                    // The job's own buffers start at its first macroblock, the tight ones at the
                    // frame's. For the second job this is 2 * 4 = 8.
                    const size_t firstMacroblock = size_t(f.frame.jobs[k].firstRow) * perRow;
                    // Planes: every sample of the job's blocks as in the tight layout; the
                    // pitch's extra samples untouched.
                    const auto comparePlane = [&](const auto* got, const auto& whole, int wholeStride,
                                                  uint32_t sampleRows, uint32_t columns, uint32_t pitch,
                                                  uint32_t firstSampleRow) {
                        for (uint32_t r = 0; r < sampleRows; ++r) {
                            // Covers the padding after every row but the last, where the buffer
                            // ends with the final sample. With 3 rows of 10 at pitch 16, the last
                            // row starts at 32 and stops before 42.
                            for (uint32_t c = 0;
                                 c < pitch && size_t(r) * pitch + c < planeExtent(sampleRows, columns, pitch); ++c) {
                                const auto value = got[size_t(r) * pitch + c];
                                // The cast matters for chroma: as int16_t the fill reads as -23131
                                // and would not compare equal to 0xa5a5.
                                if (c < columns)
                                    ASSERT_EQ(value, whole[size_t(firstSampleRow + r) * wholeStride + c])
                                        << "row " << r << " column " << c;
                                else
                                    ASSERT_EQ(uint16_t(value), 0xa5a5) << "row " << r << " column " << c;
                            }
                        }
                    };
                    // A failed ASSERT inside the lambda returns from the lambda only, so the
                    // remaining planes are still compared.
                    if (pixels) {
                        const uint32_t firstRow = uint32_t(f.frame.jobs[k].firstRow);
                        comparePlane(job.yPlane, tight.y, tight.yStride, rows * m.lumaRows, perRow * m.lumaColumns,
                                     job.yStride, firstRow * m.lumaRows);
                        comparePlane(job.c1Plane, tight.c1, tight.cStride, rows * m.chromaRows,
                                     perRow * m.chromaColumns, job.cStride, firstRow * m.chromaRows);
                        comparePlane(job.c2Plane, tight.c2, tight.cStride, rows * m.chromaRows,
                                     perRow * m.chromaColumns, job.cStride, firstRow * m.chromaRows);
                    } else {
                        // Slots are found by macroblockPitch in the job's buffer and by perRow in
                        // the tight one. In the second job, row 1, column 2 is slot 1 * 9 + 2 = 11
                        // here and 8 + 4 + 2 = 14 there.
                        for (uint32_t j = 0; j < rows; ++j)
                            for (uint32_t i = 0; i < perRow; ++i)
                                for (int e = 0; e < entries; ++e)
                                    ASSERT_EQ(
                                        job.coefficients[(size_t(j) * job.macroblockPitch + i) * entries + e],
                                        tight.coefficients[(firstMacroblock + size_t(j) * perRow + i) * entries + e]);
                    }
                    // Side information in its slots, stored or not, and nothing between them.
                    const size_t bytes = job.sideInfoBytes;
                    // The size test ends the last row after its final slot, as there is no padding
                    // behind it. With one byte per slot and pitch 9, row 1, column 3 ends at byte
                    // 13.
                    for (uint32_t j = 0; j < rows; ++j)
                        for (uint32_t i = 0; i < job.macroblockPitch &&
                                             (size_t(j) * job.macroblockPitch + i + 1) * bytes <= out.side.size();
                             ++i)
                            for (size_t b = 0; b < bytes; ++b) {
                                const uint8_t got = out.side.data()[(size_t(j) * job.macroblockPitch + i) * bytes + b];
                                if (i < perRow)
                                    ASSERT_EQ(got,
                                              tight.sideInfo[(firstMacroblock + size_t(j) * perRow + i) * bytes + b]);
                                else
                                    ASSERT_EQ(got, 0xa5);
                            }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vantorix::decoder
