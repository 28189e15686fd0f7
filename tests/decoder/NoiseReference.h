// Plain statement of the coefficient noise fill, for the tests: the noise
// generator (xoroshiro128+ as published, a = 55, b = 14, c = 36), the
// reduction of a random byte to [-26, 26], the scaling, and every fill's
// placement as the format's grids show it (byte index and amplitude kind per
// cell), applied cell by cell.
#pragma once

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vantorix/DecodeRecords.h"

namespace vantorix::test::reference {

struct ReferenceGenerator {
    uint64_t s[2];
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t next() {
        const uint64_t s0 = s[0];
        uint64_t s1 = s[1];
        const uint64_t result = s0 + s1;
        s1 ^= s0;
        s[0] = rotl(s0, 55) ^ s1 ^ (s1 << 14);
        s[1] = rotl(s1, 36);
        return result;
    }
};

// A job's noise state after `steps` steps.
inline NoiseState advanced(NoiseState state, long steps) {
    ReferenceGenerator generator{{state.s0, state.s1}};
    for (long i = 0; i < steps; ++i) generator.next();
    return {generator.s[0], generator.s[1]};
}

inline int reduceNoiseByte(uint8_t x) {
    if (x == 0) return 0;
    int m = x & 63;
    if (m > 57) m -= 57;
    if (m > 45) m -= 45;
    if (m > 26) m -= 27;
    return x < 128 ? m : -m;
}

// The coefficient that byte x feeds: ((r << k) * amp + 0x4000) >> 15 with
// 16-bit operands, r the reduced byte.
inline int16_t scaledNoise(uint8_t x, int k, int16_t amplitude) {
    const int32_t shifted = static_cast<int16_t>(reduceNoiseByte(x) * (1 << k));
    return static_cast<int16_t>((shifted * amplitude + 0x4000) >> 15);
}

// ---------------------------------------------------------------------------
// The placement grids: row by row (row = vertical frequency, column =
// horizontal frequency), cells "<byte><kind>" or "-" (kind D = 2a, A = a,
// b = b, the lanes' contents); rows and columns not listed are 0.

inline const char* const kGridLuma8x8Single[] = {
    "- 0D 8D 16D 24A 6A",
    "31D 1D 9D 17D 25A 14A",
    "23D 2D 10D 18D 26A 7A",
    "29D 3D 11D 19A 27A 15A",
    "22A 4A 12A 20A 28A -",
    "30A 5A 13A 21A - -",
};
inline const char* const kGridLuma8x8[] = {
    "- 12D 24D 16D 32D 44D 56A 49A",
    "1D 13D 25D 9D 33D 45D 57A 50A",
    "2D 14D 26D 10D 34D 46D 58A 51A",
    "3D 15D 27D 11D 35D 47D 59A 52A",
    "4D 0D 28D 40D 36D 18D 60A 63A",
    "5D 17D 29D 41D 37D 19D 61A -",
    "6A 20A 30A 42A 38A 48A 62A -",
    "7A 21A 31A 43A 39A - - -",
};
inline const char* const kGridLuma12x12[] = {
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
inline const char* const kGridLuma4x4[] = {
    "- 12D 24D 16D",
    "1D 13D 25D 9D",
    "2D 14D 26D 10D",
    "3D 15D 27D 11D",
};
inline const char* const kGridChromaPair8x4[] = {
    "- 3b 8b 10b 6b 7b",
    "1b 4b 9b 11b - -",
    "2b 5b - - - -",
};
inline const char* const kGridChromaPair12x6[] = {
    "- 3b 9b 5b 11b 12b",
    "1b 4b 10b 6b - -",
    "2b 8b - - - -",
};
inline const char* const kGridChromaPair4x2[] = {
    "- 2b 12b 14b",
    "1b 3b 13b 15b",
};
inline const char* const kGridChroma8x4Single[] = {
    "- 4b 2b 6b",
    "1b 5b 3b -",
};
inline const char* const kGridLuma2x2Block0[] = {"- 2D", "1D 3D"};
inline const char* const kGridLuma2x2Block1[] = {"- 14D", "13D 15D"};
inline const char* const kGridChroma1x2C1[] = {"- 65b"};
inline const char* const kGridChroma1x2C2[] = {"- 66b"};

// Lane contents of the amplitude vectors as prepared for the host.
inline const char* const kLaneKinds[12] = {"DDDDAAAA", "DDDDAAAA", "DDDAAAAD", "AAAAADAD", "bbbbbbbb", "--------",
                                           "DDDDDDAA", "ADDDDDDD", "DDDDAAAA", "DDDDDDAA", "DDAADDDD", "AAAAAAAA"};

struct NoiseBlockCase {
    int rows, columns, shift;
    const char* const* grid;
    int gridRows;
    int byteOffset;  // C2 grids are the C1 grid plus 16
};

// A fill: its generator steps, the amplitude vector of each group of eight
// bytes, and its blocks in argument order.
struct NoiseFillCase {
    const char* name;
    int steps;
    int groupVector[12];
    std::vector<NoiseBlockCase> blocks;
};

enum class NoiseFillKind {
    Luma8x8Single,
    Chroma8x4Single,
    Luma8x8,
    Luma12x12,
    Luma4x4,
    ChromaPair8x4,
    ChromaPair12x6,
    ChromaPair4x2,
    Macroblock2x2,
    count
};

#define VANTORIX_GRID(g) g, static_cast<int>(sizeof(g) / sizeof(g[0]))

inline const NoiseFillCase& noiseFillCase(NoiseFillKind kind) {
    static const NoiseFillCase fillCases[] = {
        {"fillNoiseLuma8x8Single", 4, {0, 1, 2, 3}, {{8, 8, 5, VANTORIX_GRID(kGridLuma8x8Single), 0}}},
        {"fillNoiseChroma8x4Single", 1, {4}, {{4, 8, 4, VANTORIX_GRID(kGridChroma8x4Single), 0}}},
        {"fillNoiseLuma8x8", 8, {6, 7, 8, 9, 9, 10, 11, 11}, {{8, 8, 5, VANTORIX_GRID(kGridLuma8x8), 0}}},
        {"fillNoiseLuma12x12", 8, {6, 7, 8, 9, 9, 10, 11, 11}, {{12, 12, 5, VANTORIX_GRID(kGridLuma12x12), 0}}},
        {"fillNoiseLuma4x4", 8, {6, 7, 8, 9}, {{4, 4, 5, VANTORIX_GRID(kGridLuma4x4), 0}}},
        {"fillNoiseChromaPair8x4", 4, {4, 4, 4, 4},
         {{4, 8, 4, VANTORIX_GRID(kGridChromaPair8x4), 0}, {4, 8, 4, VANTORIX_GRID(kGridChromaPair8x4), 16}}},
        {"fillNoiseChromaPair12x6", 4, {4, 4, 4, 4},
         {{6, 12, 4, VANTORIX_GRID(kGridChromaPair12x6), 0}, {6, 12, 4, VANTORIX_GRID(kGridChromaPair12x6), 16}}},
        {"fillNoiseChromaPair4x2", 4, {4, 4, 4, 4},
         {{2, 4, 4, VANTORIX_GRID(kGridChromaPair4x2), 0}, {2, 4, 4, VANTORIX_GRID(kGridChromaPair4x2), 16}}},
        {"fillNoiseMacroblock2x2", 12, {6, 7, 8, 9, 9, 10, 11, 11, 4, 4, 4, 4},
         {{2, 2, 5, VANTORIX_GRID(kGridLuma2x2Block0), 0},
          {2, 2, 5, VANTORIX_GRID(kGridLuma2x2Block1), 0},
          {1, 2, 4, VANTORIX_GRID(kGridChroma1x2C1), 0},
          {1, 2, 4, VANTORIX_GRID(kGridChroma1x2C2), 0}}},
    };
    return fillCases[static_cast<int>(kind)];
}

#undef VANTORIX_GRID

struct NoiseGridCell {
    int row, column, byte;
    char kind;
};

inline std::vector<NoiseGridCell> parseNoiseGrid(const NoiseBlockCase& blockCase) {
    std::vector<NoiseGridCell> cells;
    for (int r = 0; r < blockCase.gridRows; ++r) {
        std::istringstream row(blockCase.grid[r]);
        std::string token;
        for (int c = 0; row >> token; ++c) {
            if (token == "-") continue;
            cells.push_back({r, c, std::stoi(token) + blockCase.byteOffset, token.back()});
        }
    }
    return cells;
}

// Block b of the fill as the grids write it from the fill's generator
// outputs: every coefficient (rows x columns, index c * rows + r) afresh.
inline std::vector<int16_t> noiseBlock(const NoiseFillCase& fill, size_t b, const std::vector<uint64_t>& outputs,
                                       const NoiseAmplitudes& amplitudes) {
    const NoiseBlockCase& blockCase = fill.blocks[b];
    std::vector<int16_t> block(size_t(blockCase.rows) * blockCase.columns, 0);
    for (const NoiseGridCell& cell : parseNoiseGrid(blockCase)) {
        const uint8_t byte = static_cast<uint8_t>(outputs[size_t(cell.byte / 8)] >> (8 * (cell.byte % 8)));
        const int16_t amplitude = amplitudes.lanes[fill.groupVector[cell.byte / 8]][cell.byte % 8];
        block[size_t(cell.column) * blockCase.rows + cell.row] = scaledNoise(byte, blockCase.shift, amplitude);
    }
    return block;
}

// The fill over blocks[0 ..] (each written whole), advancing state by its
// steps.
inline void fill(NoiseFillKind kind, int16_t* const* blocks, NoiseState& state,
                          const NoiseAmplitudes& amplitudes) {
    const NoiseFillCase& fill = noiseFillCase(kind);
    ReferenceGenerator generator{{state.s0, state.s1}};
    std::vector<uint64_t> outputs(size_t(fill.steps));
    for (uint64_t& output : outputs) output = generator.next();
    state = {generator.s[0], generator.s[1]};
    for (size_t b = 0; b < fill.blocks.size(); ++b) {
        const std::vector<int16_t> block = noiseBlock(fill, b, outputs, amplitudes);
        for (size_t i = 0; i < block.size(); ++i) blocks[b][i] = block[i];
    }
}

}  // namespace vantorix::test::reference
