// The smoothBlockEdges members against a plain statement of the two passes
// written here, on random jobs (random samples, weights and codes, in range
// and out of it) whose plane and side information sit against guard pages;
// plus the worked cases of each code bit, the skipped boundaries, the wrap of
// the first pass and the null side-information fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/decoder/EdgeSmoothingMembers.h"
#include "tests/decoder/EdgeSmoothingReference.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::decoder {
namespace {

using test::GuardedBuffer;
using test::PaddedOutput;
using test::samePaddedOutput;
using test::reference::Codes;
using test::reference::smooth;

struct Shape {
    const char* name;
    EdgeBlockShape shape;
    int bw, bh;
};

const Shape kShapes[] = {
    {"8x8", EdgeBlockShape::Block8x8, 8, 8},
    {"12x12", EdgeBlockShape::Block12x12, 12, 12},
    {"12x6", EdgeBlockShape::Block12x6, 12, 6},
};

// ---------------------------------------------------------------------------
// A job against guard pages: the plane is a padded output whose area ends at
// the job's last sample (sentinels beside every row), the side information
// ends with its last macroblock's slot. The member reads `bytes` bytes per
// macroblock; the job stores jobBytes (its sideInfoBytes, which sizes the
// area), the same unless a case sets them apart.

constexpr uint8_t kSentinel = 0xa5;

class GuardedJob {
public:
    GuardedJob(const Shape& shape, int R, int K, int bytes, int pad = 3, int pitchPad = 2, int jobBytes = -1)
        : shape_(shape),
          R_(R),
          K_(K),
          bytes_(bytes),
          jobBytes_(jobBytes < 0 ? bytes : jobBytes),
          pitch_(K + pitchPad),
          plane_(size_t(R * shape.bh), 2 * size_t(K * 2 * shape.bw), kSentinel, 2 * size_t(pad), 1, true),
          side_(std::max<size_t>(1, sideBytes())) {
        header_ = std::make_unique<FrameHeader>();
        std::memset(header_.get(), 0, sizeof(FrameHeader));
        std::memset(&job_, 0, sizeof job_);
        job_.yPlane = plane_.as<uint16_t>();
        job_.sideInfo = jobBytes_ ? side_.data() : nullptr;
        job_.frameHeader = header_.get();
        job_.macroblocksPerRow = uint16_t(K);
        job_.macroblockRows = uint16_t(R);
        job_.sideInfoBytes = uint8_t(jobBytes_);
        job_.sideInfoBits = uint8_t(8 * jobBytes_);
        job_.macroblockPitch = uint16_t(pitch_);
        job_.yStride = uint16_t(plane_.stride<uint16_t>());
        side_.fill(0);
    }

    size_t sideBytes() const { return R_ * K_ == 0 ? 0 : (size_t(R_ - 1) * pitch_ + K_) * jobBytes_; }

    const PaddedOutput& plane() const { return plane_; }
    uint8_t* side() { return side_.data(); }
    uint16_t* weights() { return header_->edgeWeights.pair; }
    DecodeJob* job() { return &job_; }
    int width() const { return K_ * 2 * shape_.bw; }
    int height() const { return R_ * shape_.bh; }
    uint16_t& at(int row, int col) { return plane_.row<uint16_t>(size_t(row))[col]; }

    // The job's samples, row by row, width() per row.
    std::vector<uint16_t> snapshot() const {
        std::vector<uint16_t> v(size_t(height()) * width());
        for (int r = 0; r < height(); ++r)
            std::memcpy(&v[size_t(r) * width()], plane_.row<uint16_t>(size_t(r)), 2 * size_t(width()));
        return v;
    }

    // What the member must leave: the plain statement over a copy, reading
    // the codes only when the job stores the member's bytes.
    std::unique_ptr<PaddedOutput> expected() const {
        auto want = std::make_unique<PaddedOutput>(plane_.rows(), plane_.rowBytes(), kSentinel,
                                                   (plane_.pitch() - plane_.rowBytes()) / 2, 1, true);
        for (size_t r = 0; r < plane_.rows(); ++r)
            std::memcpy(want->row<uint16_t>(r), plane_.row<uint16_t>(r), plane_.rowBytes());
        const int codeBytes = jobBytes_ >= bytes_ ? bytes_ : 0;
        const Codes codes{codeBytes, side_.data(), pitch_, shape_.bw, shape_.bh};
        if (plane_.rows() > 0)
            smooth(want->row<uint16_t>(0), want->stride<uint16_t>(), shape_.bw, shape_.bh, R_, K_, codes,
                            header_->edgeWeights.pair);
        return want;
    }

