// The resizer as a host reaches it (the module loaded by path), against
// direct calls of the same library on the same planes with the same settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "tests/support/ModuleLoader.h"
#include "tests/transforms/ResizeImages.h"

namespace vantorix::test {
namespace {

class ResizerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module_.ok()) << module_.error(); }
    Vantorix* services() { return module_.services(); }

    // Resizes src (srcSize) through the module with `splits` and the given
    // job order and expects, byte for byte, the direct calls' destination,
    // nothing written around it, and the source unchanged.
    void expectResizeAsDirect(const ResizeFormat& f, Size srcSize, Size dstSize, int splits,
                              JobOrder order = JobOrder::InOrder, uint32_t seed = 1) {
        SCOPED_TRACE(std::string(f.name) + " " + sizeName(srcSize) + " -> " + sizeName(dstSize) + ", splits " +
                     std::to_string(splits) + ", jobs " + jobOrderName(order));
        const std::vector<uint8_t> source = makeSource(f, srcSize, seed);
        GuardedBuffer src(std::max<size_t>(source.size(), 1));
        std::memcpy(src.data(), source.data(), source.size());
        auto actual = makeDestination(f, dstSize);
        auto expected = makeDestination(f, dstSize);
        directResize(f, source.data(), srcSize, expected->data(), dstSize);
        resizeThroughModule(services(), f, src.data(), srcSize, actual->data(), dstSize, splits, order);
        EXPECT_TRUE(samePaddedOutput(*actual, *expected, size_t(componentBytes(f.component))));
        EXPECT_EQ(std::memcmp(src.data(), source.data(), source.size()), 0) << "the source was written";
    }

    LoadedModule module_;
};

class ResizerFormatTest : public ResizerTest, public ::testing::WithParamInterface<ResizeFormat> {};

