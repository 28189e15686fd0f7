// Bands of one image copied on several threads at once into one destination
// give the bytes of one call over the whole image: no band writes outside
// its own rows' destination pixels, not even with the values they already
// hold (the 32-byte stores of the 4-byte-pixel kernels included).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "tests/transforms/OrientedCopyReference.h"
#include "transforms/TransformServices.h"

namespace vantorix::transforms {
namespace {

struct Request {
    ResourceFormat format;
    uint32_t rotation, flip;
};

TEST(OrientedCopyConcurrent, BandsOnThreadsGiveTheImageOfOneCall) {
    constexpr int kWidth = 203, kHeight = 97, kThreads = 6;
    const Request requests[] = {
        {ResourceFormat::RgbaU8, 1, 0},       {ResourceFormat::BgraU8, 3, 0},
        {ResourceFormat::RgbaU8, 2, 0},       {ResourceFormat::BgraU8, 0, 1},
        {ResourceFormat::RgbU16, 1, 0},       {ResourceFormat::RgbaF16, 3, 2},
        {ResourceFormat::RgbF32Planar, 1, 1}, {ResourceFormat::RgbU16Planar, 0, 2},
        {ResourceFormat::BgraF32, 0, 0},
    };
    std::mt19937 rng(6);
    for (const Request& r : requests) {
        test::FormatLayout layout{};
        for (const test::FormatLayout& l : test::formatLayouts())
            if (l.format == r.format) layout = l;
        SCOPED_TRACE(testing::Message() << layout.name << ", rotation " << r.rotation << ", flip " << r.flip);
        const OrientedCopy copy = makeOrientedCopy(r.format, test::orientation(r.rotation, r.flip));
        ASSERT_TRUE(copy);
        const size_t bytes = test::imageBytes(layout, kWidth, kHeight);
        const test::SourceImage src(bytes, rng);
        test::PaddedOutput whole = test::makeDestination(bytes), banded = test::makeDestination(bytes);
        copy(0, kHeight, src.data(), whole.data(), kWidth, kHeight);
        test::PaddedOutput expected = test::makeDestination(bytes);
        test::reference::orientedCopy(layout, *test::choiceOf(r.format, r.rotation, r.flip), 0, kHeight, src.data(),
                            expected.data(), kWidth, kHeight);
        ASSERT_TRUE(test::samePaddedOutput(whole, expected, layout.unitBytes));

        for (int round = 0; round < 4; ++round) {
            banded.reset();
            // Bands of 1 to 20 rows, handed out in random order.
            std::vector<std::pair<int, int>> bands;
            for (int row = 0; row < kHeight;) {
                const int count = std::min(kHeight - row, 1 + int(rng() % 20));
                bands.push_back({row, count});
                row += count;
            }
            std::shuffle(bands.begin(), bands.end(), rng);
            std::atomic<size_t> next{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&] {
                    for (size_t i; (i = next.fetch_add(1)) < bands.size();)
                        copy(bands[i].first, bands[i].second, src.data(), banded.data(), kWidth, kHeight);
                });
            for (std::thread& t : threads) t.join();
            EXPECT_TRUE(test::samePaddedOutput(banded, whole, layout.unitBytes)) << "round " << round;
        }
        EXPECT_TRUE(src.unchanged());
    }
}

}  // namespace
}  // namespace vantorix::transforms
