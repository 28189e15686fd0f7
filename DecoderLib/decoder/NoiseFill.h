// Coefficient noise fill. Ahead of each macroblock every coefficient slot is
// rewritten: with 0 in most places, and with a small pseudo-random value
// times the frame's noise amplitude in a fixed pattern of low and middle
// frequencies. Decoding then replaces the DC and every nonzero coefficient
// the stream codes, so noise is left only where the stream said zero. With every amplitude 0 the fills clear the blocks, and the
// generator advances all the same.
//
// Each fill takes its generator steps and numbers the bytes of their outputs
// from 0 (byte 8j + k is byte k of step j's output). A byte x becomes r in
// [-26, 26] (reduceNoiseBytes), and the coefficient that it feeds receives
// ((r << k) * amp + 0x4000) >> 15 in 16-bit arithmetic, k = 5 for luma and 4
// for colour difference, amp being lane (byte mod 8) of the NoiseAmplitudes
// vector that the fill assigns to the byte's group of eight. Blocks are in
// transposed order (coefficient (r, c) of an R-row block at c * R + r) and
// need no alignment.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "common/Attributes.h"
#include "decoder/NoiseGenerator.h"
#include "simd/VectorLayer.h"
#include "vantorix/DecodeRecords.h"

namespace vantorix::decoder {

namespace noise_detail {

// Where one block of a fill takes its values: the random byte feeding each
// coefficient index (-1: the coefficient is 0), and the shift k.
struct BlockPlacement {
    int count;  // coefficients of the block
    int shift;  // k
    int16_t byteOf[144];
};

// A fill: its generator steps, the amplitude vector of each group of eight
// bytes, and its blocks in argument order.
struct FillLayout {
    int steps;
    int8_t groupVector[12];
    int blockCount;
    BlockPlacement blocks[4];
};

// A block of `rows` rows whose cell (r, c) of a row-major grid (gridColumns
// wide, -1 for 0) takes byte grid value + byteOffset.
template <int GridCells>
constexpr BlockPlacement placeGrid(int count, int rows, int shift, const int16_t (&grid)[GridCells], int gridColumns,
                                   int byteOffset = 0) {
    BlockPlacement block{count, shift, {}};
    for (int16_t& byte : block.byteOf) byte = -1;
    for (int cell = 0; cell < GridCells; ++cell) {
        if (grid[cell] < 0) continue;
        const int r = cell / gridColumns, c = cell % gridColumns;
        block.byteOf[c * rows + r] = static_cast<int16_t>(grid[cell] + byteOffset);
    }
    return block;
}

// The grids, row by row (row = vertical frequency, column = horizontal
// frequency), byte index per cell; rows and columns not listed are 0.
inline constexpr int16_t kGridLuma8x8Single[6 * 6] = {
    -1, 0,  8,  16, 24, 6,   //
    31, 1,  9,  17, 25, 14,  //
    23, 2,  10, 18, 26, 7,   //
    29, 3,  11, 19, 27, 15,  //
    22, 4,  12, 20, 28, -1,  //
    30, 5,  13, 21, -1, -1,
};
inline constexpr int16_t kGridLuma8x8[8 * 8] = {
    -1, 12, 24, 16, 32, 44, 56, 49,  //
    1,  13, 25, 9,  33, 45, 57, 50,  //
    2,  14, 26, 10, 34, 46, 58, 51,  //
    3,  15, 27, 11, 35, 47, 59, 52,  //
    4,  0,  28, 40, 36, 18, 60, 63,  //
    5,  17, 29, 41, 37, 19, 61, -1,  //
    6,  20, 30, 42, 38, 48, 62, -1,  //
    7,  21, 31, 43, 39, -1, -1, -1,
};
inline constexpr int16_t kGridLuma12x12[9 * 9] = {
    -1, 12, 24, 16, 32, 44, 56, 49, 53,  //
    1,  13, 25, 9,  33, 45, 57, 50, 54,  //
    2,  14, 26, 10, 34, 46, 58, 51, 55,  //
    3,  15, 27, 11, 35, 47, 59, 52, -1,  //
    4,  0,  28, 40, 36, 18, 60, 63, -1,  //
    5,  17, 29, 41, 37, 19, 61, -1, -1,  //
    6,  20, 30, 42, 38, 48, 62, -1, -1,  //
    7,  21, 31, 43, 39, -1, -1, -1, -1,  //
    8,  22, 23, -1, -1, -1, -1, -1, -1,
};
inline constexpr int16_t kGridLuma4x4[4 * 4] = {
    -1, 12, 24, 16,  //
    1,  13, 25, 9,   //
    2,  14, 26, 10,  //
    3,  15, 27, 11,
};
inline constexpr int16_t kGridChroma8x4[3 * 6] = {
    -1, 3, 8,  10, 6,  7,   //
    1,  4, 9,  11, -1, -1,  //
    2,  5, -1, -1, -1, -1,
};
inline constexpr int16_t kGridChroma12x6[3 * 6] = {
    -1, 3, 9,  5,  11, 12,  //
    1,  4, 10, 6,  -1, -1,  //
    2,  8, -1, -1, -1, -1,
};
inline constexpr int16_t kGridChroma4x2[2 * 4] = {
    -1, 2, 12, 14,  //
    1,  3, 13, 15,
};
inline constexpr int16_t kGridChroma8x4Single[2 * 4] = {
    -1, 4, 2, 6,  //
    1,  5, 3, -1,
};
inline constexpr int16_t kGridLuma2x2Block0[2 * 2] = {-1, 2, 1, 3};
inline constexpr int16_t kGridLuma2x2Block1[2 * 2] = {-1, 14, 13, 15};
inline constexpr int16_t kGridChroma1x2C1[2] = {-1, 65};
inline constexpr int16_t kGridChroma1x2C2[2] = {-1, 66};

constexpr int kLumaShift = 5;
constexpr int kChromaShift = 4;

inline constexpr FillLayout kLuma8x8Single = {
    4, {0, 1, 2, 3}, 1, {placeGrid(64, 8, kLumaShift, kGridLuma8x8Single, 6)}};
inline constexpr FillLayout kChroma8x4Single = {
    1, {4}, 1, {placeGrid(32, 4, kChromaShift, kGridChroma8x4Single, 4)}};
inline constexpr FillLayout kLuma8x8 = {
    8, {6, 7, 8, 9, 9, 10, 11, 11}, 1, {placeGrid(64, 8, kLumaShift, kGridLuma8x8, 8)}};
inline constexpr FillLayout kLuma12x12 = {
    8, {6, 7, 8, 9, 9, 10, 11, 11}, 1, {placeGrid(144, 12, kLumaShift, kGridLuma12x12, 9)}};
inline constexpr FillLayout kLuma4x4 = {
    8, {6, 7, 8, 9}, 1, {placeGrid(16, 4, kLumaShift, kGridLuma4x4, 4)}};
inline constexpr FillLayout kChromaPair8x4 = {
    4, {4, 4, 4, 4}, 2,
    {placeGrid(32, 4, kChromaShift, kGridChroma8x4, 6), placeGrid(32, 4, kChromaShift, kGridChroma8x4, 6, 16)}};
inline constexpr FillLayout kChromaPair12x6 = {
    4, {4, 4, 4, 4}, 2,
    {placeGrid(72, 6, kChromaShift, kGridChroma12x6, 6), placeGrid(72, 6, kChromaShift, kGridChroma12x6, 6, 16)}};
inline constexpr FillLayout kChromaPair4x2 = {
    4, {4, 4, 4, 4}, 2,
    {placeGrid(8, 2, kChromaShift, kGridChroma4x2, 4), placeGrid(8, 2, kChromaShift, kGridChroma4x2, 4, 16)}};
// The steps of fillNoiseLuma4x4 (bytes 0-63), then those of
// fillNoiseChromaPair4x2 (bytes 64-95).
inline constexpr FillLayout kMacroblock2x2 = {
    12, {6, 7, 8, 9, 9, 10, 11, 11, 4, 4, 4, 4}, 4,
    {placeGrid(4, 2, kLumaShift, kGridLuma2x2Block0, 2), placeGrid(4, 2, kLumaShift, kGridLuma2x2Block1, 2),
     placeGrid(2, 1, kChromaShift, kGridChroma1x2C1, 2), placeGrid(2, 1, kChromaShift, kGridChroma1x2C2, 2)}};

// Shift of the block that group g feeds, -1 when no block takes a byte of it.
constexpr int groupShift(const FillLayout& layout, int g) {
    for (int b = 0; b < layout.blockCount; ++b)
        for (int i = 0; i < layout.blocks[b].count; ++i)
            if (layout.blocks[b].byteOf[i] >= 0 && layout.blocks[b].byteOf[i] / 8 == g) return layout.blocks[b].shift;
    return -1;
}

// Every group feeds blocks of one shift only, and every placed byte exists.
constexpr bool layoutIsConsistent(const FillLayout& layout) {
    for (int b = 0; b < layout.blockCount; ++b)
        for (int i = 0; i < layout.blocks[b].count; ++i) {
            const int byte = layout.blocks[b].byteOf[i];
            if (byte >= 8 * layout.steps) return false;
            if (byte >= 0 && groupShift(layout, byte / 8) != layout.blocks[b].shift) return false;
        }
    return true;
}

// The 16-bit lanes that destination vector d (coefficients 8d..8d+7) of
// block b takes from the scaled values of group g, as a byte shuffle.
struct LaneShuffle {
    bool used;      // some lane comes from g
    bool identity;  // all eight lanes come from g, each from its own lane
    int8_t bytes[16];
};

constexpr LaneShuffle laneShuffle(const FillLayout& layout, int b, int d, int g) {
    LaneShuffle shuffle{false, true, {}};
    const BlockPlacement& block = layout.blocks[b];
    for (int lane = 0; lane < 8; ++lane) {
        const int index = 8 * d + lane;
        const int byte = index < block.count ? block.byteOf[index] : -1;
        if (byte >= 0 && byte / 8 == g) {
            const int source = byte % 8;
            shuffle.used = true;
            shuffle.identity = shuffle.identity && source == lane;
            shuffle.bytes[2 * lane] = static_cast<int8_t>(2 * source);
            shuffle.bytes[2 * lane + 1] = static_cast<int8_t>(2 * source + 1);
        } else {
            shuffle.identity = false;
            shuffle.bytes[2 * lane] = shuffle.bytes[2 * lane + 1] = -128;  // zero lane
        }
    }
    return shuffle;
}

template <int... I, typename F>
VANTORIX_INLINE void forEachIndex(std::integer_sequence<int, I...>, F&& f) {
    (f(std::integral_constant<int, I>{}), ...);
}

template <int N, typename F>
VANTORIX_INLINE void forEachIndex(F&& f) {
    forEachIndex(std::make_integer_sequence<int, N>{}, static_cast<F&&>(f));
}

// The 16 random bytes of x reduced to [-26, 26]: 0 stays 0; otherwise
// m = x & 63, less 57 when above 57, less 45 when above 45, less 27 when
// above 26, negated when x has its top bit set.
VANTORIX_INLINE simd::Int128 reduceNoiseBytes(simd::Int128 x) {
    using namespace simd;
    const Int128 b57 = broadcast8(57), b45 = broadcast8(45);
    Int128 m = x & broadcast8(63);
    m = sub8(m, cmpGt8(m, b57) & b57);
    m = sub8(m, cmpGt8(m, b45) & b45);
    // m is at most 45 here: m - 27 wraps above m exactly when m <= 26.
    m = minU8(m, sub8(m, broadcast8(27)));
    return sign8(m, x);
}

// Scaled values of group g (bytes 8g..8g+7) as eight 16-bit lanes.
template <const FillLayout& Layout, int G>
VANTORIX_INLINE simd::Int128 scaledGroup(const simd::Int128* reduced, const NoiseAmplitudes& amplitudes) {
    using namespace simd;
    constexpr int shift = groupShift(Layout, G);
    if constexpr (shift < 0) {
        return zero();
    } else {
        // The byte in the high half of a 16-bit lane, shifted down to r << k.
        const Int128 v = reduced[G / 2];
        const Int128 high = (G % 2 == 0) ? unpackLo8(zero(), v) : unpackHi8(zero(), v);
        const Int128 values = shiftRightArith16<8 - shift>(high);
        const Int128 amplitude = load<Int128>(amplitudes.lanes[Layout.groupVector[G]]);
        return mulHighRound16(values, amplitude);  // (a * b + 0x4000) >> 15
    }
}

template <const FillLayout& Layout, int B, int D, int G>
VANTORIX_INLINE simd::Int128 placedFrom(simd::Int128 scaled) {
    using namespace simd;
    constexpr LaneShuffle shuffle = laneShuffle(Layout, B, D, G);
    if constexpr (!shuffle.used) {
        return zero();
    } else if constexpr (shuffle.identity) {
        return scaled;
    } else {
        const Int128 control =
            setLanes8(shuffle.bytes[0], shuffle.bytes[1], shuffle.bytes[2], shuffle.bytes[3], shuffle.bytes[4],
                      shuffle.bytes[5], shuffle.bytes[6], shuffle.bytes[7], shuffle.bytes[8], shuffle.bytes[9],
                      shuffle.bytes[10], shuffle.bytes[11], shuffle.bytes[12], shuffle.bytes[13], shuffle.bytes[14],
                      shuffle.bytes[15]);
        return shuffleBytes(scaled, control);
    }
}

template <const FillLayout& Layout, int B, int D, int... G>
VANTORIX_INLINE simd::Int128 placedVector(const simd::Int128* scaled, std::integer_sequence<int, G...>) {
    simd::Int128 vector = simd::zero();
    ((vector = vector | placedFrom<Layout, B, D, G>(scaled[G])), ...);
    return vector;
}

// Stores coefficients 8d.. of a block of count coefficients.
template <int Count, int D>
VANTORIX_INLINE void storeCoefficients(int16_t* block, simd::Int128 vector) {
    constexpr int remaining = Count - 8 * D;
    static_assert(remaining >= 8 || remaining == 4 || remaining == 2, "blocks are whole vectors, 4 or 2 entries");
    if constexpr (remaining >= 8) {
        simd::store(block + 8 * D, vector);
    } else if constexpr (remaining == 4) {
        simd::storeLow64(block + 8 * D, vector);
    } else {
        simd::storeLow32(block + 8 * D, vector);
    }
}

// The whole fill: steps, reduction, scaling by groups, placement by fixed
// byte shuffles, whole-block stores.
template <const FillLayout& Layout>
VANTORIX_INLINE void fillNoise(int16_t* const* blocks, NoiseState& state, const NoiseAmplitudes& amplitudes) {
    static_assert(layoutIsConsistent(Layout), "noise layout places bytes it does not generate");
    constexpr int kVectors = (Layout.steps + 1) / 2;
    uint64_t s0 = state.s0, s1 = state.s1;
    simd::Int128 reduced[kVectors];
    forEachIndex<kVectors>([&](auto v) {
        constexpr int V = decltype(v)::value;
        const uint64_t low = nextNoiseOutput(s0, s1);
        const uint64_t high = (2 * V + 1 < Layout.steps) ? nextNoiseOutput(s0, s1) : 0;
        reduced[V] = reduceNoiseBytes(simd::set64(static_cast<int64_t>(high), static_cast<int64_t>(low)));
    });
    state.s0 = s0;
    state.s1 = s1;

    constexpr int kGroups = 2 * kVectors;
    simd::Int128 scaled[kGroups];
    forEachIndex<kGroups>([&](auto g) { scaled[decltype(g)::value] = scaledGroup<Layout, decltype(g)::value>(reduced, amplitudes); });

    forEachIndex<Layout.blockCount>([&](auto b) {
        constexpr int B = decltype(b)::value;
        constexpr int kCount = Layout.blocks[B].count;
        forEachIndex<(kCount + 7) / 8>([&](auto d) {
            constexpr int D = decltype(d)::value;
            storeCoefficients<kCount, D>(blocks[B],
                                         placedVector<Layout, B, D>(scaled, std::make_integer_sequence<int, kGroups>{}));
        });
    });
}

}  // namespace noise_detail

// One 8x8 luma block of a SingleStream frame; 4 steps.
VANTORIX_INLINE void fillNoiseLuma8x8Single(int16_t* block, NoiseState& state,
                                                  const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[1] = {block};
    noise_detail::fillNoise<noise_detail::kLuma8x8Single>(blocks, state, amplitudes);
}

// One 4-row x 8-column colour-difference block of a SingleStream frame; 1 step.
VANTORIX_INLINE void fillNoiseChroma8x4Single(int16_t* block, NoiseState& state,
                                                    const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[1] = {block};
    noise_detail::fillNoise<noise_detail::kChroma8x4Single>(blocks, state, amplitudes);
}

// One 8x8 luma block; 8 steps.
VANTORIX_INLINE void fillNoiseLuma8x8(int16_t* block, NoiseState& state, const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[1] = {block};
    noise_detail::fillNoise<noise_detail::kLuma8x8>(blocks, state, amplitudes);
}

// One 12x12 luma block; 8 steps.
VANTORIX_INLINE void fillNoiseLuma12x12(int16_t* block, NoiseState& state, const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[1] = {block};
    noise_detail::fillNoise<noise_detail::kLuma12x12>(blocks, state, amplitudes);
}

// One 4x4 luma block; 8 steps (bytes 32-63 are generated, never placed).
VANTORIX_INLINE void fillNoiseLuma4x4(int16_t* block, NoiseState& state, const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[1] = {block};
    noise_detail::fillNoise<noise_detail::kLuma4x4>(blocks, state, amplitudes);
}

// The C1 and C2 blocks of 4 rows x 8 columns; 4 steps.
VANTORIX_INLINE void fillNoiseChromaPair8x4(int16_t* c1Block, int16_t* c2Block, NoiseState& state,
                                                  const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[2] = {c1Block, c2Block};
    noise_detail::fillNoise<noise_detail::kChromaPair8x4>(blocks, state, amplitudes);
}

// The C1 and C2 blocks of 6 rows x 12 columns; 4 steps.
VANTORIX_INLINE void fillNoiseChromaPair12x6(int16_t* c1Block, int16_t* c2Block, NoiseState& state,
                                                   const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[2] = {c1Block, c2Block};
    noise_detail::fillNoise<noise_detail::kChromaPair12x6>(blocks, state, amplitudes);
}

// The C1 and C2 blocks of 2 rows x 4 columns; 4 steps.
VANTORIX_INLINE void fillNoiseChromaPair4x2(int16_t* c1Block, int16_t* c2Block, NoiseState& state,
                                                  const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[2] = {c1Block, c2Block};
    noise_detail::fillNoise<noise_detail::kChromaPair4x2>(blocks, state, amplitudes);
}

// A whole macroblock of 2x2 luma blocks (4 coefficients each) and 1-row x
// 2-column colour-difference blocks (2 each); 12 steps.
VANTORIX_INLINE void fillNoiseMacroblock2x2(int16_t* luma0Block, int16_t* luma1Block, int16_t* c1Block,
                                                  int16_t* c2Block, NoiseState& state,
                                                  const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[4] = {luma0Block, luma1Block, c1Block, c2Block};
    noise_detail::fillNoise<noise_detail::kMacroblock2x2>(blocks, state, amplitudes);
}

}  // namespace vantorix::decoder
