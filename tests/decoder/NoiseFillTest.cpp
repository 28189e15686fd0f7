// Noise fills against a plain restatement: the published generator, the
// byte reduction, the scaling, and every fill's placement checked cell by
// cell against the format's placement grids (byte index and amplitude kind per cell).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/NoiseFill.h"
#include "decoder/NoiseReference.h"

namespace vantorix::decoder {
namespace {

using test::reference::ReferenceGenerator;
const auto reduce = test::reference::reduceNoiseByte;

// The placement grids: row by row, cells "<byte><kind>" or "-".
const char* const kGridLuma8x8Single[] = {
    "- 0D 8D 16D 24A 6A",
    "31D 1D 9D 17D 25A 14A",
    "23D 2D 10D 18D 26A 7A",
    "29D 3D 11D 19A 27A 15A",
    "22A 4A 12A 20A 28A -",
    "30A 5A 13A 21A - -",
};
const char* const kGridLuma8x8[] = {
    "- 12D 24D 16D 32D 44D 56A 49A",
    "1D 13D 25D 9D 33D 45D 57A 50A",
    "2D 14D 26D 10D 34D 46D 58A 51A",
    "3D 15D 27D 11D 35D 47D 59A 52A",
    "4D 0D 28D 40D 36D 18D 60A 63A",
    "5D 17D 29D 41D 37D 19D 61A -",
    "6A 20A 30A 42A 38A 48A 62A -",
    "7A 21A 31A 43A 39A - - -",
};
const char* const kGridLuma12x12[] = {
    "- 12D 24D 16D 32D 44D 56A 49A 53A",
    "1D 13D 25D 9D 33D 45D 57A 50A 54A",
    "2D 14D 26D 10D 34D 46D 58A 51A 55A",
    "3D 15D 27D 11D 35D 47D 59A 52A -",
    "4D 0D 28D 40D 36D 18D 60A 63A -",
    "5D 17D 29D 41D 37D 19D 61A - -",
    "6A 20A 30A 42A 38A 48A 62A - -",
    "7A 21A 31A 43A 39A - - - -",
    "8A 22A 23A - - - - - -",
};
const char* const kGridLuma4x4[] = {
    "- 12D 24D 16D",
    "1D 13D 25D 9D",
    "2D 14D 26D 10D",
    "3D 15D 27D 11D",
};
const char* const kGridChromaPair8x4[] = {
    "- 3b 8b 10b 6b 7b",
    "1b 4b 9b 11b - -",
    "2b 5b - - - -",
};
const char* const kGridChromaPair12x6[] = {
    "- 3b 9b 5b 11b 12b",
    "1b 4b 10b 6b - -",
    "2b 8b - - - -",
};
const char* const kGridChromaPair4x2[] = {
    "- 2b 12b 14b",
    "1b 3b 13b 15b",
};
const char* const kGridChroma8x4Single[] = {
    "- 4b 2b 6b",
    "1b 5b 3b -",
};

const char* const kGridLuma2x2Block0[] = {"- 2D", "1D 3D"};
const char* const kGridLuma2x2Block1[] = {"- 14D", "13D 15D"};
const char* const kGridChroma1x2C1[] = {"- 65b"};
const char* const kGridChroma1x2C2[] = {"- 66b"};

// Lane contents of the amplitude vectors as prepared for the host.
const char* const kLaneKinds[12] = {"DDDDAAAA", "DDDDAAAA", "DDDAAAAD", "AAAAADAD", "bbbbbbbb", "--------",
                                    "DDDDDDAA", "ADDDDDDD", "DDDDAAAA", "DDDDDDAA", "DDAADDDD", "AAAAAAAA"};

struct BlockSpec {
    int rows, columns, shift;
    const char* const* grid;
    int gridRows;
    int byteOffset;  // C2 grids are the C1 grid plus 16
};

using FillFunction = std::function<void(int16_t* const* blocks, NoiseState&, const NoiseAmplitudes&)>;

struct FillCase {
    const char* name;
    int steps;
    int groupVector[12];
    std::vector<BlockSpec> blocks;
    FillFunction fill;
};

#define GRID(g) g, static_cast<int>(sizeof(g) / sizeof(g[0]))

const std::vector<FillCase>& fillCases() {
    static const std::vector<FillCase> cases = {
        {"fillNoiseLuma8x8Single", 4, {0, 1, 2, 3}, {{8, 8, 5, GRID(kGridLuma8x8Single), 0}},
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseLuma8x8Single(b[0], s, a); }},
        {"fillNoiseChroma8x4Single", 1, {4}, {{4, 8, 4, GRID(kGridChroma8x4Single), 0}},
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseChroma8x4Single(b[0], s, a); }},
        {"fillNoiseLuma8x8", 8, {6, 7, 8, 9, 9, 10, 11, 11}, {{8, 8, 5, GRID(kGridLuma8x8), 0}},
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseLuma8x8(b[0], s, a); }},
        {"fillNoiseLuma12x12", 8, {6, 7, 8, 9, 9, 10, 11, 11}, {{12, 12, 5, GRID(kGridLuma12x12), 0}},
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseLuma12x12(b[0], s, a); }},
        {"fillNoiseLuma4x4", 8, {6, 7, 8, 9}, {{4, 4, 5, GRID(kGridLuma4x4), 0}},
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseLuma4x4(b[0], s, a); }},
        {"fillNoiseChromaPair8x4", 4, {4, 4, 4, 4},
         {{4, 8, 4, GRID(kGridChromaPair8x4), 0}, {4, 8, 4, GRID(kGridChromaPair8x4), 16}},
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseChromaPair8x4(b[0], b[1], s, a); }},
        {"fillNoiseChromaPair12x6", 4, {4, 4, 4, 4},
         {{6, 12, 4, GRID(kGridChromaPair12x6), 0}, {6, 12, 4, GRID(kGridChromaPair12x6), 16}},
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseChromaPair12x6(b[0], b[1], s, a); }},
        {"fillNoiseChromaPair4x2", 4, {4, 4, 4, 4},
         {{2, 4, 4, GRID(kGridChromaPair4x2), 0}, {2, 4, 4, GRID(kGridChromaPair4x2), 16}},
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) { fillNoiseChromaPair4x2(b[0], b[1], s, a); }},
        {"fillNoiseMacroblock2x2", 12, {6, 7, 8, 9, 9, 10, 11, 11, 4, 4, 4, 4},
         {{2, 2, 5, GRID(kGridLuma2x2Block0), 0},
          {2, 2, 5, GRID(kGridLuma2x2Block1), 0},
          {1, 2, 4, GRID(kGridChroma1x2C1), 0},
          {1, 2, 4, GRID(kGridChroma1x2C2), 0}},
         [](int16_t* const* b, NoiseState& s, const NoiseAmplitudes& a) {
             fillNoiseMacroblock2x2(b[0], b[1], b[2], b[3], s, a);
         }},
    };
    return cases;
}

