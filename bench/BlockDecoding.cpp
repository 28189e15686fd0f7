// Block coefficient decoding and noise fills.
//
// decodeBlockCoefficients: symbols (DC and AC codes, ZRL and EOB included)
// per second (items_per_second) over a job written by the test encoder, beside
// BitByBitHuffman, a plain decoder of the same streams that walks a code
// tree one bit at a time with the same partition rule and stores.
// Noise fills: calls (one block, or a block pair / macroblock for the pair
// and 2x2 fills) per second, beside Memset (clearing the same bytes) and,
// for fillNoiseLuma8x8, ScalarNoise (the same fill coefficient by
// coefficient).
#include <benchmark/benchmark.h>

#include <cmath>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "decoder/BlockDecoding.h"
#include "decoder/NoiseFill.h"
#include "encoder/MultiStreamWriter.h"
#include "tests/decoder/NoiseReference.h"

namespace {

using namespace vantorix;
using namespace vantorix::decoder;

// ---------------------------------------------------------------------------
// A job of macroblocks with coefficients that thin out and shrink with
// frequency, as a quantised picture's do.

struct BenchJob {
    tools::EncodedStreams streams;
    int macroblocks = 0;
    uint64_t symbols = 0;
    CodingProfile profile{};
};

// Writes four blocks per macroblock, two luma followed by one of each chroma plane, in the order
// both decoders read them back. The fixed seed repeats the same coefficients from run to run with
// the same standard library, so rates can be compared.
BenchJob makeJob(CodingProfile profile, int macroblocks, double density) {
    std::mt19937 random(17);
    const tools::BlockLayout layouts[2] = {tools::lumaBlockLayout(profile), tools::chromaBlockLayout(profile)};
    tools::MultiStreamWriter writer(4);
    BenchJob job;
    job.profile = profile;
    job.macroblocks = macroblocks;
    int32_t chains[3] = {0, 0, 0};
    std::geometric_distribution<int> magnitude(0.35);
    for (int m = 0; m < macroblocks; ++m)
        for (int b = 0; b < 4; ++b) {
            const tools::BlockLayout& layout = layouts[b < 2 ? 0 : 1];
            std::vector<int32_t> values(layout.count, 0);
            int32_t& chain = chains[b < 2 ? 0 : b - 1];
            values[0] = chain + static_cast<int32_t>(random() % 61) - 30;
            int symbols = 2;  // DC and EOB
            int last = 0;
            for (int p = 1; p < layout.count; ++p) {
                // The chance falls exponentially with position p. With 64 coefficients and density
                // 0.9 it is about 0.79 at p = 1 and 0.014 at p = 32, which leaves long zero runs
                // towards the end of a block.
                const double chance = density * std::exp(-p / (0.12 * layout.count));
                if (std::uniform_real_distribution<double>(0, 1)(random) >= chance) continue;
                // The distribution can return 0, so 1 is added: a zero stored here would be
                // counted as a coded coefficient although it only lengthens a run.
                values[p] = (1 + magnitude(random)) * ((random() & 1) ? 1 : -1);
                // A run of p - last - 1 zeros costs one ZRL per full 16 ahead of the coefficient's
                // own code. With last = 0 and p = 20 the run is 19, giving 1 + 19 / 16 = 2
                // symbols.
                symbols += 1 + (p - last - 1) / 16;
                last = p;
            }
            writer.putBlock(layout, values.data(), chain);
            job.symbols += symbols;
        }
    job.streams = writer.finish();
    return job;
}

// ---------------------------------------------------------------------------
// Baseline: a bit-at-a-time decoder over a binary code tree.

struct CodeTree {
    // node[i][bit]: > 0 the next node, <= 0 a leaf holding -(symbol + 1).
    std::vector<std::array<int, 2>> node{{0, 0}};
    // Walks the code from its highest bit down, creating inner nodes as needed, and puts the leaf
    // in the slot of the last bit. Code 101 of length 3 steps through 1 and 0, then stores its
    // leaf under 1. Codes must be prefix-free, or a leaf value would be taken for a node index.
    void add(uint32_t bits, int length, int symbol) {
        int at = 0;
        for (int i = length - 1; i > 0; --i) {
            const int bit = (bits >> i) & 1;
            if (node[at][bit] == 0) {
                // The size before push_back is the index the new node is about to take. Nodes are
                // named by index because push_back may move the vector's storage.
                node[at][bit] = static_cast<int>(node.size());
                node.push_back({0, 0});
            }
            at = node[at][bit];
        }
        // Adding 1 keeps symbol 0 apart from an empty slot: it is stored as -1, while 0 means that
        // no code ends or continues there.
        node[at][bits & 1] = -(symbol + 1);
    }
};

// Holds a bit position and an end for each of four streams in one byte buffer. Positions count
// from base, so changing current is all it takes to switch streams; the others keep their place.
struct SlowReader {
    const uint8_t* base;
    uint64_t position[4];
    uint64_t end[4];
    int current = 0;
    int bit() {
        const uint64_t p = position[current]++;
        return (base[p >> 3] >> (7 - (p & 7))) & 1;
    }
    // Symbol, or -1 when the code ran past the end.
    int decode(const CodeTree& tree) {
        int at = 0;
        for (;;) {
            const int next = tree.node[at][bit()];
            // The end is checked once the whole code has been read, with a strict comparison, so a
            // code finishing on the stream's last bit is still accepted. An empty slot holds 0 and
            // also comes out as -1.
            if (next <= 0) return position[current] > end[current] ? -1 : -next - 1;
            at = next;
        }
    }
    // A leading 1 bit means a positive value, a leading 0 a negative one. With 3 bits, 101 gives 5
    // and 010 gives 2 - 7 = -5. Zero bits give 0 and consume nothing.
    int32_t value(int bits) {
        int32_t v = 0;
        for (int i = 0; i < bits; ++i) v = (v << 1) | bit();
        return bits && !(v >> (bits - 1)) ? v - ((1 << bits) - 1) : v;
    }
};

const CodeTree& dcTree() {
    static const CodeTree tree = [] {
        CodeTree t;
        for (const auto& item : tools::dcCodeList()) t.add(item.code.bits, item.code.length, item.category);
        return t;
    }();
    return tree;
}

const CodeTree& acTree() {
    static const CodeTree tree = [] {
        CodeTree t;
        // The run goes into the high four bits and the category into the low four, which
        // slowDecodeBlock takes apart again: run 3 and category 5 make 53.
        for (const auto& item : tools::acCodeList()) t.add(item.code.bits, item.code.length, item.run * 16 + item.category);
        return t;
    }();
    return tree;
}

// Returns the DC value before dequantisation, which the caller passes back as the predictor of the
// next block in the same chain, or StreamOverrun. Zero AC coefficients are not written, so a
// caller that compares blocks has to clear them first. The DC code is read from the current
// stream, which must be 0 on entry.
int32_t slowDecodeBlock(int16_t* block, const uint32_t* dequant, SlowReader& reader, const uint8_t* scan,
                        const int8_t* partition, int count, int32_t predictor) {
    const int category = reader.decode(dcTree());
    if (category < 0) return StreamOverrun;
    const int32_t dc = predictor + reader.value(category);
    // Factors are 16.16 fixed point, and 0x8000 rounds to nearest before the shift. The product is
    // formed in 64 bits because it can outgrow 32. Factor 196608 and DC 7 give 1409024 >> 16 = 21.
    block[0] = static_cast<int16_t>((int64_t{static_cast<int32_t>(dequant[0])} * dc + 0x8000) >> 16);
    int32_t result = dc;
    for (int p = 0;;) {
        const int symbol = reader.decode(acTree());
        if (symbol < 0) {
            result = StreamOverrun;
            break;
        }
        if (symbol == 0) break;
        // Steps over the run and onto the coefficient: from p = 0, symbol 53 lands on position 4
        // and reads 5 value bits. A ZRL, run 15 with category 0, moves 16 positions and stores
        // nothing.
        p += (symbol >> 4) + 1;
        const int32_t value = reader.value(symbol & 15);
        // Must come before scan and partition are indexed. In a block of 64, p = 60 followed by a
        // run of 7 gives 68, which ends the block with the DC still as its result.
        if (p >= count) break;
        if (value) {
            const int index = scan[p];
            block[index] = static_cast<int16_t>((int64_t{static_cast<int32_t>(dequant[index])} * value + 0x8000) >> 16);
        }
        // The position just reached selects the stream of the next code and its value bits. This
        // applies after a ZRL as well, so it stands outside the test for a nonzero value.
        reader.current = partition[p];
    }
    // The next block's DC code is in stream 0, whichever stream this block ended in.
    reader.current = 0;
    return result;
}

// Each factor is 3.0 in 16.16, so stored coefficients are three times the coded values. The 144
// entries are enough for a 12x12 block.
std::vector<uint32_t> factors() { return std::vector<uint32_t>(144, 3 * 65536); }

template <CodingProfile Profile>
void decodeJobFast(benchmark::State& state, const BenchJob& job) {
    const std::vector<uint32_t> dequant = factors();
    alignas(16) int16_t blocks[4][144];
    for (auto _ : state) {
        BitReader reader;
        initBitReader(reader, job.streams.bytes.data(), 4, job.streams.offset.data(), job.streams.size.data());
        int32_t luma = 0, c1 = 0, c2 = 0;
        for (int m = 0; m < job.macroblocks; ++m) {
            luma = decodeBlock<Profile, DecodeScale::Full, BlockComponent::Luma>(blocks[0], dequant.data(), reader, luma);
            luma = decodeBlock<Profile, DecodeScale::Full, BlockComponent::Luma>(blocks[1], dequant.data(), reader, luma);
            c1 = decodeBlock<Profile, DecodeScale::Full, BlockComponent::Chroma>(blocks[2], dequant.data(), reader, c1);
            c2 = decodeBlock<Profile, DecodeScale::Full, BlockComponent::Chroma>(blocks[3], dequant.data(), reader, c2);
        }
        benchmark::DoNotOptimize(blocks);
        benchmark::DoNotOptimize(luma + c1 + c2);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * job.symbols));
}