    void run() { test::kEdgeSmoothingMembers[int(shape_.shape)][bytes_](&job_); }

private:
    Shape shape_;
    int R_, K_, bytes_, jobBytes_, pitch_;
    PaddedOutput plane_;
    GuardedBuffer side_;
    std::unique_ptr<FrameHeader> header_;
    DecodeJob job_;
};

// Positions whose sample differs between two snapshots.
std::vector<std::pair<int, int>> changed(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int width) {
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) out.push_back({int(i / size_t(width)), int(i % size_t(width))});
    return out;
}

// A checkerboard (plus a little noise) changes under every filter whose
// centre weight is not 16.
void fillCheckerboard(GuardedJob& g, std::mt19937& rng) {
    for (int r = 0; r < g.height(); ++r)
        for (int x = 0; x < g.width(); ++x) g.at(r, x) = uint16_t(((r + x) & 1 ? 3800 : 200) + (rng() & 63));
}

// ---------------------------------------------------------------------------

class EdgeSmoothingMember : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    const Shape& shape() const { return kShapes[std::get<0>(GetParam())]; }
    int bytes() const { return std::get<1>(GetParam()); }
};

TEST_P(EdgeSmoothingMember, MatchesStatementOnRandomJobs) {
    std::mt19937 rng(77 + std::get<0>(GetParam()) * 3 + bytes());
    const int sizes[][2] = {{0, 3}, {3, 0}, {1, 4}, {2, 1}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 5}, {6, 2}, {5, 7}};
    for (const auto& size : sizes) {
        for (int trial = 0; trial < 6; ++trial) {
            GuardedJob g(shape(), size[0], size[1], bytes(), 1 + int(rng() % 9));
            const bool inRange = trial % 2 == 0;
            for (int r = 0; r < g.height(); ++r)
                for (int x = 0; x < g.width(); ++x)
                    g.at(r, x) = uint16_t(inRange ? rng() % 4096 : rng() % 65536);
            for (size_t i = 0; i < g.sideBytes(); ++i) g.side()[i] = uint8_t(rng());
            for (int k = 0; k < 4; ++k) {
                // In range: 2s + c <= 16; otherwise any bytes.
                const unsigned s = inRange ? rng() % 9 : rng() % 256;
                const unsigned c = inRange ? rng() % (17 - 2 * s) : rng() % 256;
                g.weights()[k] = uint16_t(c << 8 | s);
            }
            const auto want = g.expected();
            g.run();
            ASSERT_TRUE(samePaddedOutput(g.plane(), *want, 2))
                << shape().name << " bytes " << bytes() << " R " << size[0] << " K " << size[1] << " trial "
                << trial;
            if (inRange) {
                for (int r = 0; r < g.height(); ++r)
                    for (int x = 0; x < g.width(); ++x) ASSERT_LE(g.at(r, x), 4095);
            }
        }
    }
}

TEST_P(EdgeSmoothingMember, SingleRowJobIsUntouchedAndTwoRowsGetOneBoundary) {
    std::mt19937 rng(3);
    for (int R : {1, 2}) {
        GuardedJob g(shape(), R, 3, bytes());
        fillCheckerboard(g, rng);
        for (size_t i = 0; i < g.sideBytes(); ++i) g.side()[i] = uint8_t(rng());
        for (int k = 0; k < 4; ++k) g.weights()[k] = 0x0804;
        const std::vector<uint16_t> before = g.snapshot();
        g.run();
        for (const auto& [row, col] : changed(before, g.snapshot(), g.width())) {
            EXPECT_EQ(R, 2) << "row " << row << " col " << col;
            EXPECT_TRUE(row == shape().bh - 1 || row == shape().bh) << "row " << row;
        }
    }
}

TEST_P(EdgeSmoothingMember, SingleColumnJobGetsOnlyHorizontalBoundaries) {
    std::mt19937 rng(4);
    GuardedJob g(shape(), 3, 1, bytes());
    fillCheckerboard(g, rng);
    for (size_t i = 0; i < g.sideBytes(); ++i) g.side()[i] = 0x55;  // every code 1
    for (int k = 0; k < 4; ++k) g.weights()[k] = 0x0804;
    const std::vector<uint16_t> before = g.snapshot();
    g.run();
    const int bh = shape().bh;
    int count = 0;
    for (const auto& [row, col] : changed(before, g.snapshot(), g.width())) {
        ++count;
        EXPECT_TRUE(row == bh - 1 || row == bh || row == 2 * bh - 1 || row == 2 * bh) << row << "," << col;
    }
    EXPECT_GT(count, 0);
}

