/*
 * Checks the format helpers against a hand-written table of codes. Codes from the table become
 * enum values by a plain cast, so the descriptor test exercises the helpers without relying on
 * enumerator names, and a separate test ties five enumerators to their codes. The same table then
 * seeds the codes that must come back as unknown, so a format added to the library needs a row
 * here too. The last test pins the slot numbers, which depend on order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vantorix/ResourceFormat.h"

namespace vantorix {
namespace {

// Puts the first character in the top byte, so "rgba" gives 0x72676261. The array reference admits
// only five-element arrays, four characters and the terminator, and the uint8_t casts keep a
// negative char from spreading sign bits.
constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

struct FormatRow {
    const char* code;
    uint16_t descriptor;
    bool blueFirst, planar, floatingPoint, halfFloat;
    unsigned bytesPerComponent, channelCount, bytesPerPixel;
};

// Every format with each field of its descriptor spelled out.
const FormatRow kRows[] = {
    {"rgba", 0x2410, 0, 0, 0, 0, 1, 4, 4},  {"bgra", 0x2411, 1, 0, 0, 0, 1, 4, 4},
    {"16il", 0x3320, 0, 0, 0, 0, 2, 3, 6},  {"16al", 0x4420, 0, 0, 0, 0, 2, 4, 8},
    {"16la", 0x4421, 1, 0, 0, 0, 2, 4, 8},  {"16pl", 0x3322, 0, 1, 0, 0, 2, 3, 6},
    {"f32s", 0x6344, 0, 0, 1, 0, 4, 3, 12}, {"f32l", 0x8444, 0, 0, 1, 0, 4, 4, 16},
    {"f32a", 0x8445, 1, 0, 1, 0, 4, 4, 16}, {"f32p", 0x6346, 0, 1, 1, 0, 4, 3, 12},
    {"f16s", 0x332c, 0, 0, 1, 1, 2, 3, 6},  {"f16l", 0x442c, 0, 0, 1, 1, 2, 4, 8},
    {"f16a", 0x442d, 1, 0, 1, 1, 2, 4, 8},  {"f16p", 0x332e, 0, 1, 1, 1, 2, 3, 6},
};

// Reads exactly four characters, so code must point to at least that many; the packing matches
// fourcc, but works on a runtime pointer.
ResourceFormat formatOf(const char* code) {
    char s[5] = {code[0], code[1], code[2], code[3], 0};
    uint32_t v = uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
                 uint32_t(uint8_t(s[3]));
    return static_cast<ResourceFormat>(int32_t(v));
}

TEST(FormatDescriptor, EveryKnownCode) {
    for (const FormatRow& row : kRows) {
        SCOPED_TRACE(row.code);
        const ResourceFormat format = formatOf(row.code);
        const FormatDescriptor d = describeFormat(format);
        EXPECT_EQ(d.bits, row.descriptor);
        EXPECT_EQ(d.blueFirst(), row.blueFirst);
        EXPECT_EQ(d.planar(), row.planar);
        EXPECT_EQ(d.floatingPoint(), row.floatingPoint);
        EXPECT_EQ(d.halfFloat(), row.halfFloat);
        EXPECT_EQ(d.bytesPerComponent(), row.bytesPerComponent);
        EXPECT_EQ(d.channelCount(), row.channelCount);
        EXPECT_EQ(d.bytesPerPixel(), row.bytesPerPixel);
        // Holds for planar formats as well, whose pixel size counts all planes: "16pl" has 2 * 3 =
        // 6.
        EXPECT_EQ(d.bytesPerPixel(), d.bytesPerComponent() * d.channelCount());
        EXPECT_EQ(formatBytesPerPixel(format), row.bytesPerPixel);
        EXPECT_EQ(formatBytesPerComponent(format), row.bytesPerComponent);
        EXPECT_EQ(formatIsPlanar(format), row.planar);
    }
}

TEST(FormatDescriptor, EnumeratorValuesAreTheCodes) {
    EXPECT_EQ(uint32_t(ResourceFormat::RgbaU8), fourcc("rgba"));
    EXPECT_EQ(uint32_t(ResourceFormat::BgraU8), fourcc("bgra"));
    EXPECT_EQ(uint32_t(ResourceFormat::RgbU16Planar), fourcc("16pl"));
    EXPECT_EQ(uint32_t(ResourceFormat::RgbF32Planar), fourcc("f32p"));
    EXPECT_EQ(uint32_t(ResourceFormat::RgbF16Planar), fourcc("f16p"));
}

TEST(FormatDescriptor, NearMissCodesAreUnknown) {
    std::vector<uint32_t> misses = {0u, 0x61626772u /* 'rgba' reversed */, 0xffffffffu, 0x80000000u};
    for (const FormatRow& row : kRows) {
        const uint32_t v = uint32_t(formatOf(row.code));
        for (int bit = 0; bit < 32; ++bit) {
            const uint32_t miss = v ^ (1u << bit);
            bool known = false;
            // One flipped bit can land on another valid code: bit 11 turns "16il" into "16al".
            // Such results are skipped, since they must not be reported as unknown.
            for (const FormatRow& other : kRows) known |= uint32_t(formatOf(other.code)) == miss;
            if (!known) misses.push_back(miss);
        }
    }
    for (uint32_t code : misses) {
        const ResourceFormat format = static_cast<ResourceFormat>(int32_t(code));
        EXPECT_EQ(describeFormat(format).bits, 0) << std::hex << code;
        EXPECT_EQ(formatBytesPerPixel(format), 0u);
        EXPECT_FALSE(formatIsPlanar(format));
    }
}

TEST(FormatDescriptor, PipelineSlotsFollowTheTableOrder) {
    const char* order[] = {"rgba", "bgra", "16il", "16al", "16la", "16pl", "f32s", "f32l", "f32a", "f32p"};
    // The library's count bounds the loop, so raising it requires more entries in order.
    for (int slot = 0; slot < kPipelineFormatCount; ++slot)
        EXPECT_EQ(pipelineFormatSlot(formatOf(order[slot])), slot);
    EXPECT_EQ(pipelineFormatSlot(ResourceFormat::RgbF16), -1);
    EXPECT_EQ(pipelineFormatSlot(static_cast<ResourceFormat>(0)), -1);
}

}  // namespace
}  // namespace vantorix