// Decodes the whole job with the baseline; calls check(macroblock, block,
// coefficients, result) after every block.
template <typename Check>
void slowDecodeJob(const BenchJob& job, const uint32_t* dequant, int16_t (*blocks)[144], Check&& check) {
    const tools::BlockLayout layouts[2] = {tools::lumaBlockLayout(job.profile), tools::chromaBlockLayout(job.profile)};
    SlowReader reader{job.streams.bytes.data(), {}, {}, 0};
    for (int k = 0; k < 4; ++k) {
        // The reader counts bits where the job gives bytes: offset 100 and size 50 become position
        // 800 and end 1200.
        reader.position[k] = 8 * uint64_t{job.streams.offset[k]};
        reader.end[k] = 8 * (uint64_t{job.streams.offset[k]} + job.streams.size[k]);
    }
    int32_t chains[3] = {0, 0, 0};
    for (int m = 0; m < job.macroblocks; ++m)
        for (int b = 0; b < 4; ++b) {
            const tools::BlockLayout& layout = layouts[b < 2 ? 0 : 1];
            int32_t& chain = chains[b < 2 ? 0 : b - 1];
            chain = slowDecodeBlock(blocks[b], dequant, reader, layout.scan.data(), layout.partition.data(), layout.count,
                                    chain);
            check(m, b, blocks[b], chain);
        }
}

