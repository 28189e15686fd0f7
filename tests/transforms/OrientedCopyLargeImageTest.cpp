// Images (and planes) of 2^31 bytes and more: every byte offset is formed in
// 64 bits, so pixels whose offsets do not fit 31 bits land where they belong
// instead of wrapping onto other memory. The images are sparse mappings of
// which only the pages of the copied rows and their destinations are touched.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

#include "tests/transforms/OrientedCopyReference.h"
#include "transforms/TransformServices.h"

namespace vantorix::transforms {
namespace {

using test::Transform;

// Zero-filled address space that takes memory only where it is written.
class SparseImage {
public:
    explicit SparseImage(size_t bytes) : bytes_(bytes) {
        // Anonymous memory reads as zero until it is written, and MAP_NORESERVE asks for no swap
        // to be set aside, so a mapping of several gigabytes costs little more than the pages
        // touched.
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        // MAP_FAILED is not a null pointer; turning it into null gives the destructor and the test
        // one value to check.
        data_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    ~SparseImage() {
        if (data_) munmap(data_, bytes_);
    }
    // The object owns its mapping; a copy would unmap the same range a second time.
    SparseImage(const SparseImage&) = delete;
    SparseImage& operator=(const SparseImage&) = delete;
    uint8_t* data() const { return data_; }

private:
    size_t bytes_;
    uint8_t* data_;
};

struct LargeCase {
    const char* what;
    ResourceFormat format;
    uint32_t rotation, flip;
    int width, height, firstRow, rowCount;
    Transform transform;
};

// Each image is larger than 2^31 bytes: 16 x 2^26 pixels of 4 bytes are 2^32. A clockwise quarter
// turn of that image sends pixel (15, 0) to row 15, column 2^26 - 1, which is byte 2^32 - 4.
const LargeCase kLargeCases[] = {
    {"rotate90Pixel32, 16 x 2^26, one group of 8 rows", ResourceFormat::RgbaU8, 1, 0, 16, 1 << 26, 0, 8,
     Transform::QuarterClockwise},
    {"rotate90Pixel32, 3 x 2^29, single pixels", ResourceFormat::RgbaU8, 1, 0, 3, 1 << 29, 5, 3,
     Transform::QuarterClockwise},
    {"rotate270Pixel32, 16 x 2^26, group and rows", ResourceFormat::BgraU8, 3, 0, 16, 1 << 26, 0, 11,
     Transform::QuarterCounterClockwise},
    {"rotate180Pixel32, 64 x 2^24, first rows", ResourceFormat::RgbaU8, 2, 0, 64, 1 << 24, 0, 2,
     Transform::HalfTurn},
    {"rotate180Pixel32, 40 x 2^24, last rows", ResourceFormat::RgbaU8, 2, 0, 40, 1 << 24, (1 << 24) - 3, 3,
     Transform::HalfTurn},
    {"mirrorPixel32, 70 x 2^24, last rows", ResourceFormat::BgraU8, 0, 1, 70, 1 << 24, (1 << 24) - 2, 2,
     Transform::Mirror},
    {"RgbaF32, quarter turn, 16 x 2^24", ResourceFormat::RgbaF32, 1, 0, 16, 1 << 24, 0, 10,
     Transform::QuarterClockwise},
    {"RgbaF32, anti-transpose, 16 x 2^24", ResourceFormat::RgbaF32, 3, 2, 16, 1 << 24, 3, 9,
     Transform::AntiTranspose},
    {"RgbU16, vertical flip, 4 x 2^28", ResourceFormat::RgbU16, 0, 2, 4, 1 << 28, 0, 2, Transform::VerticalFlip},
    {"RgbF32Planar, transpose, planes of 2^31 bytes", ResourceFormat::RgbF32Planar, 1, 2, 16, 1 << 25, 7, 9,
     Transform::Transpose},
};

TEST(OrientedCopyLargeImage, OffsetsBeyond31Bits) {
    for (const LargeCase& c : kLargeCases) {
        SCOPED_TRACE(c.what);
        test::FormatLayout layout{};
        for (const test::FormatLayout& l : test::formatLayouts())
            if (l.format == c.format) layout = l;
        const size_t bytes = test::imageBytes(layout, c.width, c.height);
        // Stops a case whose image is too small to have offsets beyond 31 bits from passing
        // unnoticed.
        ASSERT_GT(bytes, size_t(1) << 31);
        SparseImage src(bytes), dst(bytes);
        // Skipping leaves the test function, so the cases after this one do not run either.
        if (!src.data() || !dst.data()) GTEST_SKIP() << "no address space for two images of " << bytes << " bytes";

        // The band's source pixels hold distinct non-zero values.
        const int planes = layout.planar ? 3 : 1;
        const size_t unit = layout.unitBytes;
        const size_t planeBytes = size_t(c.width) * size_t(c.height) * unit;
        // The values run from 1 to 255 and start over. Zero is left out because untouched
        // destination bytes read as zero, and a missing write would then match.
        uint8_t value = 1;
        for (int plane = 0; plane < planes; ++plane)
            for (int y = c.firstRow; y < c.firstRow + c.rowCount; ++y)
                for (size_t b = 0; b < size_t(c.width) * unit; ++b) {
                    // The cast on y makes the product 64-bit from its first factor on.
                    src.data()[plane * planeBytes + size_t(y) * c.width * unit + b] = value;
                    value = uint8_t(value == 255 ? 1 : value + 1);
                }

        const OrientedCopy copy = makeOrientedCopy(c.format, test::orientation(c.rotation, c.flip));
        ASSERT_TRUE(copy);
        copy(c.firstRow, c.rowCount, src.data(), dst.data(), c.width, c.height);

        // Only the places where the band must land are read, which leaves the rest of the mapping
        // untouched.
        for (int plane = 0; plane < planes; ++plane)
            for (int y = c.firstRow; y < c.firstRow + c.rowCount; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const test::Place p = test::place(c.transform, x, y, c.width, c.height);
                    // place works in int64_t, so row * rowLength + column does not wrap. Each
                    // plane is transformed on its own and keeps its position: in the planar
                    // transpose, pixel (0, 7) lands at row 0, column 7, byte 28 of its plane.
                    const size_t to = plane * planeBytes + size_t(p.row * p.rowLength + p.column) * unit;
                    const size_t from = plane * planeBytes + (size_t(y) * c.width + x) * unit;
                    ASSERT_EQ(std::memcmp(dst.data() + to, src.data() + from, unit), 0)
                        << "plane " << plane << ", pixel (" << x << ", " << y << ") at byte " << to;
                }
    }
}

}  // namespace
}  // namespace vantorix::transforms
