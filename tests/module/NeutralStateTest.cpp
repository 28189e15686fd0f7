// A processing state built only from what the interface header says is
// neutral, through the shipped module: colours made into Y, C1, C2 planes as
// the header's rgbOwnWeight / rgbCrossWeight note describes come back out of
// an output pipeline unchanged apart from the output table (a straight
// 12-bit table into RgbaU8 codes, or into f32 values for RgbF32). A zeroed
// record gives black, as the header warns.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/support/ModuleLoader.h"
#include "vantorix/Vantorix.h"

namespace vantorix {
namespace {

std::unique_ptr<ProcessingState> neutralState() {
    auto s = std::make_unique<ProcessingState>();
    std::memset(s.get(), 0, sizeof(ProcessingState));
    const CornerEntry identity[6] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                                     {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}};
    for (int k = 0; k < 6; ++k) s->primaryCorners.corners[k] = identity[k];
    s->rgbOwnWeight = 2.0f / 3.0f;
    s->rgbCrossWeight = -1.0f / 3.0f;
    s->rgbCeiling = 3.4e38f;
    s->knee.lowSlope = 1.0f;
    s->knee.lowOffset = 0.0f;
    s->knee.threshold = FLT_MAX;
    s->kneeCeiling = 3.4e38f;
    s->gainCeiling = 3.4e38f;
    for (int c = 0; c < 3; ++c) s->channelGains[c] = 1.0f;
    s->lutShift = 0;
    s->lutScale = 1.0f;
    return s;
}

// Colours whose channel sum is a multiple of 3, so that Y = (R + G + B) / 3
// is a whole sample.
struct Colour {
    int r, g, b;
};
constexpr Colour kColours[] = {{0, 0, 0},          {4095, 4095, 4095}, {4095, 0, 0},     {0, 4095, 0},
                               {0, 0, 4095},       {1000, 2000, 3000}, {3000, 600, 900}, {12, 24, 36},
                               {2048, 2048, 2048}, {4095, 4095, 0},    {300, 3900, 3},   {1, 2, 3}};
constexpr int kWidth = 32, kHeight = 2;  // Guided needs 32 columns

struct Planes {
    std::vector<uint16_t> y;
    std::vector<int16_t> c1, c2;
    std::vector<Colour> colours;
};

// Pixel i of each row takes colour i mod 12.
Planes makePlanes() {
    Planes p;
    for (int r = 0; r < kHeight; ++r)
        for (int i = 0; i < kWidth; ++i) {
            const Colour c = kColours[(i + r) % (sizeof kColours / sizeof kColours[0])];
            p.colours.push_back(c);
            p.y.push_back(uint16_t((c.r + c.g + c.b) / 3));
            p.c1.push_back(int16_t(c.b - c.g));
            p.c2.push_back(int16_t(c.r - c.g));
        }
    return p;
}

class NeutralState : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module_.ok()) << module_.error(); }

    std::vector<uint8_t> run(const ProcessingState& state, ResourceFormat format, size_t bytesPerPixel,
                             const Planes& p) {
        const OutputPipeline pipeline = module_.services()->selectOutputPipeline(nullptr, 0, 0, format);
        EXPECT_NE(pipeline, nullptr);
        std::vector<uint8_t> out(size_t(kWidth) * kHeight * bytesPerPixel, 0x5a);
        const SourceRect rect{0, 0, kWidth, kHeight};
        if (pipeline)
            pipeline(out.data(), &state, p.y.data(), p.c1.data(), p.c2.data(), &rect, kWidth, 0, kHeight, nullptr, 0);
        return out;
    }

    test::LoadedModule module_;
};

TEST_F(NeutralState, RgbaU8ThroughAStraightCodeTable) {
    const std::unique_ptr<ProcessingState> state = neutralState();
    for (int k = 0; k < OutputLut::kEntries; ++k)
        state->outputLut.codes[k] = uint32_t(std::lround(std::min(k, 4095) * 255.0 / 4095.0));
    const Planes p = makePlanes();
    const std::vector<uint8_t> out = run(*state, ResourceFormat::RgbaU8, 4, p);
    for (size_t i = 0; i < p.colours.size(); ++i) {
        const Colour c = p.colours[i];
        const int expected[4] = {int(std::lround(c.r * 255.0 / 4095.0)), int(std::lround(c.g * 255.0 / 4095.0)),
                                 int(std::lround(c.b * 255.0 / 4095.0)), 255};
        for (int ch = 0; ch < 4; ++ch)  // one sample less from the float sums' rounding at most
            EXPECT_NEAR(out[4 * i + ch], expected[ch], 1) << "pixel " << i << " channel " << ch;
    }
}

TEST_F(NeutralState, RgbF32ThroughAStraightValueTable) {
    const std::unique_ptr<ProcessingState> state = neutralState();
    for (int k = 0; k < OutputLut::kEntries; ++k) state->outputLut.values[k] = float(std::min(k, 4095)) / 4095.0f;
    const Planes p = makePlanes();
    const std::vector<uint8_t> bytes = run(*state, ResourceFormat::RgbF32, 12, p);
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), bytes.size());
    for (size_t i = 0; i < p.colours.size(); ++i) {
        const Colour c = p.colours[i];
        const int expected[3] = {c.r, c.g, c.b};
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(out[3 * i + ch], expected[ch] / 4095.0f, 1e-4f) << "pixel " << i << " channel " << ch;
    }
}

TEST_F(NeutralState, AZeroedRecordGivesBlack) {
    auto state = std::make_unique<ProcessingState>();
    std::memset(state.get(), 0, sizeof(ProcessingState));
    const std::vector<uint8_t> out = run(*state, ResourceFormat::RgbaU8, 4, makePlanes());
    for (size_t i = 0; i < out.size(); i += 4) {
        EXPECT_EQ(out[i] | out[i + 1] | out[i + 2], 0) << "pixel " << i / 4;
        EXPECT_EQ(out[i + 3], 255);
    }
}

}  // namespace
}  // namespace vantorix
