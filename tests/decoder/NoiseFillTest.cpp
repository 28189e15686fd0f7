// Noise fills against a plain restatement: the published generator, the
// byte reduction, the scaling, and every fill's placement checked cell by
// cell against the format's placement grids (byte index and amplitude kind per cell).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decoder/NoiseFill.h"
#include "tests/decoder/NoiseReference.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::decoder {
namespace {

using test::reference::ReferenceGenerator;
const auto reduce = test::reference::reduceNoiseByte;

using test::reference::kLaneKinds;
using test::reference::NoiseFillKind;
using test::reference::NoiseFillCase;
using test::reference::noiseFillCase;
using test::reference::parseNoiseGrid;

using FillFunction = std::function<void(int16_t* const* blocks, NoiseState&, const NoiseAmplitudes&)>;

// Each fill of the module beside the grids it must follow.
struct FillCase {
    NoiseFillKind kind;
    FillFunction fill;

    const NoiseFillCase& fillCase() const { return noiseFillCase(kind); }
    const char* name() const { return fillCase().name; }
};

const std::vector<FillCase>& fillCases() {
    using K = NoiseFillKind;
    static const std::vector<FillCase> cases = {
        {K::Luma8x8Single,
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseLuma8x8Single(b[0], s, a); }},
        {K::Chroma8x4Single,
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseChroma8x4Single(b[0], s, a); }},
        {K::Luma8x8, [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseLuma8x8(b[0], s, a); }},
        {K::Luma12x12,
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseLuma12x12(b[0], s, a); }},
        {K::Luma4x4, [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseLuma4x4(b[0], s, a); }},
        {K::ChromaPair8x4,
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseChromaPair8x4(b[0], b[1], s, a); }},
        {K::ChromaPair12x6,
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseChromaPair12x6(b[0], b[1], s, a); }},
        {K::ChromaPair4x2,
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseChromaPair4x2(b[0], b[1], s, a); }},
        {K::Macroblock2x2,
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) {
             fillNoiseMacroblock2x2(b[0], b[1], b[2], b[3], s, a);
         }},
    };
    return cases;
}

// Sentinel bytes before and after each block: 18, so blocks start at an odd
// multiple of two bytes (unaligned for 128-bit access).
constexpr size_t kMarginBytes = 18;

std::unique_ptr<test::PaddedOutput> paddedBlock(const test::reference::NoiseBlockCase& blockCase) {
    return std::make_unique<test::PaddedOutput>(1, 2 * size_t(blockCase.rows * blockCase.columns), 0x5a, kMarginBytes, 0);
}

// Runs the fill on sentinel-guarded blocks and checks blocks, margins and
// the generator's advance against the grids.
void checkFill(const FillCase& fill, NoiseState state, const NoiseAmplitudes& amplitudes) {
    const NoiseFillCase& fillCase = fill.fillCase();
    std::vector<std::unique_ptr<test::PaddedOutput>> actual, expected;
    std::vector<int16_t*> blocks;
    for (const auto& block : fillCase.blocks) {
        actual.push_back(paddedBlock(block));
        expected.push_back(paddedBlock(block));
        // Stale contents: the fill writes every coefficient afresh.
        for (int i = 0; i < block.rows * block.columns; ++i) actual.back()->as<int16_t>()[i] = int16_t(1000 + i);
        blocks.push_back(actual.back()->as<int16_t>());
    }

    ReferenceGenerator reference{{state.s0, state.s1}};
    std::vector<uint64_t> outputs(size_t(fillCase.steps));
    for (uint64_t& output : outputs) output = reference.next();

    fill.fill(blocks.data(), state, amplitudes);
    EXPECT_EQ(state.s0, reference.s[0]) << fill.name() << ": generator steps";
    EXPECT_EQ(state.s1, reference.s[1]) << fill.name() << ": generator steps";
    for (size_t b = 0; b < fillCase.blocks.size(); ++b) {
        const std::vector<int16_t> want = test::reference::noiseBlock(fillCase, b, outputs, amplitudes);
        std::memcpy(expected[b]->data(), want.data(), 2 * want.size());
        ASSERT_TRUE(test::samePaddedOutput(*actual[b], *expected[b], 2)) << fill.name() << " block " << b;
    }
}

NoiseAmplitudes randomAmplitudes(std::mt19937_64& random) {
    NoiseAmplitudes amplitudes;
    for (auto& vector : amplitudes.lanes)
        for (int16_t& lane : vector) lane = static_cast<int16_t>(random());
    return amplitudes;
}

