// The SingleStream decode kernels, every table entry (four scales, pixel and
// coefficient output, the three smoothing columns at Full), on jobs written
// with the test encoder's code lists: whole outputs against the plain
// statement of SingleStreamReference.h (samples through the plain statements
// of the inverse transforms and of the edge smoothing), every output a padded
// output ending at a guard page, the stream followed by exactly the
// readable bytes the host keeps (11, or 38 when it overruns) and a guard
// page; then the format's edge cases one by one.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "decoder/SingleStreamKernels.h"
#include "tests/decoder/EdgeSmoothingReference.h"
#include "tests/decoder/InverseTransformReference.h"
#include "tests/decoder/SingleStreamReference.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/GuardedStreams.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::test {
namespace {

using namespace reference::single_stream;
using test::PaddedOutput;
using test::samePaddedOutput;
using S = DecodeScale;

struct KernelCase {
    const char* name;
    DecodeScale scale;
    bool pixels;
    int column;  // side-information bytes per macroblock of the pixel table column
};

const KernelCase kCases[] = {
    {"PixelsFullFixed", S::Full, true, 0},        {"PixelsFullOneByte", S::Full, true, 1},
    {"PixelsFullTwoByte", S::Full, true, 2},      {"PixelsHalf", S::Half, true, 0},
    {"PixelsQuarter", S::Quarter, true, 0},       {"PixelsEighth", S::Eighth, true, 0},
    {"CoefficientsFull", S::Full, false, 0},      {"CoefficientsHalf", S::Half, false, 0},
    {"CoefficientsQuarter", S::Quarter, false, 0}, {"CoefficientsEighth", S::Eighth, false, 0},
};

DecodeKernel kernelOf(const KernelCase& c) {
    const int s = static_cast<int>(c.scale);
    return c.pixels ? decoder::kSingleStreamPixelKernels[s][c.column] : decoder::kSingleStreamCoefficientKernels[s];
}

// Output sizes per macroblock: luma block rows, luma columns (two blocks),
// colour-difference rows and columns (one block per plane).
struct Geometry {
    int lumaRows, lumaColumns, chromaRows, chromaColumns;
};

Geometry geometryOf(DecodeScale scale) {
    static const Geometry table[4] = {{8, 16, 4, 8}, {4, 8, 4, 8}, {2, 4, 2, 4}, {1, 2, 1, 2}};
    return table[static_cast<int>(scale)];
}

int entriesPerMacroblock(const KernelCase& c) { return c.scale == S::Eighth ? 12 : 192; }
int noiseStepsPerMacroblock(const KernelCase& c) { return c.scale == S::Eighth ? 6 : 10; }
bool storesSideInfo(const KernelCase& c) { return c.scale == S::Full; }

// The side-information sizes a host pairs with the kernel's table cell.
std::vector<unsigned> sideInfoChoices(const KernelCase& c) {
    if (c.pixels && c.scale == S::Full) {
        const std::vector<unsigned> byColumn[3] = {{0}, {4, 8}, {12, 16}};
        return byColumn[c.column];
    }
    return {0, 4, 8, 12, 16, 24};
}

constexpr uint8_t kSentinel = 0xa5;
constexpr size_t kYPadBytes = 6, kCPadBytes = 4;  // sentinels beside every plane row

bool operator==(const NoiseState& a, const NoiseState& b) { return a.s0 == b.s0 && a.s1 == b.s1; }

// One call's output shapes: planes with sentinel margins between their rows,
// coefficient slots and side-information slots as one-row images, each
// ending at its last byte against a guard page.
struct Layout {
    Geometry g;
    size_t yWidth, cWidth, yRows, cRows, entries, sideBytes;
    size_t yStride, cStride;  // in samples
    unsigned sideInfoBytes;

    Layout(const KernelCase& c, const JobCase& jobCase) : g(geometryOf(c.scale)) {
        const size_t K = jobCase.macroblocksPerRow, R = jobCase.macroblockRows, pitch = jobCase.macroblockPitch;
        yWidth = K * g.lumaColumns;
        cWidth = K * g.chromaColumns;
        yRows = R * g.lumaRows;
        cRows = R * g.chromaRows;
        yStride = yWidth + kYPadBytes;  // (2 * width + 2 * pad bytes) / 2
        cStride = cWidth + kCPadBytes;
        const bool any = K > 0 && R > 0;
        const size_t slots = any ? (R - 1) * pitch + K : 0;
        entries = slots * entriesPerMacroblock(c);
        sideInfoBytes = (jobCase.sideInfoBits + 7) / 8;
        sideBytes = slots * sideInfoBytes;
    }
};

// Everything a call may write, all sentinels to begin with, and the job's
// noise state afterwards.
struct Outputs {
    std::unique_ptr<PaddedOutput> y, c1, c2, coefficients, side;
    NoiseState noise{};