// A coded member given no side information smooths like the fixed member;
// neither then reads the header.
TEST_P(EdgeSmoothingMember, NullSideInformationSmoothsWithFixedWeights) {
    std::mt19937 rng(9);
    GuardedJob coded(shape(), 4, 3, bytes());
    GuardedJob fixed(shape(), 4, 3, 0);
    fillCheckerboard(coded, rng);
    for (int r = 0; r < coded.height(); ++r)
        for (int x = 0; x < coded.width(); ++x) fixed.at(r, x) = coded.at(r, x);
    const auto want = fixed.expected();
    coded.job()->sideInfo = nullptr;
    coded.job()->frameHeader = nullptr;
    coded.run();
    EXPECT_TRUE(samePaddedOutput(coded.plane(), *want, 2));
}

// The member comes from the frame header, the job's sideInfoBytes from the
// job record: when they disagree the member reads nothing outside the job's
// side-information area (which ends at a guard page). A job that stores fewer
// bytes per macroblock than the member reads is smoothed with the fixed
// weights, whatever its area holds; one that stores more is read through the
// member's own n-byte slots, all inside the area.
TEST_P(EdgeSmoothingMember, SideInformationTheJobDoesNotStoreIsNeverRead) {
    std::mt19937 rng(13 + bytes());
    for (int jobBytes = 0; jobBytes <= 3; ++jobBytes) {
        if (jobBytes == bytes()) continue;
        GuardedJob g(shape(), 4, 3, bytes(), 3, 2, jobBytes);
        fillCheckerboard(g, rng);
        for (size_t i = 0; i < g.sideBytes(); ++i) g.side()[i] = uint8_t(rng());
        for (int k = 0; k < 4; ++k) g.weights()[k] = uint16_t((rng() % 9) | (rng() % 9) << 8);
        const auto want = g.expected();
        if (jobBytes < bytes()) g.job()->frameHeader = nullptr;  // the fixed weights need no header
        g.run();
        EXPECT_TRUE(samePaddedOutput(g.plane(), *want, 2)) << "job stores " << jobBytes << " bytes";
    }
}