std::string formatName(const ::testing::TestParamInfo<ResizeFormat>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(AllFormats, ResizerFormatTest, ::testing::ValuesIn(resizeFormats()), formatName);

// Down and up, odd sizes, single pixels, mixed directions, and two common
// video sizes, in one job per plane.
TEST_P(ResizerFormatTest, ScalesEveryPlaneAsTheLibraryDoes) {
    const struct {
        Size src, dst;
    } cases[] = {
        {{37, 23}, {19, 11}},   {{19, 11}, {53, 41}},    {{1, 1}, {7, 5}},        {{9, 7}, {1, 1}},
        {{1, 1}, {1, 1}},       {{64, 9}, {17, 30}},     {{5, 40}, {12, 3}},      {{33, 33}, {33, 33}},
        {{1920, 1080}, {960, 540}}, {{640, 360}, {1280, 720}},
    };
    for (const auto& c : cases) expectResizeAsDirect(GetParam(), c.src, c.dst, 1);
}

// Every split count gives the bytes of the unsplit resize (which is the
// direct call's), whatever order the jobs run in.
TEST_P(ResizerFormatTest, SplitJobsInAnyOrderGiveTheWholeResize) {
    for (JobOrder order : {JobOrder::InOrder, JobOrder::Reverse}) {
        for (int splits : {2, 4, 7}) {
            expectResizeAsDirect(GetParam(), {61, 67}, {45, 40}, splits, order, 2);
            expectResizeAsDirect(GetParam(), {45, 40}, {64, 61}, splits, order, 3);
        }
    }
}

// The jobs of one Resizer on up to eight threads at once, and two Resizers
// of the same source at once.
TEST_P(ResizerFormatTest, ConcurrentSplitJobsGiveTheWholeResize) {
    for (int splits : {2, 4, 7, 16}) {
        expectResizeAsDirect(GetParam(), {61, 67}, {45, 90}, splits, JobOrder::Concurrent, 6);
        expectResizeAsDirect(GetParam(), {3, 1080}, {2, 1800}, splits, JobOrder::Concurrent, 7);
    }
    const ResizeFormat& f = GetParam();
    const Size srcSize{50, 44}, dstSize{33, 70};
    const std::vector<uint8_t> source = makeSource(f, srcSize, 8);
    auto expected = makeDestination(f, dstSize);
    directResize(f, source.data(), srcSize, expected->data(), dstSize);
    auto first = makeDestination(f, dstSize), second = makeDestination(f, dstSize);
    std::thread a([&] { resizeThroughModule(services(), f, source.data(), srcSize, first->data(), dstSize, 4,
                                            JobOrder::Concurrent); });
    std::thread b([&] { resizeThroughModule(services(), f, source.data(), srcSize, second->data(), dstSize, 5,
                                            JobOrder::Concurrent); });
    a.join();
    b.join();
    EXPECT_TRUE(samePaddedOutput(*first, *expected));
    EXPECT_TRUE(samePaddedOutput(*second, *expected));
}

TEST_F(ResizerTest, VideoSizesInSplitJobs) {
    for (ResourceFormat format : {ResourceFormat::RgbaU8, ResourceFormat::RgbU16Planar, ResourceFormat::RgbaF16}) {
        for (int splits : {2, 4, 7}) {
            expectResizeAsDirect(resizeFormat(format), {1920, 1080}, {960, 540}, splits, JobOrder::Reverse);
            expectResizeAsDirect(resizeFormat(format), {640, 360}, {1280, 720}, splits, JobOrder::Reverse);
        }
    }
}

// Upscales whose reduced ratio is odd/odd, where some output rows' centres
// fall exactly on input rows: splitting them at such a row is where the
// library's own split resize goes wrong.
TEST_F(ResizerTest, OddRatioUpscalesInSplitJobs) {
    const ResizeFormat& f = resizeFormat(ResourceFormat::RgbF32Planar);
    const struct {
        Size src, dst;
        std::vector<int> splits;
    } cases[] = {
        {{6, 5}, {6, 9}, {2, 3, 4}},
        {{4, 23}, {5, 41}, {2, 3, 4, 5, 7, 10}},
        {{3, 1080}, {2, 1800}, {2, 4, 7, 8, 11, 13, 14, 16}},
    };
    for (const auto& c : cases)
        for (int splits : c.splits) expectResizeAsDirect(f, c.src, c.dst, splits, JobOrder::Reverse);
    expectResizeAsDirect(resizeFormat(ResourceFormat::RgbaU8), {40, 1080}, {24, 1800}, 7);
}

// Small odd/odd ratios both ways over split counts 2 to 16: always the bytes
// of one job.
TEST_F(ResizerTest, SmallOddRatiosOverSplitCounts) {
    const ResizeFormat& f = resizeFormat(ResourceFormat::RgbF32Planar);
    int checked = 0;
    for (int p = 1; p <= 15; p += 2) {
        for (int q = 1; q <= 15; q += 2) {
            if (p == q) continue;
            for (int m : {1, 2, 3, 5}) {
                const uint32_t from = uint32_t(p * m), to = uint32_t(q * m);
                if (to < 8 || to > 80) continue;
                const Size src{2, from}, dst{3, to};
                const std::vector<uint8_t> source = makeSource(f, src, from * 100 + to);
                auto whole = makeDestination(f, dst);
                resizeThroughModule(services(), f, source.data(), src, whole->data(), dst, 1, JobOrder::InOrder);
                for (int splits = 2; splits <= 16; ++splits) {
                    SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to) + " rows, splits " +
                                 std::to_string(splits));
                    auto split = makeDestination(f, dst);
                    resizeThroughModule(services(), f, source.data(), src, split->data(), dst, splits,
                                        JobOrder::Reverse);
                    ASSERT_TRUE(samePaddedOutput(*split, *whole, 4));
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// A split count below 1 counts as 1: one job per plane, then empty jobs.
TEST_F(ResizerTest, SplitCountsBelowOneCountAsOne) {
    for (int splits : {0, -3}) {
        expectResizeAsDirect(resizeFormat(ResourceFormat::RgbaF32), {21, 17}, {30, 12}, splits);
        expectResizeAsDirect(resizeFormat(ResourceFormat::RgbU16Planar), {21, 17}, {30, 12}, splits);
    }
}

// Split counts far above the library's share counts (at least 4 rows a
// share): every one of the jobs is handed out, those past the shares do
// nothing, and the image is the unsplit resize.
TEST_F(ResizerTest, SplitCountsFarAboveTheSharesGiveTheWholeResize) {
    for (int splits : {64, 257, 999}) {
        expectResizeAsDirect(resizeFormat(ResourceFormat::RgbaU8), {61, 67}, {45, 40}, splits, JobOrder::Reverse);
        expectResizeAsDirect(resizeFormat(ResourceFormat::BgraU16), {45, 40}, {64, 301}, splits, JobOrder::InOrder);
    }
    expectResizeAsDirect(resizeFormat(ResourceFormat::RgbF32Planar), {40, 30}, {33, 81}, 300, JobOrder::Concurrent);
}

// Which rows of which plane each job writes, in the order getNext hands
// the jobs out; a row counts as written when any of its bytes left the
// sentinel.
std::vector<std::vector<int>> rowsWrittenPerJob(Vantorix* services, const ResizeFormat& f, Size srcSize,
                                                Size dstSize, int splits) {
    const std::vector<uint8_t> source = makeSource(f, srcSize, 9);
    auto dst = makeDestination(f, dstSize);
    std::unique_ptr<Resizer> resizer = services->createResizer(source.data(), srcSize, dst->data(), dstSize,
                                                               f.format, splits);
    std::vector<ResizeJob> jobs = takeJobs(*resizer);
    const size_t rowBytes = size_t(dstSize.width) * pixelBytes(f);
    const size_t rows = size_t(f.planes) * dstSize.height;
    std::vector<std::vector<int>> written;
    std::vector<bool> done(rows, false);
    for (ResizeJob& job : jobs) {
        job();
        written.emplace_back();
        for (size_t r = 0; r < rows; ++r) {
            const uint8_t* row = dst->data() + r * rowBytes;
            bool changed = false;
            for (size_t b = 0; b < rowBytes && !changed; ++b) changed = row[b] != 0xa5;
            if (changed && !done[r]) {
                written.back().push_back(int(r));
                done[r] = true;
            }
        }
    }
    EXPECT_TRUE(dst->paddingIntact());
    return written;
}

std::vector<int> rowRange(int first, int end) {
    std::vector<int> rows;
    for (int r = first; r < end; ++r) rows.push_back(r);
    return rows;
}

// Twelve jobs, plane 0 splits 0 to 3, then planes 1 and 2; the planes lie
// 1920 x 1080 x 2 bytes apart; each split writes its quarter of the rows.
TEST_F(ResizerTest, PlanarJobsComePlaneMajor) {
    const ResizeFormat& f = resizeFormat(ResourceFormat::RgbF16Planar);
    const auto written = rowsWrittenPerJob(services(), f, {1280, 720}, {1920, 1080}, 4);
    ASSERT_EQ(written.size(), 12u);
    for (int job = 0; job < 12; ++job) {
        const int plane = job / 4, split = job % 4;
        EXPECT_EQ(written[job], rowRange(plane * 1080 + split * 270, plane * 1080 + (split + 1) * 270))
            << "job " << job;
    }
}

// Where the library keeps fewer splits (at least 4 rows each), the jobs
// past its count write nothing and the others write every row.
TEST_F(ResizerTest, JobsPastTheLibrarysSplitsDoNothing) {
    const ResizeFormat& f = resizeFormat(ResourceFormat::RgbaU8);
    const auto ten = rowsWrittenPerJob(services(), f, {30, 25}, {20, 10}, 4);
    ASSERT_EQ(ten.size(), 4u);
    EXPECT_EQ(ten[0], rowRange(0, 5));
    EXPECT_EQ(ten[1], rowRange(5, 10));
    EXPECT_TRUE(ten[2].empty());
    EXPECT_TRUE(ten[3].empty());

    const auto three = rowsWrittenPerJob(services(), f, {30, 25}, {20, 3}, 2);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0], rowRange(0, 3));
    EXPECT_TRUE(three[1].empty());

    // 5 -> 9 rows in 2 splits would split at a row centred on an input row:
    // one job makes the whole plane.
    const auto nine = rowsWrittenPerJob(services(), f, {8, 5}, {8, 9}, 2);
    ASSERT_EQ(nine.size(), 2u);
    EXPECT_EQ(nine[0], rowRange(0, 9));
    EXPECT_TRUE(nine[1].empty());
}

// A single-job resizer: one job, then empty jobs forever; the job writes the
// whole destination.
TEST_F(ResizerTest, OneSplitIsOneJob) {
    const ResizeFormat& f = resizeFormat(ResourceFormat::RgbaF32);
    const auto written = rowsWrittenPerJob(services(), f, {40, 30}, {25, 33}, 1);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], rowRange(0, 33));
}

