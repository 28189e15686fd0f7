// The row placement of the general copiers against the placement table,
// term by term, including images whose offsets need more than 31 bits, and
// the block rounding of the 4-byte-pixel kernels.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "transforms/OrientedPlacement.h"

namespace vantorix::transforms {
namespace {

// Offset (in pixels) of source row y's first pixel and the step that the
// placement table gives (rotation, flip), with values above 3 read as 0.
struct Rule {
    int64_t offset, step;
};
Rule tabledRule(uint32_t rotation, uint32_t flip, int64_t y, int64_t w, int64_t h) {
    if (rotation > 3) rotation = 0;
    if (flip > 3) flip = 0;
    switch (rotation * 4 + flip) {
    case 0: return {y * w, 1};               // no rotation, no flip: plain copy
    case 1: return {(y + 1) * w - 1, -1};    // Horizontal
    case 2: return {(h - 1 - y) * w, 1};     // Vertical
    case 3: return {(h - y) * w - 1, -1};    // Both
    case 4: return {h - 1 - y, h};           // Rotate90
    case 5: return {w * h - 1 - y, -h};      // Rotate90, Horizontal
    case 6: return {y, h};                   // Rotate90, Vertical
    case 7: return {h - 1 - y, h};           // Rotate90, Both
    case 8: case 9: case 10: case 11: return {(h - y) * w - 1, -1};  // Rotate180
    case 12: return {(w - 1) * h + y, -h};   // Rotate270
    case 13: return {y, h};                  // Rotate270, Horizontal
    case 14: return {w * h - 1 - y, -h};     // Rotate270, Vertical
    default: return {(w - 1) * h + y, -h};   // Rotate270, Both
    }
}

TEST(OrientedPlacement, OffsetsAndStepsFollowTheRule) {
    const uint32_t requests[] = {0, 1, 2, 3, 4, 5, 0x7fffffffu, 0x80000000u, 0xffffffffu};
    struct Image {
        uint32_t width, height;
    };
    // Small images, and images of more than 2^31 bytes (up to 2^40) where a
    // 32-bit product would wrap.
    const Image images[] = {{1, 1}, {13, 11}, {4096, 2160}, {65536, 65536}, {3, 0x7fffffffu}, {0x40000000u, 5}};
    const uint32_t pixelSizes[] = {1, 2, 4, 6, 8, 12, 16};
    std::mt19937 rng(17);
    for (const Image& im : images)
        for (const uint32_t p : pixelSizes)
            for (const uint32_t rotation : requests)
                for (const uint32_t flip : requests)
                    for (int k = 0; k < 4; ++k) {
                        const uint32_t y = k == 0 ? 0 : k == 1 ? im.height - 1 : uint32_t(rng() % im.height);
                        const Rule rule = tabledRule(rotation, flip, y, im.width, im.height);
                        const auto r = static_cast<KestRotation>(rotation);
                        const auto f = static_cast<KestFlip>(flip);
                        ASSERT_EQ(orientedRowOffset(y, r, f, im.width, im.height, p), rule.offset * p)
                            << im.width << " x " << im.height << ", p " << p << ", row " << y << ", rotation "
                            << rotation << ", flip " << flip;
                        ASSERT_EQ(orientedPixelStep(r, f, im.height, p), rule.step * p)
                            << "height " << im.height << ", p " << p << ", rotation " << rotation << ", flip "
                            << flip;
                    }
}

TEST(OrientedPlacement, AlignDownKeepsWholeBlocks) {
    struct Case {
        uint32_t value, alignment, expected;
    };
    const Case cases[] = {{0, 8, 0},       {7, 8, 0},         {8, 8, 8},          {13, 8, 8},
                          {31, 32, 0},     {32, 32, 32},      {63, 32, 32},       {257, 32, 256},
                          {4096, 32, 4096}, {5, 1, 5},        {0xffffffffu, 8, 0xfffffff8u}, {2160, 8, 2160}};
    for (const Case& c : cases) EXPECT_EQ(alignDown(c.value, c.alignment), c.expected) << c.value << " / " << c.alignment;
}

}  // namespace
}  // namespace vantorix::transforms
