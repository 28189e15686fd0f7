/*
 * Checks which band function a class, variant and format code select, and what the per-call frame
 * derives from its arguments. The selection tests compare returned function pointers with the
 * entries of three tables, so they rely on those entries being distinct, which one test
 * establishes. The frame tests pass a state and a rectangle through argumentsOf into a BandFrame,
 * then read back sizes, row addresses and the finishing context. No band function is called here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pipelines/BandFrame.h"
#include "pipelines/OutputPipelines.h"
#include "pipelines/PipelineSelection.h"
#include "tests/pipelines/PipelineHarness.h"

namespace vantorix::test {
namespace {

using pipelines::kGuidedPipelines;
using pipelines::kLumaRatioPipelines;
using pipelines::kWeightedPipelines;

// Packs the first character into the top byte, so "rgba" is 0x72676261. The reference to an array
// of five admits only four characters plus the terminator, and the uint8_t casts keep a negative
// char from spreading its sign into the higher bytes.
constexpr uint32_t fourcc(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
           uint32_t(uint8_t(s[3]));
}

// The ten pipeline codes in slot order, spelled as characters.
constexpr uint32_t kSlotCodes[10] = {fourcc("rgba"), fourcc("bgra"), fourcc("16il"), fourcc("16al"), fourcc("16la"),
                                     fourcc("16pl"), fourcc("f32s"), fourcc("f32l"), fourcc("f32a"), fourcc("f32p")};

OutputPipeline select(uint32_t pipelineClass, uint32_t variant, uint32_t code) {
    return pipelines::selectOutputPipeline(pipelineClass, variant, ResourceFormat(int32_t(code)));
}

TEST(PipelineSelection, TheRuleInItsWrittenOrder) {
    for (uint32_t pipelineClass : {0u, 1u, 2u, 3u, 7u, 0xffffffffu})
        for (uint32_t variant : {0u, 1u, 2u, 3u, 4u, 9u, 0xffffffffu})
            for (int slot = 0; slot < 10; ++slot) {
                const OutputPipeline got = select(pipelineClass, variant, kSlotCodes[slot]);
                // The refusal of class 1 with variant 3 has to come first, or the pair would fall
                // through to the weighted table. Class 0 is settled before the variant is looked
                // at, so class 0 with variant 0 is Guided and not LumaRatio.
                const OutputPipeline want = pipelineClass == 1 && variant == 3 ? nullptr
                                            : pipelineClass == 0              ? kGuidedPipelines[slot]
                                            : variant == 0                    ? kLumaRatioPipelines[slot]
                                                                              : kWeightedPipelines[slot];
                EXPECT_EQ(got, want) << "class " << pipelineClass << " variant " << variant << " slot " << slot;
            }
}

TEST(PipelineSelection, TabledExamples) {
    struct Example {
        uint32_t pipelineClass, variant, code;
        OutputPipeline want;
    };
    // Besides valid picks, the list holds codes without a slot: the f16 spellings, a reordered
    // abgr, zero, and rgba with its lowest bit flipped. They must give null rather than a
    // neighbouring slot.
    const Example examples[] = {
        {0, 3, fourcc("rgba"), kGuidedPipelines[0]},
        {1, 3, fourcc("rgba"), nullptr},
        {1, 3, fourcc("f32p"), nullptr},
        {1, 3, fourcc("f16s"), nullptr},
        {2, 3, fourcc("16il"), kWeightedPipelines[2]},
        {1, 0, fourcc("f32p"), kLumaRatioPipelines[9]},
        {7, 1, fourcc("bgra"), kWeightedPipelines[1]},
        {0, 0, fourcc("f16s"), nullptr},
        {1, 0, fourcc("f16l"), nullptr},
        {2, 1, fourcc("f16a"), nullptr},
        {0, 9, fourcc("f16p"), nullptr},
        {0, 0, fourcc("abgr"), nullptr},
        {0, 0, 0, nullptr},
        {0, 0, fourcc("rgba") ^ 1, nullptr},
    };
    for (const Example& e : examples)
        EXPECT_EQ(select(e.pipelineClass, e.variant, e.code), e.want)
            << "class " << e.pipelineClass << " variant " << e.variant << " code 0x" << std::hex << e.code;
}

TEST(PipelineSelection, ThirtyDistinctMembersAndTheServicesSlot) {
    // Indexes the thirty entries as one list: 23 is slot 3 of the third table. The 435 pairs must
    // differ, since a function stored twice would let a wrong slot pass the pointer comparisons
    // above.
    const OutputPipeline* tables[3] = {kGuidedPipelines.data(), kLumaRatioPipelines.data(), kWeightedPipelines.data()};
    for (int a = 0; a < 30; ++a) {
        ASSERT_NE(tables[a / 10][a % 10], nullptr);
        for (int b = a + 1; b < 30; ++b) EXPECT_NE(tables[a / 10][a % 10], tables[b / 10][b % 10]) << a << " " << b;
    }
    Vantorix* services = GetVantorix();
    int ignored = 0;
    for (int slot = 0; slot < 10; ++slot) {
        const ResourceFormat format = ResourceFormat(int32_t(kSlotCodes[slot]));
        EXPECT_EQ(services->selectOutputPipeline(&ignored, 0, 5, format), kGuidedPipelines[slot]);
        EXPECT_EQ(services->selectOutputPipeline(nullptr, 4, 0, format), kLumaRatioPipelines[slot]);
        EXPECT_EQ(services->selectOutputPipeline(nullptr, 1, 3, format), nullptr);
    }
}

// ---------------------------------------------------------------------------
// The frame a member prepares once per call.

pipelines::BandArguments argumentsOf(const ProcessingState* state, const SourceRect* rect, const float* lut3d,
                                     uint32_t lut3dSize) {
    // Static, so the address stays valid after the return. The state and the rectangle are passed
    // on by pointer and have to outlive the arguments.
    static uint8_t dst[1];
    return {dst, state, nullptr, nullptr, nullptr, rect, 64, 0, 0, lut3d, lut3dSize};
}

TEST(BandFrame, HeightPlaneSizeAndPitch) {
    struct Row {
        uint32_t mode, width, height, bytesPerPixel;
        uint32_t wantHeight, wantPlaneSize, wantPitch;
    };
    // Mode 1 keeps three quarters of the height, rounded down (1081 gives 810); mode 6 keeps half,
    // which leaves 0 of a height of 1. Modes 0, 7 and 0xffffffff keep it all. Plane size is that
    // height times the width, 810 × 1920 = 1555200, and pitch is width times bytes per pixel.
    const Row rows[] = {
        {1, 1920, 1080, 4, 810, 1555200, 7680},  {1, 1920, 1081, 4, 810, 1555200, 7680},
        {0, 1920, 1080, 12, 1080, 2073600, 23040}, {5, 1920, 1080, 2, 600, 1152000, 3840},
        {6, 1920, 1080, 16, 540, 1036800, 30720},  {6, 33, 1, 6, 0, 0, 198},
        {7, 100, 10, 8, 10, 1000, 800},           {0xffffffffu, 100, 10, 8, 10, 1000, 800},
        {2, 64, 7, 4, 4, 256, 256},                {3, 64, 17, 4, 10, 640, 256},
        {4, 64, 14, 4, 6, 384, 256},
    };
    auto state = makePipelineState();
    for (const Row& row : rows) {
        state->desqueeze = DesqueezeMode(row.mode);
        const SourceRect rect{5, 9, row.width, row.height};
        const pipelines::BandFrame frame(argumentsOf(state.get(), &rect, nullptr, 0), row.bytesPerPixel);
        EXPECT_EQ(frame.height(), row.wantHeight) << "mode " << row.mode;
        EXPECT_EQ(frame.planeSize(), row.wantPlaneSize) << "mode " << row.mode;
        EXPECT_EQ(frame.pitch(), row.wantPitch) << "mode " << row.mode;
        EXPECT_EQ(frame.desqueezing(), row.mode >= 1 && row.mode <= 6) << "mode " << row.mode;
    }
}

TEST(BandFrame, FinishContextHoldsTheCallsSettings) {
    auto state = makePipelineState();
    state->flags = 0x3ff;
    state->lutShift = 7;
    state->lutScale = 0.3125f;
    const SourceRect rect{0, 0, 40, 12};
    const float lut3d[3] = {1, 2, 3};
    const pipelines::BandFrame frame(argumentsOf(state.get(), &rect, lut3d, 17), 6);
    const finishing::FinishContext& c = *frame.context();
    EXPECT_EQ(c.flags, 0x3ffu);
    EXPECT_EQ(c.state, state.get());
    EXPECT_EQ(c.floatLut, state->outputLut.values);
    EXPECT_EQ(c.lut3d, lut3d);
    EXPECT_EQ(c.lut3dSize, 17u);
    EXPECT_EQ(c.planeSize, 480u);
    float lanes[8];
    // The scale is repeated across eight lanes, each checked. Exact comparison works because
    // 0.3125 is 5/16, which a float holds without rounding.
    std::memcpy(lanes, &c.lutScale, sizeof lanes);
    for (float v : lanes) EXPECT_EQ(v, 0.3125f);
    // lutShift 7 as the code index's limit 32767·2^7 and scale 2^−7.
    std::memcpy(lanes, &c.constants.codeIndexing.limit, sizeof lanes);
    for (float v : lanes) EXPECT_EQ(v, 32767.0f * 128.0f);
    std::memcpy(lanes, &c.constants.codeIndexing.scale, sizeof lanes);
    for (float v : lanes) EXPECT_EQ(v, 1.0f / 128.0f);
    EXPECT_EQ(static_cast<const void*>(c.codeLut), static_cast<const void*>(state->outputLut.codes));
}

TEST(BandFrame, RowsAreMirroredWholeUnderBottomUpRows) {
    auto state = makePipelineState();
    const SourceRect rect{0, 0, 16, 8};
    uint8_t dst[1];
    pipelines::BandArguments args = argumentsOf(state.get(), &rect, nullptr, 0);
    args.dst = dst;
    const pipelines::BandFrame topDown(args, 4);
    // topDown is built before this flag is set and is still expected to run downwards, so a frame
    // fixes its direction at construction. Row 3 is dst + 192 there and dst + 256 in bottomUp.
    state->flags = BottomUpRows;
    const pipelines::BandFrame bottomUp(args, 4);
    for (uint32_t r = 0; r < 8; ++r) {
        EXPECT_EQ(topDown.row(r), dst + r * 64);
        EXPECT_EQ(bottomUp.row(r), dst + (7 - r) * 64);
    }
}

// Row offsets are formed in 64 bits: a row past 2^32 bytes into the image.
TEST(BandFrame, RowOffsetsDoNotWrapAt32Bits) {
    auto state = makePipelineState();
    state->flags = BottomUpRows;
    const SourceRect rect{0, 0, 65535, 65535};
    pipelines::BandArguments args = argumentsOf(state.get(), &rect, nullptr, 0);
    args.dst = reinterpret_cast<uint8_t*>(uintptr_t(0x10000));
    const pipelines::BandFrame frame(args, 16);
    // Row 0 is the last row in memory, 65534 rows of 65535 × 16 bytes in: 68716331040, which a
    // 32-bit product would cut short.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(frame.row(0)) - 0x10000, uintptr_t(65534) * 65535 * 16);
}

}  // namespace
}  // namespace vantorix::test