// A destination or source without pixels: the jobs are handed out as for
// any image, and do nothing.
TEST_F(ResizerTest, SidesWithoutPixelsLeaveNothingToDo) {
    const struct {
        Size src, dst;
    } cases[] = {{{20, 10}, {0, 10}}, {{20, 10}, {15, 0}}, {{0, 0}, {15, 8}}, {{0, 7}, {15, 8}}, {{9, 0}, {0, 0}}};
    for (ResourceFormat format : {ResourceFormat::RgbaU8, ResourceFormat::RgbF32Planar, kUnknownFormat}) {
        const ResizeFormat& f = resizeFormat(format);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.name) + " " + sizeName(c.src) + " -> " + sizeName(c.dst));
            const std::vector<uint8_t> source = makeSource(f, c.src, 4);
            auto dst = makeDestination(f, c.dst);
            auto untouched = makeDestination(f, c.dst);
            resizeThroughModule(services(), f, source.data(), c.src, dst->data(), c.dst, 3, JobOrder::InOrder);
            EXPECT_TRUE(samePaddedOutput(*dst, *untouched));
        }
    }
    // Null buffers for empty images.
    std::unique_ptr<Resizer> resizer =
        services()->createResizer(nullptr, {0, 0}, nullptr, {0, 0}, ResourceFormat::RgbU16Planar, 2);
    std::vector<ResizeJob> jobs = takeJobs(*resizer);
    EXPECT_EQ(jobs.size(), 6u);
    runJobs(jobs, JobOrder::InOrder);
}

