// The four 4-byte-pixel kernels called directly, over every width and height
// around their block sizes (8 x 8 blocks for the quarter turns, 32-pixel
// blocks for the half turn and the mirror), with bands that start and end
// inside and outside whole groups of 8 rows, against the one-pixel-at-a-time
// statement of their transforms. The source lies once against the guard page
// after it and once against the one before it.
#include <gtest/gtest.h>

#include <random>

#include "tests/transforms/OrientedCopyReference.h"
#include "transforms/Pixel32Kernels.h"

namespace vantorix::transforms {
namespace {

using test::Transform;

struct KernelCase {
    const char* name;
    Pixel32Kernel kernel;
    Transform transform;
};
const KernelCase kKernels[] = {
    {"rotate90Pixel32", rotate90Pixel32, Transform::QuarterClockwise},
    {"rotate270Pixel32", rotate270Pixel32, Transform::QuarterCounterClockwise},
    {"rotate180Pixel32", rotate180Pixel32, Transform::HalfTurn},
    {"mirrorPixel32", mirrorPixel32, Transform::Mirror},
};

const test::FormatLayout kFourBytePixels{ResourceFormat::RgbaU8, "RgbaU8", false, 4};

void checkBand(const KernelCase& k, int width, int height, int firstRow, int rowCount, std::mt19937& rng,
               test::GuardedBuffer::Placement placement) {
    const size_t bytes = size_t(width) * height * 4;
    const test::SourceImage src(bytes, rng, placement);
    test::PaddedOutput actual = test::makeDestination(bytes), expected = test::makeDestination(bytes);
    k.kernel(firstRow, rowCount, src.data(), actual.data(), width, height);
    test::reference::orientedCopy(kFourBytePixels, k.transform, firstRow, rowCount, src.data(), expected.data(), width,
                        height);
    EXPECT_TRUE(test::samePaddedOutput(actual, expected, 4))
        << width << " x " << height << ", rows " << firstRow << " + " << rowCount;
    EXPECT_TRUE(src.unchanged());
}

TEST(Pixel32Kernels, EveryShapeAroundTheBlockSizes) {
    std::mt19937 rng(32);
    for (const KernelCase& k : kKernels) {
        SCOPED_TRACE(k.name);
        for (int width = 1; width <= 72; ++width) {
            for (const int height : {1, 2, 7, 8, 9, 15, 16, 17, 24, 31}) {
                // The whole image, then a band with a random start and length.
                checkBand(k, width, height, 0, height, rng, test::GuardedBuffer::Placement::AgainstEnd);
                const int first = int(rng() % unsigned(height));
                const int count = 1 + int(rng() % unsigned(height - first));
                checkBand(k, width, height, first, count, rng, test::GuardedBuffer::Placement::AgainstStart);
            }
        }
    }
}

TEST(Pixel32Kernels, WideRowsAndLongBands) {
    std::mt19937 rng(33);
    const int widths[] = {96, 100, 127, 128, 129, 257, 1000};
    for (const KernelCase& k : kKernels) {
        SCOPED_TRACE(k.name);
        for (const int width : widths) {
            checkBand(k, width, 41, 0, 41, rng, test::GuardedBuffer::Placement::AgainstEnd);
            checkBand(k, width, 41, 5, 27, rng, test::GuardedBuffer::Placement::AgainstStart);
            checkBand(k, width, 41, 40, 1, rng, test::GuardedBuffer::Placement::AgainstEnd);
        }
    }
}

TEST(Pixel32Kernels, NoRowsOrNoWidthWriteNothing) {
    std::mt19937 rng(34);
    const test::SourceImage src(16 * 16 * 4, rng);
    for (const KernelCase& k : kKernels) {
        SCOPED_TRACE(k.name);
        test::PaddedOutput actual = test::makeDestination(16 * 16 * 4), expected = test::makeDestination(16 * 16 * 4);
        k.kernel(3, 0, src.data(), actual.data(), 16, 16);
        k.kernel(0, -8, src.data(), actual.data(), 16, 16);
        k.kernel(0, 16, src.data(), actual.data(), 0, 16);
        k.kernel(0, 16, src.data(), actual.data(), -32, 16);
        EXPECT_TRUE(test::samePaddedOutput(actual, expected, 4));
    }
}

}  // namespace
}  // namespace vantorix::transforms