// The baseline must decode what the module decodes.
template <CodingProfile Profile>
bool baselineAgrees(const BenchJob& job) {
    const std::vector<uint32_t> dequant = factors();
    // The module's output is kept for the whole job in macroblock and block order. slowDecodeJob
    // calls back in that same order, so the running index n pairs each block with its counterpart.
    std::vector<std::array<int16_t, 144>> fast;
    std::vector<int32_t> fastResults;
    BitReader reader;
    initBitReader(reader, job.streams.bytes.data(), 4, job.streams.offset.data(), job.streams.size.data());
    int32_t chains[3] = {0, 0, 0};
    for (int m = 0; m < job.macroblocks; ++m)
        for (int b = 0; b < 4; ++b) {
            std::array<int16_t, 144> block{};
            int32_t& chain = chains[b < 2 ? 0 : b - 1];
            chain = b < 2 ? decodeBlock<Profile, DecodeScale::Full, BlockComponent::Luma>(block.data(), dequant.data(), reader, chain)
                          : decodeBlock<Profile, DecodeScale::Full, BlockComponent::Chroma>(block.data(), dequant.data(), reader, chain);
            fast.push_back(block);
            fastResults.push_back(chain);
        }
    bool same = true;
    size_t n = 0;
    alignas(16) int16_t blocks[4][144] = {};
    slowDecodeJob(job, dequant.data(), blocks, [&](int, int, const int16_t* block, int32_t result) {
        // All 144 entries are compared even for smaller blocks, so a stray write behind the
        // block's own coefficients also counts as a difference.
        same = same && result == fastResults[n] && std::memcmp(block, fast[n].data(), sizeof(int16_t) * 144) == 0;
        // Without this, coefficients of one macroblock would remain where the next has zeros,
        // because slowDecodeBlock skips those.
        std::memset(blocks, 0, sizeof blocks);
        ++n;
    });
    return same;
}