// Sides the library cannot take fail construction with std::bad_alloc
// before any pixel is touched.
TEST_F(ResizerTest, SidesBeyondTheLibrarysRangeThrowBadAlloc) {
    const uint32_t tooLarge = (1u << 24) + 1;
    uint8_t pixels[64] = {};
    const struct {
        Size src, dst;
    } cases[] = {{{tooLarge, 1}, {4, 4}}, {{1, tooLarge}, {4, 4}},   {{4, 4}, {tooLarge, 1}},
                 {{4, 4}, {1, tooLarge}}, {{0xffffffffu, 0xffffffffu}, {2, 2}}};
    for (ResourceFormat format : {ResourceFormat::RgbaF32, ResourceFormat::RgbF16Planar}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(sizeName(c.src) + " -> " + sizeName(c.dst));
            EXPECT_THROW(services()->createResizer(pixels, c.src, pixels, c.dst, format, 2), std::bad_alloc);
        }
    }
}

// The largest side the library takes, 2^24 pixels, as a source width and as
// a destination height: the resizer is made, and its jobs keep a flat colour
// (to within the library's float sums over millions of taps when it shrinks
// a side by a factor of millions). One pixel more is refused (above).
TEST_F(ResizerTest, SidesOfExactly2To24AreTaken) {
    constexpr uint32_t kLargest = 1u << 24;
    const struct {
        Size src, dst;
        int tolerance;
    } cases[] = {{{kLargest, 1}, {3, 1}, 8}, {{1, 3}, {1, kLargest}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(sizeName(c.src) + " -> " + sizeName(c.dst));
        const uint8_t colour[4] = {12, 200, 77, 255};
        std::vector<uint8_t> src(size_t(c.src.width) * c.src.height * 4), dst(size_t(c.dst.width) * c.dst.height * 4);
        for (size_t i = 0; i < src.size(); ++i) src[i] = colour[i % 4];
        std::unique_ptr<Resizer> resizer;
        ASSERT_NO_THROW(resizer = services()->createResizer(src.data(), c.src, dst.data(), c.dst,
                                                            ResourceFormat::RgbaU8, 1));
        for (ResizeJob job = resizer->getNext(); job; job = resizer->getNext()) job();
        size_t wrong = 0;
        for (size_t i = 0; i < dst.size(); ++i) wrong += std::abs(int(dst[i]) - int(colour[i % 4])) > c.tolerance;
        EXPECT_EQ(wrong, 0u);
    }
}

// Four-channel formats are four plain channels (no alpha weighting, order
// kept), planar formats three independent planes: a flat colour stays that
// colour in every channel, even where a channel that could be alpha is 0.
TEST_F(ResizerTest, FlatColoursKeepEveryChannel) {
    for (const ResizeFormat& f : resizeFormats()) {
        if (f.format == kUnknownFormat) continue;
        SCOPED_TRACE(f.name);
        const Size srcSize{23, 17}, dstSize{41, 9};
        const int components = f.planes * f.channels;
        const double values[4] = {0.8, 0.2, 0.6, 0.0};
        std::vector<uint8_t> src(imageBytes(f, srcSize));
        const size_t bytes = size_t(componentBytes(f.component));
        auto put = [&](uint8_t* at, double v) {
            switch (f.component) {
            case Component::U8: *at = uint8_t(std::lround(v * 255)); break;
            case Component::U16: {
                const uint16_t u = uint16_t(std::lround(v * 65535));
                std::memcpy(at, &u, 2);
                break;
            }
            case Component::F32: {
                const float x = float(v);
                std::memcpy(at, &x, 4);
                break;
            }
            case Component::F16: {
                // 0.8 -> 0x3a66, 0.2 -> 0x3266, 0.6 -> 0x38cd, 0 -> 0
                const uint16_t h = v == 0.8 ? 0x3a66 : v == 0.2 ? 0x3266 : v == 0.6 ? 0x38cd : 0;
                std::memcpy(at, &h, 2);
                break;
            }
            }
        };
        const size_t perPlane = src.size() / f.planes;
        for (size_t i = 0; i < src.size() / bytes; ++i) {
            const int component = f.planes == 3 ? int(i * bytes / perPlane) : int(i % f.channels);
            put(&src[i * bytes], values[component]);
        }
        auto dst = makeDestination(f, dstSize);
        resizeThroughModule(services(), f, src.data(), srcSize, dst->data(), dstSize, 2, JobOrder::InOrder);
        std::vector<uint8_t> want(bytes);
        const size_t dstPerPlane = imageBytes(f, dstSize) / f.planes;
        for (size_t i = 0; i < imageBytes(f, dstSize) / bytes; ++i) {
            const int component = f.planes == 3 ? int(i * bytes / dstPerPlane) : int(i % f.channels);
            ASSERT_LT(component, components);
            put(want.data(), values[component]);
            const uint8_t* got = dst->data() + i * bytes;
            if (f.component == Component::F32) {
                float g, w;
                std::memcpy(&g, got, 4);
                std::memcpy(&w, want.data(), 4);
                ASSERT_NEAR(g, w, 1e-6) << "component " << i;
            } else {
                ASSERT_EQ(std::memcmp(got, want.data(), bytes), 0) << "component " << i;
            }
        }
        EXPECT_TRUE(dst->paddingIntact());
    }
}

// Resizers deleted before any job ran, or after some of their jobs, release
// everything they hold (the leak check of the sanitizer build sees it).
TEST_F(ResizerTest, DeletedBeforeOrHalfwayThroughItsJobs) {
    for (ResourceFormat format : {ResourceFormat::RgbaU16, ResourceFormat::RgbF32Planar}) {
        const ResizeFormat& f = resizeFormat(format);
        const Size srcSize{50, 40}, dstSize{70, 60};
        const std::vector<uint8_t> source = makeSource(f, srcSize, 5);
        auto dst = makeDestination(f, dstSize);
        services()->createResizer(source.data(), srcSize, dst->data(), dstSize, format, 4).reset();
        auto resizer = services()->createResizer(source.data(), srcSize, dst->data(), dstSize, format, 4);
        std::vector<ResizeJob> jobs = takeJobs(*resizer);
        for (size_t j = 0; j < jobs.size() / 2; ++j) jobs[j]();
        resizer.reset();
        auto untaken = services()->createResizer(source.data(), srcSize, dst->data(), dstSize, format, 4);
        for (int j = 0; j < 3; ++j) untaken->getNext()();
        untaken.reset();
        EXPECT_TRUE(dst->paddingIntact());
    }
}

}  // namespace
}  // namespace vantorix::test