struct GridCell {
    int row, column, byte;
    char kind;
};

std::vector<GridCell> parseGrid(const BlockSpec& spec) {
    std::vector<GridCell> cells;
    for (int r = 0; r < spec.gridRows; ++r) {
        std::istringstream row(spec.grid[r]);
        std::string token;
        for (int c = 0; row >> token; ++c) {
            if (token == "-") continue;
            cells.push_back({r, c, std::stoi(token) + spec.byteOffset, token.back()});
        }
    }
    return cells;
}

// The block as the rule writes it.
std::vector<int16_t> expectedBlock(const FillCase& fill, const BlockSpec& spec, const std::vector<uint64_t>& outputs,
                                   const NoiseAmplitudes& amplitudes) {
    std::vector<int16_t> block(spec.rows * spec.columns, 0);
    for (const GridCell& cell : parseGrid(spec)) {
        const uint8_t byte = static_cast<uint8_t>(outputs[cell.byte / 8] >> (8 * (cell.byte % 8)));
        const int amplitude = amplitudes.lanes[fill.groupVector[cell.byte / 8]][cell.byte % 8];
        const int32_t product = (reduce(byte) * (1 << spec.shift)) * amplitude;
        block[cell.column * spec.rows + cell.row] = static_cast<int16_t>((product + 0x4000) >> 15);
    }
    return block;
}

constexpr int kMargin = 9;  // sentinels before and after each block; odd, so blocks start unaligned
constexpr int16_t kSentinel = 0x5a5a;

// Runs the fill on sentinel-guarded blocks and checks blocks, margins and
// the generator's advance against the reference.
void checkFill(const FillCase& fill, NoiseState state, const NoiseAmplitudes& amplitudes) {
    std::vector<std::vector<int16_t>> storage;
    std::vector<int16_t*> blocks;
    for (const BlockSpec& spec : fill.blocks) {
        storage.emplace_back(spec.rows * spec.columns + 2 * kMargin, kSentinel);
        // Stale contents: the fill writes every coefficient afresh.
        for (int i = 0; i < spec.rows * spec.columns; ++i) storage.back()[kMargin + i] = static_cast<int16_t>(1000 + i);
    }
    for (auto& s : storage) blocks.push_back(s.data() + kMargin);

    ReferenceGenerator reference{{state.s0, state.s1}};
    std::vector<uint64_t> outputs(fill.steps);
    for (uint64_t& output : outputs) output = reference.next();

    fill.fill(blocks.data(), state, amplitudes);
    EXPECT_EQ(state.s0, reference.s[0]) << fill.name << ": generator steps";
    EXPECT_EQ(state.s1, reference.s[1]) << fill.name << ": generator steps";
    for (size_t b = 0; b < fill.blocks.size(); ++b) {
        const BlockSpec& spec = fill.blocks[b];
        const std::vector<int16_t> want = expectedBlock(fill, spec, outputs, amplitudes);
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(blocks[b][i], want[i]) << fill.name << " block " << b << " index " << i << " (row "
                                             << i % spec.rows << ", column " << i / spec.rows << ")";
        for (int i = 0; i < kMargin; ++i) {
            ASSERT_EQ(storage[b][i], kSentinel) << fill.name << ": write before the block";
            ASSERT_EQ(storage[b][kMargin + want.size() + i], kSentinel) << fill.name << ": write after the block";
        }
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
        _mm_store_si128(reinterpret_cast<__m128i*>(reduced),
                        noise_detail::reduceNoiseBytes(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes + i))));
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
        for (const BlockSpec& spec : fill.blocks)
            for (const GridCell& cell : parseGrid(spec))
                EXPECT_EQ(kLaneKinds[fill.groupVector[cell.byte / 8]][cell.byte % 8], cell.kind)
                    << fill.name << " byte " << cell.byte;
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
        for (size_t b = 0; b < fill.blocks.size(); ++b)
            for (int i = 0; i < fill.blocks[b].rows * fill.blocks[b].columns; ++i) ASSERT_EQ(blocks[b][i], 0);
    }
}

}  // namespace
}  // namespace vantorix::decoder
