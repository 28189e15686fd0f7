// The resizer's parts inside the module: the layout table, the records it
// sets up, the split counts it builds, and the jobs it hands out.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/transforms/ResizeImages.h"
#include "transforms/PlaneResizer.h"
#include "transforms/ResizeLayout.h"
#include "transforms/TransformServices.h"

namespace vantorix::transforms {
namespace {

using test::ResizeFormat;
using test::resizeFormat;
using test::resizeFormats;

TEST(ResizeLayout, EveryFormatAndUnknownCodes) {
    for (const ResizeFormat& f : resizeFormats()) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(resizeLayoutFor(f.format).layout, f.layout);
        EXPECT_EQ(resizeLayoutFor(f.format).type, f.type);
    }
    for (uint32_t code : {0u, 0xffffffffu, 0x61626772u /* 'rgba' reversed */, 0x72676260u, 0x66313671u}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(resizeLayoutFor(ResourceFormat(code)).layout, STBIR_RGBA);
        EXPECT_EQ(resizeLayoutFor(ResourceFormat(code)).type, STBIR_TYPE_UINT8_SRGB_ALPHA);
    }
}

// Each plane's record: its part of each buffer, the whole image onto the
// whole destination, tightly packed, Catmull-Rom both ways, clamped edges,
// no callbacks, user data on itself.
TEST(PlaneResizer, SetsUpEveryPlaneRecord) {
    const Size srcSize{40, 30}, dstSize{1920, 1080};
    for (const ResizeFormat& f : resizeFormats()) {
        SCOPED_TRACE(f.name);
        const std::vector<uint8_t> src = test::makeSource(f, srcSize, 1);
        std::vector<uint8_t> dst(test::imageBytes(f, dstSize));
        PlaneResizer resizer(src.data(), srcSize, dst.data(), dstSize, f.format, 4);
        ASSERT_EQ(resizer.planeCount(), f.planes);
        EXPECT_EQ(resizer.splitCount(), 4);
        for (int k = 0; k < f.planes; ++k) {
            const STBIR_RESIZE& r = resizer.plane(k);
            EXPECT_EQ(r.input_pixels, src.data() + k * test::planeBytes(f, srcSize));
            EXPECT_EQ(r.output_pixels, dst.data() + k * test::planeBytes(f, dstSize));
            EXPECT_EQ(r.input_w, 40);
            EXPECT_EQ(r.input_h, 30);
            EXPECT_EQ(r.output_w, 1920);
            EXPECT_EQ(r.output_h, 1080);
            EXPECT_EQ(r.input_stride_in_bytes, 0);
            EXPECT_EQ(r.output_stride_in_bytes, 0);
            EXPECT_EQ(r.input_s0, 0.0);
            EXPECT_EQ(r.input_t0, 0.0);
            EXPECT_EQ(r.input_s1, 1.0);
            EXPECT_EQ(r.input_t1, 1.0);
            EXPECT_EQ(r.output_subx, 0);
            EXPECT_EQ(r.output_suby, 0);
            EXPECT_EQ(r.output_subw, 1920);
            EXPECT_EQ(r.output_subh, 1080);
            EXPECT_EQ(r.input_pixel_layout_public, f.layout);
            EXPECT_EQ(r.output_pixel_layout_public, f.layout);
            EXPECT_EQ(r.input_data_type, f.type);
            EXPECT_EQ(r.output_data_type, f.type);
            EXPECT_EQ(r.horizontal_filter, STBIR_FILTER_CATMULLROM);
            EXPECT_EQ(r.vertical_filter, STBIR_FILTER_CATMULLROM);
            EXPECT_EQ(r.horizontal_edge, STBIR_EDGE_CLAMP);
            EXPECT_EQ(r.vertical_edge, STBIR_EDGE_CLAMP);
            EXPECT_EQ(r.input_cb, nullptr);
            EXPECT_EQ(r.output_cb, nullptr);
            EXPECT_EQ(r.horizontal_filter_kernel, nullptr);
            EXPECT_EQ(r.vertical_filter_kernel, nullptr);
            EXPECT_EQ(r.fast_alpha, 0);
            EXPECT_EQ(r.user_data, &r);
            EXPECT_NE(r.samplers, nullptr);
            EXPECT_EQ(r.splits, 4);
        }
    }
}

// Where either side has no pixels nothing is built, and the record's split
// count is a defined 0.
TEST(PlaneResizer, BuildsNothingWithoutPixels) {
    uint8_t pixels[16] = {};
    for (Size dst : {Size{0, 5}, Size{5, 0}}) {
        PlaneResizer resizer(pixels, {2, 2}, pixels, dst, ResourceFormat::RgbF16Planar, 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(resizer.plane(k).samplers, nullptr);
            EXPECT_EQ(resizer.plane(k).splits, 0);
        }
    }
}

// Plane sizes of 4 GiB and more: the planes lie width x height x component
// bytes apart, with no 32-bit wrap. (Nothing is built or touched: the
// destination has no pixels.)
TEST(PlaneResizer, PlaneOffsetsInSixtyFourBits) {
    const auto base = reinterpret_cast<const uint8_t*>(uintptr_t(1) << 40);
    const auto dst = reinterpret_cast<uint8_t*>(uintptr_t(1) << 44);
    const struct {
        ResourceFormat format;
        Size src;
        uint64_t planeBytes;
    } cases[] = {{ResourceFormat::RgbU16Planar, {65536, 32768}, uint64_t(1) << 32},
                 {ResourceFormat::RgbF32Planar, {65536, 65536}, uint64_t(1) << 34},
                 {ResourceFormat::RgbF16Planar, {100000, 50001}, uint64_t(100000) * 50001 * 2}};
    for (const auto& c : cases) {
        PlaneResizer resizer(base, c.src, dst, {0, 0}, c.format, 2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(resizer.plane(k).input_pixels, base + k * c.planeBytes);
            EXPECT_EQ(resizer.plane(k).output_pixels, dst);
            EXPECT_EQ(resizer.plane(k).samplers, nullptr);
        }
    }
}

// Whether output row y of an in -> out resize is centred exactly on an input
// row: (y + 1/2) * in / out - 1/2 is a whole number.
bool centredOnInputRow(int64_t in, int64_t out, int64_t y) { return ((2 * y + 1) * in - out) % (2 * out) == 0; }

// The split count a plane of `out` rows from `in` rows gets for `splits`:
// the library's (at least 4 rows a split), lowered to the largest count none
// of whose splits after the first starts on a row centred on an input row.
int expectedSplits(int in, int out, int splits) {
    int count = out / splits >= 4 ? splits : std::max(out / 4, 1);
    for (;; --count) {
        bool clean = true;
        int start = 0, left = out;
        for (int s = 0; s < count; ++s) {
            const int each = left / (count - s);
            if (s > 0 && centredOnInputRow(in, out, start)) clean = false;
            start += each;
            left -= each;
        }
        if (clean || count == 1) return count;
    }
}

TEST(PlaneResizer, SplitCountsAvoidSplitsOnRowsCentredOnInputRows) {
    // The counts 1080 -> 1800 cannot have among 1 to 16.
    std::vector<int> lowered;
    for (int s = 1; s <= 16; ++s)
        if (expectedSplits(1080, 1800, s) != s) lowered.push_back(s);
    EXPECT_EQ(lowered, (std::vector<int>{7, 11, 13, 14, 16}));

    std::vector<uint8_t> src(16 * 1080 * 4), dst(16 * 1800 * 4);
    const struct {
        int in, out;
    } cases[] = {{1080, 1800}, {5, 9}, {23, 41}, {15, 27}, {9, 45}, {7, 63}, {25, 10}, {1800, 1080}, {10, 40}};
    for (const auto& c : cases) {
        for (int splits = 1; splits <= 16; ++splits) {
            SCOPED_TRACE(std::to_string(c.in) + " -> " + std::to_string(c.out) + ", splits " +
                         std::to_string(splits));
            PlaneResizer resizer(src.data(), {3, uint32_t(c.in)}, dst.data(), {3, uint32_t(c.out)},
                                 ResourceFormat::RgbF32Planar, splits);
            const int want = c.out > c.in ? expectedSplits(c.in, c.out, splits)
                                          : (c.out / splits >= 4 ? splits : std::max(c.out / 4, 1));
            for (int k = 0; k < 3; ++k) EXPECT_EQ(resizer.plane(k).splits, want);
        }
    }
}

// A job holds its plane and split inside the function object: no
// allocation for making, copying or calling it.
TEST(PlaneResizer, JobsLiveInsideTheFunctionObject) {
    std::vector<uint8_t> src(8 * 8 * 12), dst(9 * 9 * 12);
    PlaneResizer resizer(src.data(), {8, 8}, dst.data(), {9, 9}, ResourceFormat::RgbF32Planar, 2);
    for (int k = 0; k < 3; ++k) {
        for (int s = 0; s < 2; ++s) {
            const ResizeJob job = resizer.getNext();
            const PlaneSplitJob* held = job.target<PlaneSplitJob>();
            ASSERT_NE(held, nullptr);
            const auto* object = reinterpret_cast<const uint8_t*>(&job);
            const auto* at = reinterpret_cast<const uint8_t*>(held);
            EXPECT_TRUE(at >= object && at + sizeof(PlaneSplitJob) <= object + sizeof(job))
                << "the job is stored outside its function object";
            EXPECT_EQ(held->plane, &resizer.plane(k));
            EXPECT_EQ(held->split, s);
            const ResizeJob copy = job;
            const auto* copied = reinterpret_cast<const uint8_t*>(copy.target<PlaneSplitJob>());
            EXPECT_TRUE(copied >= reinterpret_cast<const uint8_t*>(&copy) &&
                        copied + sizeof(PlaneSplitJob) <= reinterpret_cast<const uint8_t*>(&copy) + sizeof(copy));
        }
    }
    EXPECT_FALSE(resizer.getNext());
}

TEST(PlaneResizer, TheServicesSlotMakesOne) {
    std::vector<uint8_t> src(4 * 4 * 4), dst(2 * 2 * 4);
    auto resizer = createResizer(src.data(), {4, 4}, dst.data(), {2, 2}, ResourceFormat::RgbaU8, 1);
    ASSERT_NE(dynamic_cast<PlaneResizer*>(resizer.get()), nullptr);
}

}  // namespace
}  // namespace vantorix::transforms