std::string memberName(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    static const char* const weights[] = {"Fixed", "OneByte", "TwoByte"};
    std::string name = kShapes[std::get<0>(info.param)].name;
    for (char& ch : name)
        if (ch == 'x') ch = 'X';
    return "Block" + name + weights[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(AllMembers, EdgeSmoothingMember,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(0, 1, 2)), memberName);

// ---------------------------------------------------------------------------
// Worked cases.

// Fixed 8x8 on 2 x 2 macroblocks: rows 7 and 8 across all 32 columns, each
// floor((a + 2b + c0) / 4), and nothing else.
TEST(EdgeSmoothing, FixedTwoByTwoJobFiltersOnlyItsHorizontalBoundary) {
    std::mt19937 rng(11);
    GuardedJob g(kShapes[0], 2, 2, 0);
    for (int r = 0; r < 16; ++r)
        for (int x = 0; x < 32; ++x) g.at(r, x) = uint16_t(rng() % 4096);
    const std::vector<uint16_t> before = g.snapshot();
    g.run();
    const int stride = 32;
    for (int r = 0; r < 16; ++r) {
        for (int x = 0; x < 32; ++x) {
            auto old = [&](int row) { return int(before[size_t(row * stride + x)]); };
            int want = old(r);
            if (r == 7) want = (old(6) + 2 * old(7) + old(8)) / 4;
            if (r == 8) want = (old(9) + 2 * old(8) + old(7)) / 4;
            ASSERT_EQ(g.at(r, x), want) << r << "," << x;
        }
    }
}

struct Rect {
    int row0, row1, col0, col1;  // inclusive
};

struct CodeCase {
    int bytes;
    unsigned value;  // the byte, or v = 256 * byte0 + byte1
    // Changed samples, with (BW, BH) of the shape, macroblock (1, 1) of a
    // 3 x 3 job at columns MW .. 2 MW - 1, rows BH .. 2 BH - 1.
    Rect (*rect)(int bw, int bh);
};

const CodeCase kCodeCases[] = {
    {1, 0x40, [](int bw, int bh) { return Rect{bh - 1, bh, 2 * bw, 3 * bw - 1}; }},  // top, left block
    {1, 0x10, [](int bw, int bh) { return Rect{bh, 2 * bh - 1, 3 * bw - 1, 3 * bw}; }},  // between
    {1, 0x04, [](int bw, int bh) { return Rect{bh - 1, bh, 3 * bw, 4 * bw - 1}; }},  // top, right block
    {1, 0x01, [](int bw, int bh) { return Rect{bh, 2 * bh - 1, 4 * bw - 1, 4 * bw}; }},  // right edge
    {2, 0x4000, [](int bw, int bh) { return Rect{bh - 1, bh, 2 * bw, 2 * bw + bw / 2 - 1}; }},
    {2, 0x1000, [](int bw, int bh) { return Rect{bh - 1, bh, 2 * bw + bw / 2, 3 * bw - 1}; }},
    {2, 0x0400, [](int bw, int bh) { return Rect{bh, bh + bh / 2 - 1, 3 * bw - 1, 3 * bw}; }},
    {2, 0x0100, [](int bw, int bh) { return Rect{bh + bh / 2, 2 * bh - 1, 3 * bw - 1, 3 * bw}; }},
    {2, 0x0040, [](int bw, int bh) { return Rect{bh - 1, bh, 3 * bw, 3 * bw + bw / 2 - 1}; }},
    {2, 0x0010, [](int bw, int bh) { return Rect{bh - 1, bh, 3 * bw + bw / 2, 4 * bw - 1}; }},
    {2, 0x0004, [](int bw, int bh) { return Rect{bh, bh + bh / 2 - 1, 4 * bw - 1, 4 * bw}; }},
    {2, 0x0001, [](int bw, int bh) { return Rect{bh + bh / 2, 2 * bh - 1, 4 * bw - 1, 4 * bw}; }},
};

// Pair 1 = (s 4, c 8), the others (0, 16), which leave samples as they are;
// one code bit set in macroblock (1, 1) of a 3 x 3 job changes exactly the
// segment it governs.
TEST(EdgeSmoothing, EachCodeGovernsItsSegment) {
    for (const Shape& shape : kShapes) {
        for (const CodeCase& cc : kCodeCases) {
            std::mt19937 rng(cc.value);
            GuardedJob g(shape, 3, 3, cc.bytes);
            fillCheckerboard(g, rng);
            for (int k = 0; k < 4; ++k) g.weights()[k] = k == 1 ? 0x0804 : 0x1000;
            uint8_t* slot = g.side() + (1 * (3 + 2) + 1) * cc.bytes;
            if (cc.bytes == 1) {
                slot[0] = uint8_t(cc.value);
            } else {
                slot[0] = uint8_t(cc.value >> 8);
                slot[1] = uint8_t(cc.value);
            }
            const std::vector<uint16_t> before = g.snapshot();
            const auto want = g.expected();
            g.run();
            const Rect rect = cc.rect(shape.bw, shape.bh);
            const auto diff = changed(before, g.snapshot(), g.width());
            const size_t area = size_t(rect.row1 - rect.row0 + 1) * size_t(rect.col1 - rect.col0 + 1);
            EXPECT_EQ(diff.size(), area) << shape.name << " code " << std::hex << cc.value;
            for (const auto& [row, col] : diff)
                EXPECT_TRUE(row >= rect.row0 && row <= rect.row1 && col >= rect.col0 && col <= rect.col1)
                    << shape.name << " code " << std::hex << cc.value << std::dec << " at " << row << "," << col;
            EXPECT_TRUE(samePaddedOutput(g.plane(), *want, 2));
        }
    }
}

// Codes that govern no filtered boundary: the top edges of the first
// macroblock row, the vertical edges of the first and last macroblock rows
// and of the last macroblock of every row.
TEST(EdgeSmoothing, CodesOfSkippedBoundariesHaveNoEffect) {
    for (const Shape& shape : kShapes) {
        for (int bytes : {1, 2}) {
            std::mt19937 rng(21);
            GuardedJob g(shape, 3, 3, bytes);
            fillCheckerboard(g, rng);
            for (int k = 0; k < 4; ++k) g.weights()[k] = k == 1 ? 0x0804 : 0x1000;
            const unsigned top = bytes == 1 ? 0x44 : 0x5050;
            const unsigned vertical = bytes == 1 ? 0x11 : 0x0505;
            auto set = [&](int j, int m, unsigned v) {
                uint8_t* slot = g.side() + (size_t(j) * (3 + 2) + m) * bytes;
                if (bytes == 1) slot[0] = uint8_t(v);
                else {
                    slot[0] = uint8_t(v >> 8);
                    slot[1] = uint8_t(v);
                }
            };
            for (int m = 0; m < 3; ++m) set(0, m, top | vertical);  // first row: all codes skipped
            for (int m = 0; m < 3; ++m) set(2, m, vertical);        // last row: vertical codes skipped
            set(1, 2, vertical);                                    // last macroblock of the inner row
            const std::vector<uint16_t> before = g.snapshot();
            g.run();
            EXPECT_TRUE(changed(before, g.snapshot(), g.width()).empty()) << shape.name << " " << bytes;
        }
    }
}

// Every pair (s 8, c 16) on a 3 x 3 8x8 job of 4095s: pass 1 wraps to 4094
// in rows 7, 8, 15, 16; pass 2 does not wrap: 8190 in the filtered columns of
// rows 9 .. 14, 8188 in those of rows 8 and 15.
TEST(EdgeSmoothing, OutOfRangeWeightsWrapInPassOneOnly) {
    for (int bytes : {1, 2}) {
        GuardedJob g(kShapes[0], 3, 3, bytes);
        for (int r = 0; r < 24; ++r)
            for (int x = 0; x < 48; ++x) g.at(r, x) = 4095;
        for (int k = 0; k < 4; ++k) g.weights()[k] = 0x1008;
        for (size_t i = 0; i < g.sideBytes(); ++i) g.side()[i] = uint8_t(0x1b * (i + 1));  // any codes
        g.run();
        for (int r = 0; r < 24; ++r) {
            for (int x = 0; x < 48; ++x) {
                const bool filteredColumn = x == 7 || x == 8 || x == 15 || x == 16 || x == 23 || x == 24 ||
                                            x == 31 || x == 32;
                int want = 4095;
                if (r == 7 || r == 8 || r == 15 || r == 16) want = 4094;
                if (filteredColumn && r >= 9 && r <= 14) want = 8190;
                if (filteredColumn && (r == 8 || r == 15)) want = 8188;
                ASSERT_EQ(g.at(r, x), want) << bytes << " " << r << "," << x;
            }
        }
    }
}

// Jobs on disjoint macroblock rows of one plane, smoothed on several threads
// at once, give what they give one after another.
TEST(EdgeSmoothing, ConcurrentJobsOnDisjointRows) {
    constexpr int kJobs = 6, kRowsPerJob = 4, K = 12;
    const int stride = K * 16;
    std::vector<uint16_t> plane(size_t(kJobs * kRowsPerJob * 8) * stride);
    std::vector<uint8_t> side(size_t(kJobs * kRowsPerJob) * K);
    std::mt19937 rng(31);
    for (auto& s : plane) s = uint16_t(rng() % 4096);
    for (auto& b : side) b = uint8_t(rng());
    FrameHeader header{};
    for (int k = 0; k < 4; ++k) header.edgeWeights.pair[k] = uint16_t((rng() % 9) | (rng() % 9) << 8);
    auto jobsOver = [&](std::vector<uint16_t>& y) {
        std::vector<DecodeJob> jobs(kJobs);
        for (int i = 0; i < kJobs; ++i) {
            DecodeJob& job = jobs[size_t(i)];
            std::memset(&job, 0, sizeof job);
            job.yPlane = y.data() + size_t(i * kRowsPerJob * 8) * stride;
            job.sideInfo = side.data() + size_t(i * kRowsPerJob) * K;
            job.frameHeader = &header;
            job.macroblocksPerRow = K;
            job.macroblockRows = kRowsPerJob;
            job.macroblockPitch = K;
            job.sideInfoBytes = 1;
            job.yStride = uint16_t(stride);
        }
        return jobs;
    };
    std::vector<uint16_t> sequential = plane, concurrent = plane;
    const test::EdgeSmoothingMember member = test::kEdgeSmoothingMembers[0][1];
    for (DecodeJob& job : jobsOver(sequential)) member(&job);
    std::vector<DecodeJob> jobs = jobsOver(concurrent);
    std::vector<std::thread> threads;
    for (DecodeJob& job : jobs) threads.emplace_back([&job, member] { member(&job); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(sequential, concurrent);
}

}  // namespace
}  // namespace vantorix::decoder