    explicit Outputs(const Layout& l)
        : y(plane(l.yRows, l.yWidth, kYPadBytes)),
          c1(plane(l.cRows, l.cWidth, kCPadBytes)),
          c2(plane(l.cRows, l.cWidth, kCPadBytes)),
          coefficients(std::make_unique<PaddedOutput>(1, 2 * l.entries, kSentinel, 16, 1, true)),
          side(std::make_unique<PaddedOutput>(1, l.sideBytes, kSentinel, 16, 1, true)) {}

    static std::unique_ptr<PaddedOutput> plane(size_t rows, size_t width, size_t pad) {
        return std::make_unique<PaddedOutput>(rows, 2 * width, kSentinel, pad, 1, true);
    }
};

std::vector<int16_t> entriesOf(const PaddedOutput& out) {
    std::vector<int16_t> v(out.rowBytes() / 2);
    if (!v.empty()) std::memcpy(v.data(), out.data(), out.rowBytes());
    return v;
}

std::vector<uint8_t> bytesOf(const PaddedOutput& out) { return {out.data(), out.data() + out.rowBytes()}; }

// Where block b of macroblock i lands.
struct Region {
    int plane;  // 0 Y, 1 C1, 2 C2
    size_t row, column;
    int rows, columns;
    size_t firstEntry, entryCount;  // in the coefficient slot
};

Region regionOf(const KernelCase& c, const JobCase& jobCase, const Layout& l, int i, int b) {
    const size_t j = i / jobCase.macroblocksPerRow, m = i % jobCase.macroblocksPerRow;
    const size_t slot = (j * jobCase.macroblockPitch + m) * entriesPerMacroblock(c);
    const bool eighth = c.scale == S::Eighth;
    const size_t first[4] = {0, eighth ? 1u : 64u, eighth ? 2u : 128u, eighth ? 7u : 160u};
    const size_t count[4] = {eighth ? 1u : 64u, eighth ? 1u : 64u, eighth ? 5u : 32u, eighth ? 5u : 32u};
    if (b < 2)
        return {0, j * l.g.lumaRows, m * l.g.lumaColumns + b * (l.g.lumaColumns / 2), l.g.lumaRows,
                l.g.lumaColumns / 2, slot + first[b], count[b]};
    return {b - 1, j * l.g.chromaRows, m * l.g.chromaColumns, l.g.chromaRows, l.g.chromaColumns, slot + first[b],
            count[b]};
}

// The samples of a decoded block, by the plain statement of the member's
// transform, into its region.
template <class Sample>
void storeBlock(const reference::BlockSamples& samples, PaddedOutput& plane, const Region& r) {
    for (int row = 0; row < samples.height; ++row)
        for (int x = 0; x < samples.width; ++x)
            plane.row<Sample>(r.row + size_t(row))[r.column + size_t(x)] =
                Sample(samples.samples[size_t(row) * samples.width + x]);
}

// The failing block of a call that returns false: macroblock and block
// index (its outputs carry no meaning; later blocks keep their noise fill).
struct Failure {
    int macroblock = -1;
    int block = -1;
};

Outputs expectedOutputs(const KernelCase& c, const JobCase& jobCase, const Layout& l, Failure failure = {},
                        bool nullSideInfo = false) {
    Outputs e(l);
    const std::vector<ExpectedMacroblock> mbs = expectMacroblocks(jobCase, c.scale == S::Eighth);
    const int count = failure.macroblock >= 0 ? failure.macroblock + 1 : static_cast<int>(mbs.size());
    const int scale = static_cast<int>(c.scale);
    int16_t* const coefficients = e.coefficients->as<int16_t>();
    uint8_t* const side = e.side->data();
    for (int i = 0; i < count; ++i) {
        std::array<int16_t, 192> blocks = mbs[i].blocks;
        if (i == failure.macroblock)
            for (int b = failure.block + 1; b < 4; ++b) {
                const int first = b < 2 ? 64 * b : 128 + 32 * (b - 2), n = b < 2 ? 64 : 32;
                std::copy(mbs[i].noiseOnly.begin() + first, mbs[i].noiseOnly.begin() + first + n, blocks.begin() + first);
            }
        const int16_t* const block[4] = {blocks.data(), blocks.data() + 64, blocks.data() + 128, blocks.data() + 160};
        for (int b = 0; b < 4; ++b) {
            const Region r = regionOf(c, jobCase, l, i, b);
            if (c.pixels) {
                if (b < 2) {
                    storeBlock<uint16_t>(reference::singleStreamLumaSamples(block[b], scale), *e.y, r);
                } else {
                    storeBlock<int16_t>(reference::singleStreamChromaSamples(block[b], scale), b == 2 ? *e.c1 : *e.c2,
                                        r);
                }
            } else if (c.scale == S::Eighth) {
                static const int kept[5] = {0, 4, 12, 20, 28};
                for (size_t k = 0; k < r.entryCount; ++k) coefficients[r.firstEntry + k] = block[b][b < 2 ? 0 : kept[k]];
            } else {
                std::copy(block[b], block[b] + r.entryCount, coefficients + r.firstEntry);
            }
        }
        if (storesSideInfo(c) && !nullSideInfo && i != failure.macroblock) {
            const size_t j = i / jobCase.macroblocksPerRow, m = i % jobCase.macroblocksPerRow;
            const uint64_t value = jobCase.macroblocks[i].sideInfo & ((uint64_t{1} << jobCase.sideInfoBits) - 1);
            for (unsigned k = 0; k < l.sideInfoBytes; ++k)
                side[(j * jobCase.macroblockPitch + m) * l.sideInfoBytes + k] = uint8_t(value >> (8 * k));
        }
    }
    if (c.pixels && c.scale == S::Full && failure.macroblock < 0 && l.yRows > 0) {
        // The member's codes are read back only when the job stores them.
        const bool codesRead = !nullSideInfo && l.sideInfoBytes >= unsigned(c.column);
        const reference::Codes codes{codesRead ? c.column : 0, side, jobCase.macroblockPitch, 8, 8};
        reference::smooth(e.y->row<uint16_t>(0), l.yStride, 8, 8, jobCase.macroblockRows,
                                   jobCase.macroblocksPerRow, codes, jobCase.edgeWeights.pair);
    }
    e.noise = failure.macroblock >= 0 ? mbs[failure.macroblock].noiseAfter
              : mbs.empty()           ? advanced(jobCase.seed, 1)
                                      : mbs.back().noiseAfter;
    return e;
}

// A call of one kernel with its outputs against guard pages.
class Call {
public:
    Call(const KernelCase& c, const JobCase& jobCase, bool nullSideInfo = false)
        : case_(c), jobCase_(jobCase), layout_(c, jobCase), header_(new FrameHeader{}), outputs_(layout_) {
        header_->edgeWeights = jobCase.edgeWeights;
        job_ = DecodeJob{};
        std::memset(&job_, 0x5a, sizeof job_);  // fields the kernels must not read hold garbage
        if (c.pixels) {
            job_.yPlane = outputs_.y->as<uint16_t>();
        } else {
            job_.coefficients = outputs_.coefficients->as<int16_t>();
        }
        job_.c1Plane = outputs_.c1->as<int16_t>();
        job_.c2Plane = outputs_.c2->as<int16_t>();
        job_.sideInfo = nullSideInfo ? nullptr : outputs_.side->data();
        job_.frameHeader = header_.get();
        job_.noiseState = jobCase.seed;
        job_.macroblocksPerRow = uint16_t(jobCase.macroblocksPerRow);
        job_.macroblockRows = uint16_t(jobCase.macroblockRows);
        job_.sideInfoBits = uint8_t(jobCase.sideInfoBits);
        job_.sideInfoBytes = uint8_t(layout_.sideInfoBytes);
        job_.macroblockPitch = uint16_t(jobCase.macroblockPitch);
        job_.yStride = uint16_t(layout_.yStride);
        job_.cStride = uint16_t(layout_.cStride);
    }