template <CodingProfile Profile>
void decodeJobSlow(benchmark::State& state, const BenchJob& job) {
    // Runs ahead of the timed loop, so it adds nothing to the measurement, and it also builds the
    // code trees there. SkipWithError does not leave the function, hence the return.
    if (!baselineAgrees<Profile>(job)) {
        state.SkipWithError("baseline decodes differently");
        return;
    }
    const std::vector<uint32_t> dequant = factors();
    alignas(16) int16_t blocks[4][144];
    for (auto _ : state) {
        slowDecodeJob(job, dequant.data(), blocks, [](int, int, const int16_t*, int32_t) {});
        benchmark::DoNotOptimize(blocks);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * job.symbols));
}

// Encoded on first use and shared by the fast and baseline benchmarks, so both rates refer to the
// same bytes. The callers obtain it before their timed loops start.
const BenchJob& job8x8() {
    static const BenchJob job = makeJob(CodingProfile::MultiStream8x8, 4000, 0.9);
    return job;
}
const BenchJob& job12x12() {
    static const BenchJob job = makeJob(CodingProfile::MultiStream12x12, 2000, 0.9);
    return job;
}

void BM_DecodeBlocks_8x8Full(benchmark::State& state) { decodeJobFast<CodingProfile::MultiStream8x8>(state, job8x8()); }
void BM_DecodeBlocks_8x8Full_BitByBitHuffman(benchmark::State& state) {
    decodeJobSlow<CodingProfile::MultiStream8x8>(state, job8x8());
}
void BM_DecodeBlocks_12x12Full(benchmark::State& state) {
    decodeJobFast<CodingProfile::MultiStream12x12>(state, job12x12());
}
void BM_DecodeBlocks_12x12Full_BitByBitHuffman(benchmark::State& state) {
    decodeJobSlow<CodingProfile::MultiStream12x12>(state, job12x12());
}

BENCHMARK(BM_DecodeBlocks_8x8Full);
BENCHMARK(BM_DecodeBlocks_8x8Full_BitByBitHuffman);
BENCHMARK(BM_DecodeBlocks_12x12Full);
BENCHMARK(BM_DecodeBlocks_12x12Full_BitByBitHuffman);

// ---------------------------------------------------------------------------
// Noise fills, one call per iteration step over a row of 64 calls.

NoiseAmplitudes benchAmplitudes() {
    NoiseAmplitudes amplitudes;
    for (int v = 0; v < 12; ++v)
        for (int lane = 0; lane < 8; ++lane) amplitudes.lanes[v][lane] = static_cast<int16_t>(86 * (1 + (lane & 1)));
    return amplitudes;
}

// fillNoiseLuma8x8 coefficient by coefficient, from the tests' scalar
// statement of its grid (parsed once) and of the byte's scaling.
struct ScalarFill {
    const test::reference::NoiseFillCase& fill;
    std::vector<test::reference::NoiseGridCell> cells;
};

ScalarFill luma8x8Scalar() {
    const auto& fill = test::reference::noiseFillCase(test::reference::NoiseFillKind::Luma8x8);
    return {fill, test::reference::parseNoiseGrid(fill.blocks[0])};
}

