// The edge cases of the oriented copies, one table: each request with its
// image and band, and what must come of it (an empty callable, nothing
// written, or the rows copied as a named transform, every other destination
// byte untouched).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <random>

#include "tests/transforms/OrientedCopyReference.h"
#include "transforms/TransformServices.h"

namespace vantorix::transforms {
namespace {

using test::Transform;

// Empty ends a case before an image is made. The other two run the same steps and differ only in
// the expected image: for Copied the reference copy fills it, for NothingWritten it stays all
// sentinel, so a single written byte fails the comparison.
enum class Outcome { Empty, NothingWritten, Copied };

struct EdgeCase {
    const char* what;
    ResourceFormat format;
    uint32_t rotation, flip;
    int width, height, firstRow, rowCount;
    Outcome outcome;
    // Written out by hand in each row instead of taken from choiceOf, so the table also checks
    // which transform a request is given. Read only when outcome is Copied; the rows with another
    // outcome put Copy here as a filler.
    Transform transform;
    // When firstColumn >= 0: the only destination columns (of rows `height`
    // pixels long) that may be written.
    int firstColumn = -1, lastColumn = -1;
};

constexpr auto kRgba = ResourceFormat::RgbaU8;
constexpr auto kBgra = ResourceFormat::BgraU8;
constexpr auto kCopied = Outcome::Copied;
constexpr auto kEmpty = Outcome::Empty;
constexpr auto kNothing = Outcome::NothingWritten;

const EdgeCase kEdgeCases[] = {
    {"quarter turn of 13 x 11 in one call: 11 wide, 13 rows", kRgba, 1, 0, 13, 11, 0, 11, kCopied,
     Transform::QuarterClockwise},
    {"rotate90Pixel32, 16 x 32, rows 3 + 13: destination columns 16 to 28 only", kRgba, 1, 0, 16, 32, 3, 13,
     kCopied, Transform::QuarterClockwise, 16, 28},
    {"rotate270Pixel32, 9 x 17: ninth column and seventeenth row pixel by pixel", kBgra, 3, 0, 9, 17, 0, 17,
     kCopied, Transform::QuarterCounterClockwise},
    {"mirrorPixel32, width 40: the second block overlaps the first by 24 pixels", kRgba, 0, 1, 40, 3, 0, 3,
     kCopied, Transform::Mirror},
    {"4-byte pixels, Rotate90 with Horizontal: the mirror alone", kBgra, 1, 1, 21, 6, 0, 6, kCopied,
     Transform::Mirror},
    {"4-byte pixels, Rotate90 with Vertical: empty", kBgra, 1, 2, 8, 8, 0, 8, kEmpty, Transform::Copy},
    {"4-byte pixels, Rotate90 with Both: empty", kBgra, 1, 3, 8, 8, 0, 8, kEmpty, Transform::Copy},
    {"4-byte pixels, no rotation and no flip: empty", kBgra, 0, 0, 8, 8, 0, 8, kEmpty, Transform::Copy},
    {"4-byte pixels, Rotate180 with Vertical: empty", kRgba, 2, 2, 8, 8, 0, 8, kEmpty, Transform::Copy},
    {"4-byte pixels, rotation 4 and no flip: empty", kRgba, 4, 0, 8, 8, 0, 8, kEmpty, Transform::Copy},
    {"4-byte pixels, flip 4: empty", kRgba, 1, 4, 8, 8, 0, 8, kEmpty, Transform::Copy},
    {"RgbU16, Rotate180 with Horizontal: a half turn", ResourceFormat::RgbU16, 2, 1, 11, 7, 0, 7, kCopied,
     Transform::HalfTurn},
    {"RgbU16, Rotate90 with Vertical: a transpose, width rows of height pixels", ResourceFormat::RgbU16, 1, 2, 11,
     7, 0, 7, kCopied, Transform::Transpose},
    {"RgbU16Planar, Rotate270 with Horizontal: each plane transposed, in order", ResourceFormat::RgbU16Planar, 3,
     1, 10, 6, 0, 6, kCopied, Transform::Transpose},
    {"RgbaF32, rotation 7 with Horizontal: the mirror", ResourceFormat::RgbaF32, 7, 1, 9, 4, 0, 4, kCopied,
     Transform::Mirror},
    {"a code outside the fourteen: nothing written", static_cast<ResourceFormat>(0x61626772), 1, 0, 9, 4, 0, 4,
     kNothing, Transform::Copy},
    {"RgbU16, rowCount 0: nothing written", ResourceFormat::RgbU16, 1, 0, 9, 4, 2, 0, kNothing, Transform::Copy},
    {"RgbF32, width 0: nothing written", ResourceFormat::RgbF32, 2, 0, 0, 4, 0, 4, kNothing, Transform::Copy},
    // No rotation and no flip on the general path is a plain copy, not every
    // pixel onto the first one; so is a rotation above 3 with no flip.
    {"RgbF32, no rotation and no flip: a plain copy", ResourceFormat::RgbF32, 0, 0, 9, 5, 0, 5, kCopied,
     Transform::Copy},
    {"RgbF16Planar, no rotation and no flip, rows 2 + 2: a plain copy", ResourceFormat::RgbF16Planar, 0, 0, 7, 5,
     2, 2, kCopied, Transform::Copy},
    {"RgbaU16, rotation 9 and flip 6: a plain copy", ResourceFormat::RgbaU16, 9, 6, 5, 3, 0, 3, kCopied,
     Transform::Copy},
    // Rows narrower than the 32-pixel block: the same half turn and mirror.
    {"rotate180Pixel32, width 31", kRgba, 2, 0, 31, 5, 0, 5, kCopied, Transform::HalfTurn},
    {"rotate180Pixel32, width 1, rows 1 + 2", kRgba, 2, 0, 1, 4, 1, 2, kCopied, Transform::HalfTurn},
    {"mirrorPixel32, width 5, rows 3 + 1", kBgra, 0, 1, 5, 6, 3, 1, kCopied, Transform::Mirror},
    {"rotate180Pixel32, width 32: one block, no overlap", kRgba, 2, 0, 32, 3, 0, 3, kCopied, Transform::HalfTurn},
};

TEST(OrientedCopyEdgeCases, Table) {
    // One generator with a fixed seed serves the whole table: the source bytes repeat from run to
    // run, but adding or moving a case that makes an image changes the bytes of those after it.
    std::mt19937 rng(101);
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.what);
        const OrientedCopy copy = makeOrientedCopy(c.format, test::orientation(c.rotation, c.flip));
        if (c.outcome == Outcome::Empty) {
            EXPECT_FALSE(copy);
            continue;
        }
        // ASSERT and not EXPECT, since the call below needs a target. A failure here leaves the
        // test function, so the rows after it do not run.
        ASSERT_TRUE(copy);
        // The unitBytes of 0 stands for a code that formatLayouts() does not list; the unknown
        // codes it does list have 0 too.
        test::FormatLayout layout{c.format, "", false, 0};
        for (const test::FormatLayout& l : test::formatLayouts())
            if (l.format == c.format) layout = l;
        // imageBytes gives 0 for a format without a pixel size, which would leave no image in
        // which to see a stray write. 16 is the largest unit in formatLayouts(), so the unknown
        // code's 9 x 4 image gets 9 * 4 * 16 = 576 bytes.
        const size_t bytes = layout.unitBytes == 0 ? size_t(c.width) * c.height * 16
                                                   : test::imageBytes(layout, c.width, c.height);
        const test::SourceImage src(bytes, rng);
        // Both start with the sentinel in every byte, so outside the copied pixels they agree only
        // where the callable wrote nothing.
        test::PaddedOutput actual = test::makeDestination(bytes), expected = test::makeDestination(bytes);
        copy(c.firstRow, c.rowCount, src.data(), actual.data(), c.width, c.height);
        if (c.outcome == Outcome::Copied)
            test::reference::orientedCopy(layout, c.transform, c.firstRow, c.rowCount, src.data(), expected.data(), c.width,
                                c.height);
        EXPECT_TRUE(test::samePaddedOutput(actual, expected, std::max(1u, layout.unitBytes)));
        EXPECT_TRUE(src.unchanged());
        // A clockwise quarter turn puts source row y in column height - 1 - y, so rows 3 to 15 of
        // a height of 32 land in columns 28 down to 16. The comparison above covers the same
        // bytes; this check names the row and column that broke the limit.
        if (c.firstColumn >= 0) {
            // The turned image has c.width rows of c.height pixels. Only quarter turns of 4-byte
            // formats can carry a column limit, because the offset below is built from that row
            // length and 4 bytes per pixel.
            for (int row = 0; row < c.width; ++row)
                for (int column = 0; column < c.height; ++column) {
                    uint32_t pixel;
                    std::memcpy(&pixel, actual.data() + (size_t(row) * c.height + column) * 4, 4);
                    // fillSource leaves no byte equal to the sentinel, so a copied pixel cannot be
                    // taken for an unwritten one.
                    const bool written = pixel != 0xa5a5a5a5u;
                    EXPECT_EQ(written, column >= c.firstColumn && column <= c.lastColumn)
                        << "destination row " << row << ", column " << column;
                }
        }
    }
}