    // Decodes stream (followed by exactly `slack` readable bytes of `fill`),
    // telling the kernel that it has `declared` bytes (default: all).
    bool decode(const std::vector<uint8_t>& stream, size_t slack, uint8_t fill = 0, int64_t declared = -1) {
        GuardedStreams streams({stream}, slack, fill);
        job_.streamOffset[0] = streams.offsets()[0];
        job_.streamSize[0] = declared < 0 ? streams.sizes()[0] : uint32_t(declared);
        // Streams 1 to 3 are not the profile's: far away, so that a read faults.
        for (int k = 1; k < 4; ++k) {
            job_.streamOffset[k] = 0x7fff0000u;
            job_.streamSize[k] = 0x1000;
        }
        const bool result = kernelOf(case_)(&job_, &jobCase_.constants, streams.base());
        outputs_.noise = job_.noiseState;
        return result;
    }

    DecodeJob& job() { return job_; }
    const Outputs& outputs() const { return outputs_; }
    const Layout& layout() const { return layout_; }

private:
    KernelCase case_;
    JobCase jobCase_;
    Layout layout_;
    std::unique_ptr<FrameHeader> header_;
    Outputs outputs_;
    DecodeJob job_;
};

// Copies the outputs of one block from actual into expected (a failing
// block's outputs carry no meaning).
void maskBlock(const KernelCase& c, const JobCase& jobCase, const Layout& l, Failure f, const Outputs& actual,
               Outputs& expected) {
    const Region r = regionOf(c, jobCase, l, f.macroblock, f.block);
    if (!c.pixels) {
        std::memcpy(expected.coefficients->as<int16_t>() + r.firstEntry,
                    actual.coefficients->row<int16_t>(0) + r.firstEntry, 2 * r.entryCount);
        return;
    }
    const PaddedOutput& from = r.plane == 0 ? *actual.y : r.plane == 1 ? *actual.c1 : *actual.c2;
    PaddedOutput& to = r.plane == 0 ? *expected.y : r.plane == 1 ? *expected.c1 : *expected.c2;
    for (int row = 0; row < r.rows; ++row)
        std::memcpy(to.row<int16_t>(r.row + size_t(row)) + r.column, from.row<int16_t>(r.row + size_t(row)) + r.column,
                    2 * size_t(r.columns));
}

void expectSame(const Outputs& actual, const Outputs& expected) {
    EXPECT_TRUE(samePaddedOutput(*actual.y, *expected.y, 2)) << "Y";
    EXPECT_TRUE(samePaddedOutput(*actual.c1, *expected.c1, 2)) << "C1";
    EXPECT_TRUE(samePaddedOutput(*actual.c2, *expected.c2, 2)) << "C2";
    EXPECT_TRUE(samePaddedOutput(*actual.coefficients, *expected.coefficients, 2)) << "coefficients";
    EXPECT_TRUE(samePaddedOutput(*actual.side, *expected.side)) << "side information";
    EXPECT_TRUE(actual.noise == expected.noise) << "noise state";
}

bool same(const Outputs& a, const Outputs& b) {
    return samePaddedOutput(*a.y, *b.y) && samePaddedOutput(*a.c1, *b.c1) && samePaddedOutput(*a.c2, *b.c2) &&
           samePaddedOutput(*a.coefficients, *b.coefficients) && samePaddedOutput(*a.side, *b.side) &&
           a.noise == b.noise;
}

class SingleStreamKernels : public ::testing::TestWithParam<KernelCase> {};

// ---------------------------------------------------------------------------
// Whole jobs.

TEST_P(SingleStreamKernels, RandomJobsMatchTheReference) {
    const KernelCase& c = GetParam();
    std::mt19937 random(1234 + static_cast<int>(c.scale) * 10 + c.column + (c.pixels ? 100 : 0));
    const std::vector<unsigned> sides = sideInfoChoices(c);
    const int shapes[][2] = {{1, 1}, {3, 1}, {2, 2}, {1, 3}, {4, 3}, {6, 4}, {5, 5}};
    for (int trial = 0; trial < 14; ++trial) {
        const int K = shapes[trial % 7][0], R = shapes[trial % 7][1];
        const JobCase jobCase = randomJob(random, K, R, sides[random() % sides.size()], trial % 4 == 3);
        const WrittenJob written = writeJob(jobCase);
        Call call(c, jobCase);
        ASSERT_TRUE(call.decode(written.bytes, 11, uint8_t(random()))) << "trial " << trial;
        const Outputs& actual = call.outputs();
        SCOPED_TRACE("trial " + std::to_string(trial));
        expectSame(actual, expectedOutputs(c, jobCase, call.layout()));
        // One step at the start and a fixed count per macroblock, whatever
        // the stream and the amplitudes.
        EXPECT_TRUE(actual.noise == advanced(jobCase.seed, 1 + noiseStepsPerMacroblock(c) * K * R));
    }
}

// A stream cut inside macroblock f: every earlier macroblock complete with
// its side information, f's failing block meaningless and its later blocks
// holding their noise, f's side information not stored, nothing after f
// touched, Y not smoothed, the generator advanced through f.
TEST_P(SingleStreamKernels, TruncatedStreamFailsAfterItsMacroblock) {
    const KernelCase& c = GetParam();
    std::mt19937 random(99 + static_cast<int>(c.scale) * 10 + c.column + (c.pixels ? 100 : 0));
    const std::vector<unsigned> sides = sideInfoChoices(c);
    for (int trial = 0; trial < 12; ++trial) {
        const int K = 1 + int(random() % 4), R = 1 + int(random() % 4);
        const JobCase jobCase = randomJob(random, K, R, sides[random() % sides.size()]);
        const WrittenJob written = writeJob(jobCase);
        const int f = static_cast<int>(random() % (K * R));
        // The cut: after macroblock f - 1 and its side information, before the
        // end of f's C2 block (trial 0: an empty stream).
        const uint64_t low = f == 0 ? 0 : (written.macroblockEnd[f - 1] + 7) / 8;
        const uint64_t high = (written.blockEnd[f][3] - 1) / 8;
        ASSERT_LE(low, high);
        const uint64_t size = trial == 0 ? 0 : low + random() % (high - low + 1);
        Failure failure{trial == 0 ? 0 : f, 0};
        while (written.blockEnd[failure.macroblock][failure.block] <= 8 * size) ++failure.block;
        const std::vector<uint8_t> cut(written.bytes.begin(), written.bytes.begin() + size);
        Call call(c, jobCase);
        SCOPED_TRACE("trial " + std::to_string(trial) + " macroblock " + std::to_string(failure.macroblock) +
                     " block " + std::to_string(failure.block));
        ASSERT_FALSE(call.decode(cut, 38, uint8_t(random())));
        const Outputs& actual = call.outputs();
        Outputs expected = expectedOutputs(c, jobCase, call.layout(), failure);
        maskBlock(c, jobCase, call.layout(), failure, actual, expected);
        expectSame(actual, expected);
    }
}

// The last macroblock's C2 EOB ends at bit E: a stream of ceil(E / 8) bytes,
// which ends inside the side information after it, decodes; one that ends
// before E fails after that macroblock.
TEST_P(SingleStreamKernels, StreamEndingInsideTheLastSideInformationDecodesOneEndingBeforeItsEobFails) {
    const KernelCase& c = GetParam();
    std::mt19937 random(5);
    const std::vector<unsigned> sides = sideInfoChoices(c);
    const JobCase jobCase = randomJob(random, 3, 2, sides.back());
    const WrittenJob written = writeJob(jobCase);
    const uint64_t end = written.blockEnd.back()[3];
    const size_t extra = written.bytes.size() - (end + 7) / 8;  // side-information bytes past the EOB's byte
    {
        Call call(c, jobCase);
        ASSERT_TRUE(call.decode(written.bytes, 11 - extra, 0, int64_t((end + 7) / 8)));
        expectSame(call.outputs(), expectedOutputs(c, jobCase, call.layout()));
    }
    {
        Call call(c, jobCase);
        const int64_t declared = int64_t((end - 1) / 8);
        ASSERT_FALSE(call.decode(written.bytes, 38 - (written.bytes.size() - declared), 0, declared));
        Failure failure{5, 0};
        while (written.blockEnd[5][failure.block] <= 8 * uint64_t(declared)) ++failure.block;
        Outputs expected = expectedOutputs(c, jobCase, call.layout(), failure);
        const Outputs& actual = call.outputs();
        maskBlock(c, jobCase, call.layout(), failure, actual, expected);
        expectSame(actual, expected);
    }
}

// No macroblock rows (or none per row): nothing read, nothing written, one
// generator step, true.
TEST_P(SingleStreamKernels, EmptyJobReadsNothing) {
    const KernelCase& c = GetParam();
    std::mt19937 random(3);
    for (const auto& shape : {std::pair<int, int>{4, 0}, std::pair<int, int>{0, 3}, std::pair<int, int>{0, 0}}) {
        JobCase jobCase = randomJob(random, shape.first, shape.second, sideInfoChoices(c).back());
        jobCase.macroblockPitch = 0;
        GuardedBuffer unreadable(0);  // the stream pointer sits on a guard page
        GuardedBuffer nowhere(0);     // and so do the outputs
        DecodeJob job{};
        job.yPlane = nowhere.as<uint16_t>();
        job.c1Plane = job.c2Plane = nowhere.as<int16_t>();
        job.sideInfo = nowhere.data();
        job.noiseState = jobCase.seed;
        job.macroblocksPerRow = uint16_t(shape.first);
        job.macroblockRows = uint16_t(shape.second);
        job.streamSize[0] = 100;
        job.sideInfoBits = uint8_t(jobCase.sideInfoBits);
        job.sideInfoBytes = uint8_t((jobCase.sideInfoBits + 7) / 8);
        job.yStride = job.cStride = 64;
        FrameHeader header{};
        job.frameHeader = &header;
        EXPECT_TRUE(kernelOf(c)(&job, &jobCase.constants, unreadable.data()));
        EXPECT_TRUE(job.noiseState == advanced(jobCase.seed, 1));
    }
}

std::string caseName(const ::testing::TestParamInfo<KernelCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(AllMembers, SingleStreamKernels, ::testing::ValuesIn(kCases), caseName);

// ---------------------------------------------------------------------------
// Edge cases on hand-made streams, through the Full coefficient kernel with
// the noise off and unit factors, so that every stored entry is the coded
// value itself.

struct HandJob {
    JobCase jobCase;
    std::vector<uint8_t> stream;
};

// Unit factors, no noise, K x R macroblocks of the given bits.
JobCase unitJob(int K, int R, unsigned sideInfoBits = 0) {
    JobCase jobCase;
    jobCase.macroblocksPerRow = K;
    jobCase.macroblockRows = R;
    jobCase.macroblockPitch = K;
    jobCase.sideInfoBits = sideInfoBits;
    jobCase.seed = {0x0123456789abcdefull, 0xfedcba9876543210ull};
    for (uint32_t& f : jobCase.constants.lumaDequantFixed) f = 0x10000;
    for (uint32_t& f : jobCase.constants.chromaDequantFixed) f = 0x10000;
    jobCase.macroblocks.resize(size_t(K) * R);
    return jobCase;
}

const KernelCase& coefficientCase(DecodeScale scale) { return kCases[6 + static_cast<int>(scale)]; }

std::vector<int16_t> decodeCoefficients(DecodeScale scale, const JobCase& jobCase, const std::vector<uint8_t>& stream,
                                        bool expected = true) {
    Call call(coefficientCase(scale), jobCase);
    EXPECT_EQ(call.decode(stream, 11), expected);
    return entriesOf(*call.outputs().coefficients);
}

std::vector<uint8_t> bytesOf(const tools::BitWriter& out) { return out.bytes(false); }

// The zigzag positions this file names (Z8: position -> index).
constexpr int kZ8Position7 = 17, kZ8Position17 = 26, kZ8Position60 = 61;
constexpr int kZP4Position1 = 4, kZP4Position17 = 14;

TEST(SingleStreamEdgeCases, PositionWrapsWithinTheBlockAndALaterValueReplaces) {
    const JobCase jobCase = unitJob(1, 1);
    tools::BitWriter out;
    // Luma block 0: DC 0; three ZRL and run 11 reach position 60 (value 7);
    // run 10 carries it to 71 mod 64 = 7 (value -9); three ZRL and run 15
    // come back to 71 mod 64 = 7 (value 100), which replaces -9.
    SymbolBlock luma0{0, {{15, 0}, {15, 0}, {15, 0}, {11, 7}, {10, -9}, {15, 0}, {15, 0}, {15, 0}, {15, 100}}};
    putBlock(out, luma0);
    for (int b = 1; b < 4; ++b) putBlock(out, SymbolBlock{});
    const std::vector<int16_t> entries = decodeCoefficients(S::Full, jobCase, bytesOf(out));
    std::vector<int16_t> expected(192, 0);
    expected[kZ8Position60] = 7;
    expected[kZ8Position7] = 100;
    EXPECT_EQ(entries, expected);
}

TEST(SingleStreamEdgeCases, MissingEobAfterTheLastPositionReadsTheNextDcCodeAsAcSymbol) {
    const JobCase jobCase = unitJob(1, 1);
    tools::BitWriter out;
    // Luma block 0: DC 3, then position 63 (value 5) with no EOB after it.
    putBlock(out, SymbolBlock{3, {{15, 0}, {15, 0}, {15, 0}, {14, 5}}, false});
    // The 00 meant as the next block's DC code (category 0) is read as the AC
    // symbol run 0, category 1; with the value bit 1 after it, +1 lands at
    // position 64 mod 64 = 0 and replaces the DC. An EOB then closes block 0.
    out.put(0b00, 2);
    out.put(1, 1);
    out.put(tools::eobCode());
    // Luma block 1 (DC difference 0 from the chain's 3), C1, C2.
    for (int b = 1; b < 4; ++b) putBlock(out, SymbolBlock{});
    const std::vector<int16_t> entries = decodeCoefficients(S::Full, jobCase, bytesOf(out));
    std::vector<int16_t> expected(192, 0);
    expected[0] = 1;
    expected[63] = 5;
    expected[64] = 3;  // the chain carries the DC value, not the replaced entry
    EXPECT_EQ(entries, expected);
}

TEST(SingleStreamEdgeCases, ZrlStoresNothingAndEobAfterTheDcStoresOnlyTheDc) {
    const JobCase jobCase = unitJob(1, 1);
    tools::BitWriter out;
    putBlock(out, SymbolBlock{0, {{15, 0}, {0, 11}}});         // position 17
    putBlock(out, SymbolBlock{2, {}});                         // DC only
    putBlock(out, SymbolBlock{-5, {{15, 0}, {0, 3}}});         // C1 position 17
    putBlock(out, SymbolBlock{0, {{15, 0}, {15, 0}, {0, 4}}}); // two ZRL wrap to 0, then position 1
    const std::vector<int16_t> entries = decodeCoefficients(S::Full, jobCase, bytesOf(out));
    std::vector<int16_t> expected(192, 0);
    expected[kZ8Position17] = 11;
    expected[64] = 2;
    expected[128] = -5;
    expected[128 + kZP4Position17] = 3;
    expected[160 + kZP4Position1] = 4;
    EXPECT_EQ(entries, expected);
}

TEST(SingleStreamEdgeCases, HalfAndQuarterCoefficientsAreFullsWithoutSideInformation) {
    std::mt19937 random(8);
    const JobCase jobCase = randomJob(random, 4, 3, 12);
    const WrittenJob written = writeJob(jobCase);
    std::vector<int16_t> coefficients[3];
    std::vector<uint8_t> side[3];
    for (int s = 0; s < 3; ++s) {
        Call call(coefficientCase(DecodeScale(s)), jobCase);
        ASSERT_TRUE(call.decode(written.bytes, 11));
        coefficients[s] = entriesOf(*call.outputs().coefficients);
        side[s] = bytesOf(*call.outputs().side);
    }
    EXPECT_EQ(coefficients[1], coefficients[0]);
    EXPECT_EQ(coefficients[2], coefficients[0]);
    EXPECT_NE(side[0], std::vector<uint8_t>(side[0].size(), kSentinel));
    EXPECT_EQ(side[1], std::vector<uint8_t>(side[1].size(), kSentinel));
    EXPECT_EQ(side[2], std::vector<uint8_t>(side[2].size(), kSentinel));
}

TEST(SingleStreamEdgeCases, EighthKeepsTheLumaDcsAndFiveColourDifferencePositions) {
    JobCase jobCase = unitJob(1, 1);
    std::mt19937 random(4);
    jobCase.constants.noiseAmplitudes = randomAmplitudes(random, false);
    tools::BitWriter out;
    // Luma: AC symbols read and dropped.
    putBlock(out, SymbolBlock{6, {{0, 50}, {3, -60}, {15, 0}, {1, 70}}});
    putBlock(out, SymbolBlock{-1, {{0, 9}}});
    // C1: a value at every position 1..31 (value = position + 100).
    SymbolBlock c1{20, {}};
    for (int p = 1; p < 32; ++p) c1.ac.push_back({0, 100 + p});
    putBlock(out, c1);
    // C2: values only at dropped positions (2, 4-10, 12, 14-31).
    SymbolBlock c2{-30, {{1, 7}}};
    for (int p = 4; p <= 10; ++p) c2.ac.push_back({p == 4 ? 1 : 0, 8});
    c2.ac.push_back({1, 9});
    c2.ac.push_back({1, 10});
    putBlock(out, c2);
    const std::vector<int16_t> entries = decodeCoefficients(S::Eighth, jobCase, bytesOf(out));
    // Noise of C1 and C2 after the one start step and four discarded steps.
    NoiseState noise = advanced(jobCase.seed, 5);
    int16_t c1Noise[32], c2Noise[32];
    fillChromaNoise(c1Noise, noise, jobCase.constants.noiseAmplitudes);
    fillChromaNoise(c2Noise, noise, jobCase.constants.noiseAmplitudes);
    const std::vector<int16_t> expected = {6, 5,                          // luma DCs (the chain: 6, then 5)
                                           20, 101, 103, 111, 113,        // C1 positions 0, 1, 3, 11, 13
                                           -30, c2Noise[4], c2Noise[12], 0, 0};  // C2: DC, noise at 4 and 12
    EXPECT_EQ(entries, expected);
    EXPECT_NE(c2Noise[4] | c2Noise[12], 0) << "the seed should put noise at indices 4 and 12";
}

TEST(SingleStreamEdgeCases, TwelveBitSideInformationStoresTwoBytesLeastSignificantFirst) {
    JobCase jobCase = unitJob(2, 1, 12);
    jobCase.macroblocks[0].sideInfo = 0xabc;
    jobCase.macroblocks[1].sideInfo = 0x123;
    const WrittenJob written = writeJob(jobCase);
    for (const KernelCase& c : {kCases[2], kCases[6]}) {  // Full pixels with two-byte smoothing; Full coefficients
        Call call(c, jobCase);
        ASSERT_TRUE(call.decode(written.bytes, 11));
        EXPECT_EQ(bytesOf(*call.outputs().side), (std::vector<uint8_t>{0xbc, 0x0a, 0x23, 0x01})) << c.name;
    }
}

// A host without side information passes null with sideInfoBits 0 (only the
// coded smoothing columns need it); the kernels that store it then store
// nothing, and the bits, where there are any, are still consumed.
TEST(SingleStreamEdgeCases, NullSideInformationIsNotStored) {
    for (const KernelCase& c : kCases) {
        if (c.pixels && c.scale == S::Full && c.column != 0) continue;
        std::mt19937 random(77);
        const JobCase jobCase = randomJob(random, 3, 3, c.pixels && c.scale == S::Full ? 0 : 16);
        Call call(c, jobCase, true);
        ASSERT_TRUE(call.decode(writeJob(jobCase).bytes, 11)) << c.name;
        SCOPED_TRACE(c.name);
        expectSame(call.outputs(), expectedOutputs(c, jobCase, call.layout(), {}, true));
    }
}

// The column of a Full pixel member comes from the header, the job's
// sideInfoBits from the job record: when they disagree, the side information
// the job stores (its area ending at a guard page) is all that is read. A job
// that stores fewer bytes per macroblock than the column's member reads is
// smoothed with the fixed weights; one that stores more, from the member's
// own n-byte slots.
TEST(SingleStreamEdgeCases, HeaderAndJobDisagreeOnTheSideInformationSize) {
    for (const KernelCase& c : {kCases[1], kCases[2]}) {
        for (const unsigned bits : {0u, 4u, 8u, 12u, 16u, 24u}) {
            if ((bits + 7) / 8 == unsigned(c.column)) continue;
            std::mt19937 random(40 + bits);
            const JobCase jobCase = randomJob(random, 3, 4, bits);
            Call call(c, jobCase);
            ASSERT_TRUE(call.decode(writeJob(jobCase).bytes, 11)) << c.name << " bits " << bits;
            SCOPED_TRACE(std::string(c.name) + ", job bits " + std::to_string(bits));
            expectSame(call.outputs(), expectedOutputs(c, jobCase, call.layout()));
        }
    }
}

// No frame carries more than 24 side-information bits; a longer field from a
// corrupt job record is consumed whole and keeps its low 32 bits.
TEST(SingleStreamEdgeCases, SideInformationLongerThan32BitsKeepsItsLow32Bits) {
    JobCase jobCase = unitJob(1, 2, 40);
    tools::BitWriter out;
    for (int mb = 0; mb < 2; ++mb) {
        for (int b = 0; b < 4; ++b) putBlock(out, SymbolBlock{b == 0 && mb == 0 ? 9 : 0, {}});
        out.put(0xab, 8);
        out.put(0x12345678u + mb, 32);
    }
    for (const DecodeScale scale : {S::Full, S::Half, S::Eighth}) {
        Call call(coefficientCase(scale), jobCase);
        ASSERT_TRUE(call.decode(bytesOf(out), 11));
        const std::vector<int16_t> coefficients = entriesOf(*call.outputs().coefficients);
        const int entries = scale == S::Eighth ? 12 : 192;
        EXPECT_EQ(coefficients[0], 9);
        EXPECT_EQ(coefficients[size_t(entries)], 9);  // the next macroblock's DC: the field was consumed whole
        if (scale == S::Full) {
            EXPECT_EQ(bytesOf(*call.outputs().side),
                      (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12, 0, 0x79, 0x56, 0x34, 0x12, 0}));
        }
    }
}

TEST(SingleStreamEdgeCases, InvalidCodesAreStreamErrors) {
    // Macroblock 1 of 3 holds a bit pattern that is no code: in its DC
    // (1111 1100 ...) or among its AC symbols (sixteen ones).
    for (const bool inDc : {true, false}) {
        for (const KernelCase& c : kCases) {
            std::mt19937 random(6);
            const JobCase jobCase = randomJob(random, 3, 1, sideInfoChoices(c).back());
            tools::BitWriter out;
            for (const SymbolBlock& b : jobCase.macroblocks[0].blocks) putBlock(out, b);
            out.put(jobCase.macroblocks[0].sideInfo & ((1u << jobCase.sideInfoBits) - 1), int(jobCase.sideInfoBits));
            if (inDc) {
                out.put(0xfc, 8);
            } else {
                out.put(0b011, 3);  // DC category 2
                out.put(0b10, 2);
                out.put(0xffff, 16);
            }
            out.put(0, 32);
            out.put(0, 32);
            Call call(c, jobCase);
            SCOPED_TRACE(std::string(c.name) + (inDc ? " DC" : " AC"));
            ASSERT_FALSE(call.decode(out.bytes(false), 38));
            const Outputs& actual = call.outputs();
            const Failure failure{1, 0};
            Outputs expected = expectedOutputs(c, jobCase, call.layout(), failure);
            maskBlock(c, jobCase, call.layout(), failure, actual, expected);
            expectSame(actual, expected);
        }
    }
}

// 8 x streamSize does not fit 32 bits for streams of 2^29 bytes and more;
// such a size must still be an end far behind the job's bits.
TEST(SingleStreamEdgeCases, StreamEndIsFormedIn64Bits) {
    std::mt19937 random(11);
    const JobCase jobCase = randomJob(random, 3, 2, 8);
    const WrittenJob written = writeJob(jobCase);
    for (const KernelCase& c : {kCases[0], kCases[6], kCases[9]}) {
        for (const int64_t declared : {int64_t{0x20000000}, int64_t{0xffffffff}}) {
            Call call(c, jobCase);
            // Only what the job's macroblocks need is read: the guard page
            // still sits 11 bytes after the written bits.
            ASSERT_TRUE(call.decode(written.bytes, 11, 0, declared)) << c.name;
            expectSame(call.outputs(), expectedOutputs(c, jobCase, call.layout()));
        }
    }
}

// ---------------------------------------------------------------------------
// Jobs of one frame decoded on several threads at once, each into its own
// outputs, give what they give alone.
TEST(SingleStreamKernelsConcurrent, JobsOnSeveralThreadsMatchTheirSingleThreadedResults) {
    struct Work {
        KernelCase c;
        JobCase jobCase;
        WrittenJob written;
        Outputs expected;
    };
    std::mt19937 random(21);
    std::vector<Work> work;
    for (int i = 0; i < 8; ++i) {
        const KernelCase& c = kCases[i % 10];
        const std::vector<unsigned> sides = sideInfoChoices(c);
        JobCase jobCase = randomJob(random, 4, 3, sides[random() % sides.size()]);
        WrittenJob written = writeJob(jobCase);
        Call call(c, jobCase);
        EXPECT_TRUE(call.decode(written.bytes, 11));
        Outputs expected = expectedOutputs(c, jobCase, call.layout());
        expectSame(call.outputs(), expected);
        work.push_back({c, std::move(jobCase), std::move(written), std::move(expected)});
    }
    std::vector<std::thread> threads;
    std::vector<int> failures(work.size(), 0);
    for (size_t t = 0; t < work.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round) {
                Call call(work[t].c, work[t].jobCase);
                const bool ok = call.decode(work[t].written.bytes, 11);
                if (!ok || !same(call.outputs(), work[t].expected)) ++failures[t];
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(work.size(), 0));
}

}  // namespace
}  // namespace vantorix::test
