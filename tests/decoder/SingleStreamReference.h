// Plain statement of the SingleStream profile for the kernel tests, written
// from the format's definition and not from the module: blocks as symbol
// lists (written to a stream with the test encoder's code lists), the
// position rule that places their coefficients, the two single-stream noise
// fills with the generator they draw from, and a whole job's expected
// coefficient blocks, noise state and side information.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "encoder/BitWriter.h"
#include "encoder/CoefficientCodes.h"
#include "encoder/StreamLayouts.h"
#include "tests/decoder/DequantReference.h"
#include "tests/decoder/NoiseReference.h"
#include "vantorix/DecodeRecords.h"

namespace vantorix::test::reference::single_stream {

constexpr int kLumaPositions = 64;
constexpr int kChromaPositions = 32;

// ---------------------------------------------------------------------------
// Noise: the profile's two fills as the grids of NoiseReference.h state them.

using reference::advanced;

// The 8x8 luma fill of the profile (4 steps).
inline void fillLumaNoise(int16_t* block, NoiseState& state, const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[1] = {block};
    reference::fill(reference::NoiseFillKind::Luma8x8Single, blocks, state, amplitudes);
}

// The 4-row x 8-column colour-difference fill of the profile (1 step).
inline void fillChromaNoise(int16_t* block, NoiseState& state, const NoiseAmplitudes& amplitudes) {
    int16_t* const blocks[1] = {block};
    reference::fill(reference::NoiseFillKind::Chroma8x4Single, blocks, state, amplitudes);
}

// ---------------------------------------------------------------------------
// Blocks as symbols.

// One AC symbol: a zero run and a nonzero value, or ZRL (run 15, value 0).
struct Symbol {
    int run;
    int32_t value;
};

struct SymbolBlock {
    int32_t dcDifference = 0;  // |d| <= 8191
    std::vector<Symbol> ac;    // |value| <= 4095
    bool eob = true;           // false only in hand-made streams
};

inline void putBlock(tools::BitWriter& out, const SymbolBlock& block) {
    const int dcCategory = tools::magnitudeCategory(block.dcDifference);
    if (dcCategory > 13) throw std::out_of_range("DC difference");
    out.put(tools::dcCode(dcCategory));
    out.put(tools::magnitudeBits(block.dcDifference, dcCategory), dcCategory);
    for (const Symbol& s : block.ac) {
        if (s.value == 0) {
            if (s.run != 15) throw std::invalid_argument("a zero value is ZRL");
            out.put(tools::zrlCode());
            continue;
        }
        const int category = tools::magnitudeCategory(s.value);
        out.put(tools::acCode(s.run, category));
        out.put(tools::magnitudeBits(s.value, category), category);
    }
    if (block.eob) out.put(tools::eobCode());
}

using reference::dequantised;

// Places a block's coefficients over what block holds: the DC value at
// index 0, then each symbol at position (p + run + 1) mod M through scan
// (255 = dropped); ZRL stores nothing. scan null: the DC-only form.
inline void placeBlock(int16_t* block, const SymbolBlock& symbols, int32_t dcValue, const uint32_t* dequant,
                       const uint8_t* scan, int positions) {
    block[0] = dequantised(dequant[0], dcValue);
    if (scan == nullptr) return;
    int p = 0;
    for (const Symbol& s : symbols.ac) {
        p = (p + s.run + 1) % positions;
        const int index = scan[p];
        if (index == 255 || s.value == 0) continue;
        block[index] = dequantised(dequant[index], s.value);
    }
}

// The scans as the format lists them (through the test encoder's layouts);
// ZP4Eighth keeps only the row-0 coefficients of columns 0, 1, 3, 5 and 7.
inline const std::vector<uint8_t>& lumaScan() {
    static const std::vector<uint8_t> scan = tools::zigzagScan8();
    return scan;
}
inline const std::vector<uint8_t>& chromaScan() {
    static const std::vector<uint8_t> scan = tools::zigzagPairScan4();
    return scan;
}
inline const std::vector<uint8_t>& chromaEighthScan() {
    static const std::vector<uint8_t> scan = [] {
        std::vector<uint8_t> s = tools::zigzagPairScan4();
        for (uint8_t& index : s) {
            const int row = index % 4, column = index / 4;
            const bool kept = row == 0 && (column == 0 || column == 1 || column == 3 || column == 5 || column == 7);
            if (!kept) index = 255;
        }
        return s;
    }();
    return scan;
}

// ---------------------------------------------------------------------------
// A job: K x R macroblocks of four blocks (luma 0, luma 1, C1, C2) and their
// side-information bits.

struct Macroblock {
    SymbolBlock blocks[4];
    uint32_t sideInfo = 0;  // the low sideInfoBits bits are written
};

struct JobCase {
    int macroblocksPerRow = 0;
    int macroblockRows = 0;
    int macroblockPitch = 0;
    unsigned sideInfoBits = 0;
    std::vector<Macroblock> macroblocks;  // row by row
    NoiseState seed{};
    NoiseAmplitudes amplitudes{};
    DecodeConstants constants{};          // dequantisation factors and amplitudes as the kernels read them
    EdgeFilterWeights edgeWeights{};
};

struct WrittenJob {
    std::vector<uint8_t> bytes;
    std::vector<std::array<uint64_t, 4>> blockEnd;  // per macroblock and block: the bit after its last code
    std::vector<uint64_t> macroblockEnd;            // per macroblock: the bit after its side information
};

inline WrittenJob writeJob(const JobCase& jobCase) {
    tools::BitWriter out;
    WrittenJob written;
    for (const Macroblock& mb : jobCase.macroblocks) {
        std::array<uint64_t, 4> ends{};
        for (int b = 0; b < 4; ++b) {
            putBlock(out, mb.blocks[b]);
            ends[b] = out.bitCount();
        }
        written.blockEnd.push_back(ends);
        if (jobCase.sideInfoBits)
            out.put(static_cast<uint32_t>(mb.sideInfo & ((uint64_t{1} << jobCase.sideInfoBits) - 1)),
                    int(jobCase.sideInfoBits));
        written.macroblockEnd.push_back(out.bitCount());
    }
    written.bytes = out.bytes(false);
    return written;
}

// What the kernels leave per macroblock: the four blocks (64 + 64 + 32 + 32
// entries, noise-filled and decoded; at Eighth the luma blocks hold only
// their DCs and are zero elsewhere), and the generator state after it.
struct ExpectedMacroblock {
    std::array<int16_t, 192> blocks{};
    std::array<int16_t, 192> noiseOnly{};  // the same before decoding (the noise fill; luma DCs 0 at Eighth)
    NoiseState noiseAfter{};
};

inline std::vector<ExpectedMacroblock> expectMacroblocks(const JobCase& jobCase, bool eighth) {
    std::vector<ExpectedMacroblock> result;
    NoiseState noise = advanced(jobCase.seed, 1);
    int32_t chains[3] = {0, 0, 0};
    const NoiseAmplitudes& amplitudes = jobCase.constants.noiseAmplitudes;
    for (const Macroblock& mb : jobCase.macroblocks) {
        ExpectedMacroblock e;
        int16_t* const blocks[4] = {e.blocks.data(), e.blocks.data() + 64, e.blocks.data() + 128,
                                    e.blocks.data() + 160};
        if (eighth) {
            noise = advanced(noise, 4);
        } else {
            fillLumaNoise(blocks[0], noise, amplitudes);
            fillLumaNoise(blocks[1], noise, amplitudes);
        }
        fillChromaNoise(blocks[2], noise, amplitudes);
        fillChromaNoise(blocks[3], noise, amplitudes);
        e.noiseOnly = e.blocks;
        for (int b = 0; b < 4; ++b) {
            int32_t& chain = chains[b < 2 ? 0 : b - 1];
            chain = static_cast<int32_t>(static_cast<uint32_t>(chain) +
                                         static_cast<uint32_t>(mb.blocks[b].dcDifference));
            if (b < 2) {
                placeBlock(blocks[b], mb.blocks[b], chain, jobCase.constants.lumaDequantFixed,
                           eighth ? nullptr : lumaScan().data(), kLumaPositions);
            } else {
                placeBlock(blocks[b], mb.blocks[b], chain, jobCase.constants.chromaDequantFixed,
                           eighth ? chromaEighthScan().data() : chromaScan().data(), kChromaPositions);
            }
        }
        e.noiseAfter = noise;
        result.push_back(e);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Structured random blocks and jobs.

inline int32_t randomValue(std::mt19937& random, int maxCategory) {
    const int category = 1 + static_cast<int>(random() % maxCategory);
    const int32_t magnitude = (1 << (category - 1)) + static_cast<int32_t>(random() % (1u << (category - 1)));
    return (random() & 1) ? magnitude : -magnitude;
}

inline SymbolBlock randomBlock(std::mt19937& random, int positions) {
    SymbolBlock block;
    const int dcCategories = static_cast<int>(random() % 14);
    block.dcDifference = dcCategories == 0 ? 0 : randomValue(random, dcCategories);
    const auto add = [&](int run, int32_t value) { block.ac.push_back({run, value}); };
    switch (random() % 8) {
        case 0:  // EOB right after the DC
            break;
        case 1:  // sparse, inside the block
            for (int p = 0;;) {
                const int run = static_cast<int>(random() % 16);
                if (p + run + 1 >= positions) break;
                p += run + 1;
                add(run, randomValue(random, 12));
            }
            break;
        case 2:  // dense, small values
            for (int p = 1; p < positions; ++p)
                if (random() % 10 < 7) add(0, randomValue(random, 4));
            break;
        case 3:  // zero runs of sixteen and more (ZRL)
            for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i) {
                for (int z = static_cast<int>(random() % 3); z > 0; --z) add(15, 0);
                add(static_cast<int>(random() % 16), randomValue(random, 12));
            }
            break;
        case 4:  // positions that wrap past the block's end, values replaced
            for (int i = 0, n = positions + static_cast<int>(random() % (2 * positions)); i < n; ++i) {
                if (random() % 6 == 0) {
                    add(15, 0);
                } else {
                    add(static_cast<int>(random() % 16), randomValue(random, 12));
                }
            }
            break;
        case 5:  // the block's last position exactly
            for (int left = positions - 1; left > 0;) {
                if (left > 16) {
                    add(15, 0);
                    left -= 16;
                } else {
                    add(left - 1, randomValue(random, 12));
                    left = 0;
                }
            }
            break;
        case 6:  // extremes: the longest codes and values
            for (int i = 0, n = static_cast<int>(random() % 12); i < n; ++i) {
                const int32_t extremes[] = {4095, -4095, 2048, -2048, 1, -1};
                add(static_cast<int>(random() % 16), extremes[random() % 6]);
            }
            block.dcDifference = (random() & 1) ? 8191 : -8191;
            break;
        default:  // every position
            for (int p = 1; p < positions; ++p) add(0, randomValue(random, 12));
            break;
    }
    return block;
}

inline NoiseAmplitudes randomAmplitudes(std::mt19937& random, bool zero) {
    NoiseAmplitudes a{};
    if (zero) return a;
    for (auto& vector : a.lanes)
        for (int16_t& lane : vector) {
            switch (random() % 4) {
                case 0: lane = static_cast<int16_t>(random()); break;  // any 16-bit value
                case 1: lane = static_cast<int16_t>(random() % 700); break;
                case 2: lane = 32767; break;
                default: lane = -32768; break;
            }
        }
    return a;
}

// Factors from small to far outside the 16-bit results (which then keep
// their low 16 bits).
inline void randomFactors(std::mt19937& random, uint32_t* factors, int count) {
    for (int i = 0; i < count; ++i) {
        switch (random() % 5) {
            case 0: factors[i] = static_cast<uint32_t>(random()); break;
            case 1: factors[i] = 0x10000; break;
            default: factors[i] = 0x8000 + static_cast<uint32_t>(random() % 0x400000); break;
        }
    }
}

inline JobCase randomJob(std::mt19937& random, int macroblocksPerRow, int macroblockRows, unsigned sideInfoBits,
                         bool noiseOff = false) {
    JobCase jobCase;
    jobCase.macroblocksPerRow = macroblocksPerRow;
    jobCase.macroblockRows = macroblockRows;
    jobCase.macroblockPitch = macroblocksPerRow + static_cast<int>(random() % 3);
    jobCase.sideInfoBits = sideInfoBits;
    for (int i = 0; i < macroblocksPerRow * macroblockRows; ++i) {
        Macroblock mb;
        mb.blocks[0] = randomBlock(random, kLumaPositions);
        mb.blocks[1] = randomBlock(random, kLumaPositions);
        mb.blocks[2] = randomBlock(random, kChromaPositions);
        mb.blocks[3] = randomBlock(random, kChromaPositions);
        mb.sideInfo = static_cast<uint32_t>(random());
        jobCase.macroblocks.push_back(mb);
    }
    jobCase.seed = {static_cast<uint64_t>(random()) << 32 | random(), static_cast<uint64_t>(random()) << 32 | random()};
    jobCase.constants.noiseAmplitudes = randomAmplitudes(random, noiseOff);
    randomFactors(random, jobCase.constants.lumaDequantFixed, 64);
    randomFactors(random, jobCase.constants.chromaDequantFixed, 32);
    for (uint16_t& pair : jobCase.edgeWeights.pair) pair = static_cast<uint16_t>(random());
    return jobCase;
}

}  // namespace vantorix::test::reference::single_stream