// A band that reaches outside rows 0 … height − 1 copies exactly the rows it
// has inside them and writes nothing else: the 4-byte-pixel kernels (the
// mirror reads the height for this too) and the general copiers alike.
TEST(OrientedCopyEdgeCases, BandsOutsideTheImageCopyOnlyItsRows) {
    struct Request {
        ResourceFormat format;
        uint32_t rotation, flip;
        Transform transform;
    };
    const Request requests[] = {
        {kRgba, 1, 0, Transform::QuarterClockwise},      {kBgra, 3, 0, Transform::QuarterCounterClockwise},
        {kRgba, 2, 0, Transform::HalfTurn},              {kBgra, 0, 1, Transform::Mirror},
        {ResourceFormat::RgbU16, 0, 2, Transform::VerticalFlip}, {ResourceFormat::RgbaF32, 2, 0, Transform::HalfTurn},
        {ResourceFormat::RgbF32Planar, 1, 0, Transform::QuarterClockwise},
        {ResourceFormat::RgbaU16, 0, 0, Transform::Copy},
    };
    struct Band {
        int firstRow, rowCount;
    };
    constexpr int kWidth = 37, kHeight = 11;
    // With 11 rows, {6, 5} just fits, {6, 6} and {8, 100} run past the end, {11, 4} and {12, 1}
    // start beyond it, {-3, 6} has rows 0 to 2 inside and {-10, 5} ends before row 0. The last
    // three go to the limits of int.
    const Band bands[] = {{6, 5}, {6, 6}, {8, 100}, {11, 4}, {12, 1}, {-3, 6}, {-10, 5},
                          {0, INT_MAX}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX}};
    std::mt19937 rng(102);
    for (const Request& q : requests) {
        // One callable serves all the bands of a request, so a call must not depend on those
        // before it.
        const OrientedCopy copy = makeOrientedCopy(q.format, test::orientation(q.rotation, q.flip));
        ASSERT_TRUE(copy);
        test::FormatLayout layout{};
        for (const test::FormatLayout& l : test::formatLayouts())
            if (l.format == q.format) layout = l;
        const size_t bytes = test::imageBytes(layout, kWidth, kHeight);
        for (const Band& b : bands) {
            SCOPED_TRACE(testing::Message() << layout.name << " rotation " << q.rotation << " flip " << q.flip
                                            << ", rows " << b.firstRow << " + " << b.rowCount);
            const test::SourceImage src(bytes, rng);
            test::PaddedOutput actual = test::makeDestination(bytes), expected = test::makeDestination(bytes);
            copy(b.firstRow, b.rowCount, src.data(), actual.data(), kWidth, kHeight);
            const int64_t first = std::max<int64_t>(b.firstRow, 0);
            // The sum is formed in 64 bits because it can overflow an int: {INT_MAX, INT_MAX} adds
            // up to 4294967294, which is cut to 11 and lies below first, so no row is expected.
            // {INT_MIN, INT_MAX} ends at -1, also without a row, and {-3, 6} gives first 0 and end
            // 3.
            const int64_t end = std::min<int64_t>(int64_t(b.firstRow) + b.rowCount, kHeight);
            // The reference does not clip and would write outside the image, so it gets the
            // clipped band while the callable got the raw one. When no row is left, expected stays
            // all sentinel.
            if (first < end)
                test::reference::orientedCopy(layout, q.transform, int(first), int(end - first), src.data(), expected.data(),
                                    kWidth, kHeight);
            EXPECT_TRUE(test::samePaddedOutput(actual, expected, layout.unitBytes));
        }
    }
}

}  // namespace
}  // namespace vantorix::transforms
