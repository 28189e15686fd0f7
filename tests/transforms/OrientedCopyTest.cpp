// Every format (the fourteen and codes that are none of them) with every
// rotation and flip, named or above 3: the callable is empty exactly where the
// choice tables say, and every other one copies as its transform, one pixel at
// a time, on images of several shapes: whole, in bands run in any order, and
// band by band into a fresh destination, which shows that a band writes its
// own rows' destination pixels and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "tests/transforms/OrientedCopyReference.h"
#include "transforms/TransformServices.h"

namespace vantorix::transforms {
namespace {

using test::FormatLayout;
using test::Transform;

struct Shape {
    int width, height;
};
const Shape kShapes[] = {{1, 1}, {13, 11}, {9, 17}, {16, 32}, {31, 5}, {33, 7}, {40, 3}, {257, 9}};

// Consecutive bands of random heights covering rows 0 … height−1, in random order.
std::vector<std::pair<int, int>> randomBands(int height, std::mt19937& rng) {
    std::vector<std::pair<int, int>> bands;
    for (int row = 0; row < height;) {
        const int count = std::min(height - row, 1 + int(rng() % 12));
        bands.push_back({row, count});
        row += count;
    }
    std::shuffle(bands.begin(), bands.end(), rng);
    return bands;
}

// Destination size: the image's, or for a code without pixel size an area
// that any write would show in.
size_t destinationBytes(const FormatLayout& layout, const Shape& s) {
    return layout.unitBytes == 0 ? size_t(s.width) * s.height * 16 : test::imageBytes(layout, s.width, s.height);
}

void checkCopies(const OrientedCopy& copy, const FormatLayout& layout, Transform t, const Shape& s,
                 std::mt19937& rng) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    const size_t bytes = destinationBytes(layout, s);
    const size_t unit = std::max(1u, layout.unitBytes);
    const test::SourceImage src(bytes, rng);

    // The whole image in one call.
    test::PaddedOutput expected = test::makeDestination(bytes), actual = test::makeDestination(bytes);
    test::reference::orientedCopy(layout, t, 0, s.height, src.data(), expected.data(), s.width, s.height);
    copy(0, s.height, src.data(), actual.data(), s.width, s.height);
    EXPECT_TRUE(test::samePaddedOutput(actual, expected, unit)) << "whole image";

    // Bands in random order into one destination, and each band alone into a
    // fresh one.
    test::PaddedOutput banded = test::makeDestination(bytes);
    test::PaddedOutput alone = test::makeDestination(bytes), aloneExpected = test::makeDestination(bytes);
    for (const auto& [row, count] : randomBands(s.height, rng)) {
        copy(row, count, src.data(), banded.data(), s.width, s.height);
        alone.reset();
        aloneExpected.reset();
        copy(row, count, src.data(), alone.data(), s.width, s.height);
        test::reference::orientedCopy(layout, t, row, count, src.data(), aloneExpected.data(), s.width, s.height);
        EXPECT_TRUE(test::samePaddedOutput(alone, aloneExpected, unit)) << "band " << row << " + " << count;
    }
    EXPECT_TRUE(test::samePaddedOutput(banded, expected, unit)) << "bands in random order";

    // No rows: nothing written.
    alone.reset();
    aloneExpected.reset();
    copy(int(rng() % unsigned(s.height)), 0, src.data(), alone.data(), s.width, s.height);
    copy(0, -5, src.data(), alone.data(), s.width, s.height);
    EXPECT_TRUE(test::samePaddedOutput(alone, aloneExpected, unit)) << "rowCount 0 or negative";

    EXPECT_TRUE(src.unchanged());
}

class OrientedCopyFormat : public testing::TestWithParam<FormatLayout> {};

TEST_P(OrientedCopyFormat, EveryRequestIsEmptyOrCopiesAsItsTransform) {
    const FormatLayout& layout = GetParam();
    std::mt19937 rng(uint32_t(layout.format) ^ 0x5eedu);
    for (const uint32_t rotation : test::requestValues()) {
        for (const uint32_t flip : test::requestValues()) {
            SCOPED_TRACE(testing::Message() << "rotation " << rotation << ", flip " << flip);
            const OrientedCopy copy = makeOrientedCopy(layout.format, test::orientation(rotation, flip));
            const test::Choice want = test::choiceOf(layout.format, rotation, flip);
            ASSERT_EQ(bool(copy), want.has_value());
            if (!copy) continue;
            SCOPED_TRACE(test::transformName(*want));
            for (const Shape& s : kShapes) checkCopies(copy, layout, *want, s, rng);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OrientedCopyFormat, testing::ValuesIn(test::formatLayouts()),
                         [](const testing::TestParamInfo<FormatLayout>& info) { return info.param.name; });

}  // namespace
}  // namespace vantorix::transforms