TEST(NoiseFill, GeneratorFollowsThePublishedDefinition) {
    std::mt19937_64 random(7);
    for (int seed = 0; seed < 4; ++seed) {
        NoiseState state{random(), random()};
        ReferenceGenerator reference{{state.s0, state.s1}};
        for (int i = 0; i < 100000; ++i) ASSERT_EQ(nextNoiseOutput(state), reference.next()) << i;
        advanceNoise(state, 37);
        for (int i = 0; i < 37; ++i) reference.next();
        EXPECT_EQ(state.s0, reference.s[0]);
        EXPECT_EQ(state.s1, reference.s[1]);
    }
    NoiseState zero{0, 0};
    for (int i = 0; i < 100; ++i) EXPECT_EQ(nextNoiseOutput(zero), 0u);
    EXPECT_EQ(zero.s0 | zero.s1, 0u);
}

TEST(NoiseFill, ByteReduction) {
    alignas(16) uint8_t bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 256; i += 16) {
        alignas(16) int8_t reduced[16];
        simd::store(reduced, noise_detail::reduceNoiseBytes(simd::load<simd::Int128>(bytes + i)));
        for (int k = 0; k < 16; ++k) ASSERT_EQ(reduced[k], reduce(static_cast<uint8_t>(i + k))) << i + k;
    }
    const struct {
        uint8_t byte;
        int value;
    } worked[] = {{0x00, 0}, {0x80, 0}, {0x1a, 26}, {0x9a, -26}, {0x1b, 0}, {0x2e, 1}, {0x3a, 1}, {0x3f, 6}, {0xff, -6}};
    for (const auto& p : worked) EXPECT_EQ(reduce(p.byte), p.value) << int(p.byte);
}

TEST(NoiseFill, ScalingExamples) {
    // Luma lane 2a = 172 (noise level 1.0) with r = +-26 gives +-4.
    NoiseAmplitudes amplitudes{};
    for (auto& vector : amplitudes.lanes)
        for (int16_t& lane : vector) lane = 172;
    // A state whose first output has byte 1 (row 1, column 0 of the 8x8
    // luma fill, lane 1 of vector 6) equal to 0x1a, then 0x9a.
    for (const auto& [byte, value] : {std::pair<uint8_t, int>{0x1a, 4}, {0x9a, -4}}) {
        NoiseState state{uint64_t{byte} << 8, 0};
        int16_t block[64];
        fillNoiseLuma8x8(block, state, amplitudes);
        EXPECT_EQ(block[1], value);
        EXPECT_EQ(block[0], 0);
    }
}

TEST(NoiseFill, EveryFillPlacesItsBytesAsTheGridsShow) {
    std::mt19937_64 random(11);
    for (const FillCase& fill : fillCases()) {
        // The amplitude kind of every cell is the lane that the
        // byte's group assigns.
        for (const auto& blockCase : fill.fillCase().blocks)
            for (const auto& cell : parseNoiseGrid(blockCase))
                EXPECT_EQ(kLaneKinds[fill.fillCase().groupVector[cell.byte / 8]][cell.byte % 8], cell.kind)
                    << fill.name() << " byte " << cell.byte;
        for (int trial = 0; trial < 200; ++trial) {
            checkFill(fill, NoiseState{random(), random()}, randomAmplitudes(random));
            if (::testing::Test::HasFatalFailure()) return;
        }
        // Extreme amplitudes.
        NoiseAmplitudes extreme;
        for (auto& vector : extreme.lanes)
            for (int i = 0; i < 8; ++i) vector[i] = (i & 1) ? -32768 : 32767;
        checkFill(fill, NoiseState{random(), random()}, extreme);
    }
}

TEST(NoiseFill, ZeroAmplitudesClearAndZeroStateStaysZero) {
    std::mt19937_64 random(3);
    const NoiseAmplitudes silent{};
    for (const FillCase& fill : fillCases()) {
        // Amplitudes 0: every coefficient 0, the generator still advanced.
        checkFill(fill, NoiseState{random(), random()}, silent);
        // State 0: outputs 0, so no noise whatever the amplitudes, and the
        // state stays 0.
        NoiseState zero{0, 0};
        checkFill(fill, zero, randomAmplitudes(random));
        std::vector<int16_t> block(144, 7), other(144, 7), third(144, 7), fourth(144, 7);
        int16_t* blocks[4] = {block.data(), other.data(), third.data(), fourth.data()};
        fill.fill(blocks, zero, randomAmplitudes(random));
        EXPECT_EQ(zero.s0 | zero.s1, 0u);
        for (size_t b = 0; b < fill.fillCase().blocks.size(); ++b)
            for (int i = 0; i < fill.fillCase().blocks[b].rows * fill.fillCase().blocks[b].columns; ++i)
                ASSERT_EQ(blocks[b][i], 0);
    }
}

}  // namespace
}  // namespace vantorix::decoder