void scalarFill(const ScalarFill& f, int16_t* block, NoiseState& state, const NoiseAmplitudes& amplitudes) {
    uint64_t outputs[12];
    // All draws are made first, so the state advances by the case's step count whichever bytes the
    // grid uses. Steps must not exceed the 12 places of outputs.
    for (int i = 0; i < f.fill.steps; ++i) outputs[i] = nextNoiseOutput(state);
    const test::reference::NoiseBlockCase& b = f.fill.blocks[0];
    std::memset(block, 0, sizeof(int16_t) * size_t(b.rows * b.columns));
    for (const test::reference::NoiseGridCell& cell : f.cells) {
        // Each output supplies eight bytes, lowest first: byte 13 is output 1 shifted right by 40.
        // Its amplitude comes from lane 5 of the vector that groupVector names for output 1.
        const uint8_t byte = static_cast<uint8_t>(outputs[cell.byte / 8] >> (8 * (cell.byte % 8)));
        const int16_t amplitude = amplitudes.lanes[f.fill.groupVector[cell.byte / 8]][cell.byte % 8];
        // Entries run down the columns: with 8 rows, column 2 and row 3 is entry 19.
        block[cell.column * b.rows + cell.row] = test::reference::scaledNoise(byte, b.shift, amplitude);
    }
}

constexpr int kCallsPerIteration = 64;

template <typename Fill>
void runFill(benchmark::State& state, int blockEntries, Fill fill) {
    const NoiseAmplitudes amplitudes = benchAmplitudes();
    // Each call has a slot of four blocks, while the fills below use at most three, so
    // neighbouring calls do not share entries.
    std::vector<int16_t> storage(kCallsPerIteration * blockEntries * 4 + 16);
    NoiseState noise{0x0123456789abcdefull, 0xfedcba9876543210ull};
    for (auto _ : state) {
        for (int i = 0; i < kCallsPerIteration; ++i) fill(storage.data() + i * blockEntries * 4, noise, amplitudes);
        benchmark::DoNotOptimize(storage.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

// Defines and registers a fill together with its Memset partner, both run over the same slots. The
// call text is pasted into a lambda with parameters b, s and a, so it has to use those names. The
// partner clears entries * blocks values, which must equal what the fill covers.
#define FILL_BENCH(name, entries, blocks, call)                                                               \
    void BM_##name(benchmark::State& state) {                                                                 \
        runFill(state, entries, [](int16_t* b, NoiseState& s, const NoiseAmplitudes& a) { call; });           \
    }                                                                                                         \
    void BM_##name##_Memset(benchmark::State& state) {                                                        \
        runFill(state, entries, [](int16_t* b, NoiseState& s, const NoiseAmplitudes&) {                       \
            std::memset(b, 0, sizeof(int16_t) * (entries) * (blocks));                                        \
            benchmark::DoNotOptimize(s);                                                                      \
        });                                                                                                   \
    }                                                                                                         \
    BENCHMARK(BM_##name);                                                                                     \
    BENCHMARK(BM_##name##_Memset)

FILL_BENCH(FillNoiseLuma8x8Single, 64, 1, fillNoiseLuma8x8Single(b, s, a));
FILL_BENCH(FillNoiseChroma8x4Single, 32, 1, fillNoiseChroma8x4Single(b, s, a));
FILL_BENCH(FillNoiseLuma8x8, 64, 1, fillNoiseLuma8x8(b, s, a));
FILL_BENCH(FillNoiseLuma12x12, 144, 1, fillNoiseLuma12x12(b, s, a));
FILL_BENCH(FillNoiseLuma4x4, 16, 1, fillNoiseLuma4x4(b, s, a));
FILL_BENCH(FillNoiseChromaPair8x4, 32, 2, fillNoiseChromaPair8x4(b, b + 32, s, a));
FILL_BENCH(FillNoiseChromaPair12x6, 72, 2, fillNoiseChromaPair12x6(b, b + 72, s, a));
FILL_BENCH(FillNoiseChromaPair4x2, 8, 2, fillNoiseChromaPair4x2(b, b + 8, s, a));
FILL_BENCH(FillNoiseMacroblock2x2, 4, 3, fillNoiseMacroblock2x2(b, b + 4, b + 8, b + 10, s, a));

void BM_FillNoiseLuma8x8_ScalarNoise(benchmark::State& state) {
    // Being static, the grid is parsed once outside the timed loop, and the lambda can name it
    // without a capture.
    static const ScalarFill fill = luma8x8Scalar();
    runFill(state, 64, [](int16_t* b, NoiseState& s, const NoiseAmplitudes& a) { scalarFill(fill, b, s, a); });
}
BENCHMARK(BM_FillNoiseLuma8x8_ScalarNoise);

}  // namespace

BENCHMARK_MAIN();
