// prepareDecodeConstants and buildDequantTables against a plain restatement
// of the rule: matrices by level, quality scales, caps, transposition, the
// doubled colour-difference tables, 16.16 conversion and noise amplitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "decoder/DecodeServices.h"
#include "decoder/DequantTables.h"
#include "decoder/QuantMatrices.h"
#include "tests/support/ModuleLoader.h"

namespace vantorix::decoder {
namespace {

// Block rows and columns (luma: one block) per [profile][scale].
struct Size {
    // Rows come first because the factor tables are stored column by column: an entry at row r and
    // column c has index c * rows + r, so the row count is the step from one column to the next.
    int rows, columns;
};
// Profile 0 stays at 8 x 8 for all four scales, while the other three profiles shrink with the
// scale. The two 12-column profiles meet at 8 x 8 from Half on and differ only at scale 0.
constexpr Size kLumaBlock[4][4] = {{{8, 8}, {8, 8}, {8, 8}, {8, 8}},
                                   {{8, 8}, {4, 4}, {2, 2}, {1, 1}},
                                   {{12, 12}, {8, 8}, {4, 4}, {2, 2}},
                                   {{6, 12}, {8, 8}, {4, 4}, {2, 2}}};
constexpr Size kChromaBlock[4][4] = {{{4, 8}, {4, 8}, {4, 8}, {4, 8}},
                                     {{4, 8}, {2, 4}, {1, 2}, {1, 2}},
                                     {{6, 12}, {4, 8}, {2, 4}, {1, 2}},
                                     {{6, 12}, {4, 8}, {2, 4}, {1, 2}}};
// Row stride of the built-in matrices per block shape.
constexpr int kLumaStride[3] = {8, 12, 12};
// There are strides for shapes 0 to 2 only. Shape 3 would read past the end, so expectedTables
// must not be called with it for a multi-stream profile.
constexpr int kChromaStride[3] = {8, 12, 12};
// Luma indices capped with capFirstAc, per [profile][scale]; -1 none.
constexpr int kFirstAcCaps[4][4][2] = {{{8, 1}, {8, 1}, {8, 1}, {8, -1}},
                                       {{8, 1}, {4, 1}, {2, 1}, {-1, -1}},
                                       {{12, 1}, {8, 1}, {4, 1}, {2, 1}},
                                       {{-1, -1}, {8, 1}, {4, 1}, {2, 1}}};

// 144 holds the largest case of both kinds: one 12 x 12 luma block, or two colour-difference
// blocks of 6 x 12. Smaller blocks leave a tail, which must be zero because the comparison covers
// whole arrays.
struct Tables {
    float luma[144], chroma[144], pair[144];
    uint32_t lumaFixed[144], chromaFixed[144], pairFixed[144];
};

// Restates the 16.16 conversion: truncate toward zero, and give 0x80000000 for results that do not
// fit a signed 32-bit integer. The range test has to come before the cast, which is undefined for
// such values. For example, 33 gives 33 * 65536 = 2162688, and 40000 gives 0x80000000.
uint32_t fixedOf(double factor) {
    const double x = std::trunc(factor * 65536.0);
    return (x >= 2147483648.0 || x < -2147483648.0) ? 0x80000000u : static_cast<uint32_t>(static_cast<int32_t>(x));
}

// Field 0 needs its own case, since field - 1 would give level -1. Fields 0 and 1 both mean level
// 0, 2 to 4 mean levels 1 to 3, and 5 to 7 stay at 3.
int levelOf(int field) { return field == 0 ? 0 : std::min(field - 1, 3); }

// The rule, written out plainly. Matrices come from the module's tables
// (checked on their own below) or the header.
Tables expectedTables(const FrameHeader& h, int scale) {
    // Value initialisation supplies the zero tail that expectTables compares against for blocks
    // with fewer than 144 factors.
    Tables t{};
    const int p = static_cast<int>(h.codingProfile);
    // Bits 3 and 4 hold the block shape. It is used as an index only when p is not 0, so
    // single-stream headers may carry any value here.
    const int shape = (h.codingFlags >> 3) & 3;
    const Size luma = kLumaBlock[p][scale], chroma = kChromaBlock[p][scale];
    const int16_t* lumaMatrix = h.lumaMatrix;
    const int16_t* chromaMatrix = h.chromaMatrix;
    int lumaStride = 8, chromaStride = 8;
    if (p != 0) {
        // The levels of a table lie one after another, entriesPerLevel apart. The low three bits
        // of quantLevels choose the luma level and bits 4 to 6 the colour-difference level: 0x23
        // gives luma field 3, level 2, and colour-difference field 2, level 1.
        lumaMatrix = kLumaMatrixTables[shape].levels + levelOf(h.quantLevels & 7) * kLumaMatrixTables[shape].entriesPerLevel;
        chromaMatrix =
            kChromaMatrixTables[shape].levels + levelOf((h.quantLevels >> 4) & 7) * kChromaMatrixTables[shape].entriesPerLevel;
        lumaStride = kLumaStride[shape];
        chromaStride = kChromaStride[shape];
    }
    const double q = h.quality;
    // Quality 28 gives a scale of exactly 1, which is why several tests below use it to read
    // matrix entries back unchanged.
    const double lumaScale = (q + 4) / 32.0;
    // The halved value is rounded down and then raised to at least 4. Quality 28 gives floor(16.5)
    // = 16, a scale of 0.5; quality 0 gives floor(2.5) = 2, raised to 4, a scale of 0.125.
    const double chromaScale = std::max(std::floor((q + 5) / 2.0), 4.0) / 32.0;
    // Caps are in units of 1/32, like the scales: a cap of 40 limits a factor to 1.25, and 0xffff
    // to about 2048.
    const double lumaCap = h.lumaDcCap / 32.0, chromaCap = h.chromaDcCap / 32.0;

    for (int r = 0; r < luma.rows; ++r)
        for (int c = 0; c < luma.columns; ++c) {
            // The matrix is read row by row with its own stride, not the block's width. A reduced
            // block therefore takes the top left corner: an 8 x 8 block from a 12-column matrix
            // starts its row 1 at entry 12.
            double f = lumaMatrix[r * lumaStride + c] * lumaScale;
            // This transposes the matrix into column order: in an 8 x 8 block, row 0, column 1
            // goes to index 8, and row 1, column 0 to index 1.
            const int index = c * luma.rows + r;
            // The first factor is capped whatever the flags say; its two neighbours only when
            // 0x800 is set. The -1 entries in kFirstAcCaps never match, since index is not
            // negative.
            const bool capped = index == 0 || ((h.codingFlags & 0x800) &&
                                               (index == kFirstAcCaps[p][scale][0] || index == kFirstAcCaps[p][scale][1]));
            if (capped) f = std::min(f, lumaCap);
            // Narrowing to float loses nothing: a 16-bit entry times at most 259 stays below 2^24,
            // and dividing by 32 only changes the exponent. That is what lets expectTables compare
            // bit for bit.
            t.luma[index] = static_cast<float>(f);
            t.lumaFixed[index] = fixedOf(f);
        }
    const int count = chroma.rows * chroma.columns;
    for (int r = 0; r < chroma.rows; ++r)
        for (int c = 0; c < chroma.columns; ++c) {
            double f = chromaMatrix[r * chromaStride + c] * chromaScale;
            // Only the first colour-difference factor is capped, and flag 0x800 has no part in it.
            if (r == 0 && c == 0) f = std::min(f, chromaCap);
            const int k = c * chroma.rows + r;
            // The pair table doubles the column height and stores each column twice in a row,
            // while the plain table repeats the whole block. With 4 x 8 blocks, row 0, column 1
            // has k = 4 and goes to chroma[4] and chroma[36], but to pair[8] and pair[12].
            const int j = 2 * chroma.rows * c + r;
            t.chroma[k] = t.chroma[count + k] = t.pair[j] = t.pair[j + chroma.rows] = static_cast<float>(f);
            t.chromaFixed[k] = t.chromaFixed[count + k] = t.pairFixed[j] = t.pairFixed[j + chroma.rows] = fixedOf(f);
        }
    return t;
}

std::unique_ptr<FrameHeader> makeHeader(CodingProfile profile, uint8_t quality, uint8_t quantLevels, uint16_t flags,
                                        uint16_t lumaCap = 0xffff, uint16_t chromaCap = 0xffff) {
    auto h = std::make_unique<FrameHeader>();
    // Clearing the header first leaves both noise levels at 0, so a test that wants noise must set
    // them itself.
    std::memset(h.get(), 0, sizeof *h);
    h->codingProfile = profile;
    h->quality = quality;
    h->quantLevels = quantLevels;
    // Profiles 1 to 3 get the matching shapes 0 to 2. The shape is OR-ed in, so flags must arrive
    // with bits 3 and 4 clear or another shape results.
    h->codingFlags = static_cast<uint16_t>(flags | (profile == CodingProfile::SingleStream
                                                        ? 0
                                                        : (static_cast<int>(profile) - 1) << 3));
    h->lumaDcCap = lumaCap;
    h->chromaDcCap = chromaCap;
    // Entries differ from one another within each matrix, so a swapped row and column or a wrong
    // stride shows up as a wrong factor.
    for (int i = 0; i < 64; ++i) h->lumaMatrix[i] = static_cast<int16_t>(10 + 3 * i);
    for (int i = 0; i < 32; ++i) h->chromaMatrix[i] = static_cast<int16_t>(20 + 5 * i);
    return h;
}

// The module's block, prepared over sentinel bytes.
std::unique_ptr<DecodeConstants> prepared(const FrameHeader& h, int scale, bool noise = true) {
    auto out = std::make_unique<DecodeConstants>();
    // With the sentinel in place, a zero in the result must have been written by
    // prepareDecodeConstants, and 0xab bytes show what it left alone.
    std::memset(out.get(), 0xab, sizeof *out);
    auto options = std::make_unique<DecodeOptions>();
    std::memset(options.get(), 0, sizeof *options);
    options->noiseFillEnabled = noise ? 1 : 0;
    // The scale is a plain int up to this cast so that tests can pass values outside the
    // enumeration, such as -1 and 4.
    prepareDecodeConstants(out.get(), static_cast<DecodeScale>(scale), &h, options.get());
    return out;
}

// Compares all 144 entries of the six tables by their bytes, so the zero tails are checked along
// with the factors and no rounding tolerance applies.
void expectTables(const DecodeConstants& got, const Tables& want, const char* what) {
    EXPECT_EQ(std::memcmp(got.lumaDequant, want.luma, sizeof want.luma), 0) << what;
    EXPECT_EQ(std::memcmp(got.chromaDequant, want.chroma, sizeof want.chroma), 0) << what;
    EXPECT_EQ(std::memcmp(got.chromaPairDequant, want.pair, sizeof want.pair), 0) << what;
    EXPECT_EQ(std::memcmp(got.lumaDequantFixed, want.lumaFixed, sizeof want.lumaFixed), 0) << what;
    EXPECT_EQ(std::memcmp(got.chromaDequantFixed, want.chromaFixed, sizeof want.chromaFixed), 0) << what;
    EXPECT_EQ(std::memcmp(got.chromaPairDequantFixed, want.pairFixed, sizeof want.pairFixed), 0) << what;
}

TEST(DecodeConstants, MatchTheRuleOverProfilesScalesQualitiesLevelsAndCaps) {
    const uint8_t qualities[] = {0, 28, 100, 255};
    // Most pairs here choose different luma and colour-difference levels, so mixing up the two
    // fields would be noticed. 0x40 combines luma field 0 with colour-difference field 4.
    const uint8_t levels[] = {0x00, 0x11, 0x23, 0x34, 0x42, 0x40};
    const uint16_t caps[] = {0, 40, 0xffff};
    for (int p = 0; p < 4; ++p)
        for (int scale = 0; scale < 4; ++scale)
            for (const uint8_t q : qualities)
                for (const uint8_t level : levels)
                    for (const uint16_t flags : {0x0000, 0x0800, 0xf7e7})
                        for (const uint16_t cap : caps) {
                            // 0xf7e7 sets all flag bits except 0x800 and the shape bits, which
                            // shows that the others do not affect the tables. The
                            // colour-difference cap is half the luma cap, so using one for the
                            // other would fail.
                            const auto h = makeHeader(static_cast<CodingProfile>(p), q, level,
                                                      static_cast<uint16_t>(flags & ~0x18u), cap, static_cast<uint16_t>(cap / 2));
                            const auto got = prepared(*h, scale);
                            char what[96];
                            std::snprintf(what, sizeof what, "profile %d scale %d Q %d levels %#x flags %#x cap %d", p,
                                          scale, q, level, flags, cap);
                            expectTables(*got, expectedTables(*h, scale), what);
                            // Stops at the first combination that differs; the loops cover 3456 of
                            // them, and one fault would otherwise fill the log.
                            if (::testing::Test::HasFailure()) return;
                        }
}

// Sum and position-weighted sum of every level of every built-in table, as
// computed from the format's matrices (rows 6 and 7 of luma Shape12x6 zero).
TEST(DecodeConstants, BuiltInMatricesHoldTheFormatValues) {
    struct Check {
        const BuiltInMatrixTable* table;
        // The plain sum misses two entries that have changed places; the sum weighted by position
        // catches that. For a flat level of 33 with 64 entries they are 33 * 64 = 2112 and 33 *
        // 2080 = 68640.
        long long sum[4], weighted[4];
    };
    const Check checks[] = {
        {&kLumaMatrixTables[0], {2112, 4205, 6413, 10318}, {68640, 149871, 231650, 372576}},
        {&kChromaMatrixTables[0], {1056, 1989, 3011, 4824}, {17424, 35916, 54688, 87592}},
        {&kLumaMatrixTables[1], {7200, 14422, 21632, 34902}, {522000, 1139933, 1732614, 2795986}},
        {&kChromaMatrixTables[1], {3600, 6863, 10151, 16286}, {131400, 270262, 401633, 644282}},
        {&kLumaMatrixTables[2], {2520, 5080, 7688, 12314}, {91980, 204051, 313491, 501866}},
        {&kChromaMatrixTables[2], {2520, 4851, 7163, 11514}, {91980, 191193, 283362, 455336}},
    };
    for (const Check& check : checks)
        for (int level = 0; level < 4; ++level) {
            long long sum = 0, weighted = 0;
            const int n = check.table->entriesPerLevel;
            for (int i = 0; i < n; ++i) {
                sum += check.table->levels[level * n + i];
                weighted += (i + 1) * static_cast<long long>(check.table->levels[level * n + i]);
            }
            EXPECT_EQ(sum, check.sum[level]) << "level " << level;
            EXPECT_EQ(weighted, check.weighted[level]) << "level " << level;
        }
    // The odd entry: row 7, column 0 of luma Shape12x12 level 2.
    EXPECT_EQ(kLumaMatrixTables[1].levels[2 * 144 + 7 * 12 + 0], 31);
    // Two neighbours of the odd entry are pinned as well, so its low value cannot be taken for a
    // shift of the row or column.
    EXPECT_EQ(kLumaMatrixTables[1].levels[2 * 144 + 6 * 12 + 0], 105);
    EXPECT_EQ(kLumaMatrixTables[1].levels[2 * 144 + 7 * 12 + 1], 141);
    // The 31 reaches the factor table of MultiStream12x12 at Full (index
    // 0 * 12 + 7) and at Half (index 7 of the 8-row block).
    const auto h = makeHeader(CodingProfile::MultiStream12x12, 28, 0x03, 0);
    // Level field 3 selects level 2, and quality 28 leaves the entry unscaled, so 31 must come
    // through exactly.
    EXPECT_EQ(prepared(*h, 0)->lumaDequant[7], 31.0f);
    EXPECT_EQ(prepared(*h, 1)->lumaDequant[7], 31.0f);
}

TEST(DecodeConstants, SingleStreamUsesTheHeaderMatricesAtEveryScale) {
    auto h = makeHeader(CodingProfile::SingleStream, 28, 0x44, 0);
    h->lumaMatrix[1] = -7;  // read as signed: row 0, column 1 = index 8
    for (int scale = 0; scale < 4; ++scale) {
        const auto got = prepared(*h, scale);
        EXPECT_EQ(got->lumaDequant[8], -7.0f);
        // Negative factors keep their two's complement pattern in the unsigned table: -7 becomes
        // 0xfff90000.
        EXPECT_EQ(got->lumaDequantFixed[8], static_cast<uint32_t>(-7 * 65536));
        EXPECT_EQ(got->lumaDequant[1], 10 + 3 * 8);  // row 1, column 0
        EXPECT_NE(got->lumaDequant[63], 0.0f);
        EXPECT_EQ(got->lumaDequant[64], 0.0f);
        // The colour-difference block has 4 x 8 = 32 factors, and its second copy ends at index
        // 63, so index 64 is the first of the zero tail.
        EXPECT_NE(got->chromaDequant[63], 0.0f);
        EXPECT_EQ(got->chromaDequant[64], 0.0f);
    }
}

TEST(DecodeConstants, QualityScalesAndFlatLevelZero) {
    // Level 0 (field 0 or 1) is flat 33 for Shape8x8; at Q = 28 the luma
    // scale is 1, so every factor is 33 exactly.
    for (const uint8_t field : {0x00, 0x11}) {
        const auto got = prepared(*makeHeader(CodingProfile::MultiStream8x8, 28, field, 0), 0);
        for (int k = 0; k < 64; ++k) {
            ASSERT_EQ(got->lumaDequant[k], 33.0f) << k;
            ASSERT_EQ(got->lumaDequantFixed[k], 33u * 65536u) << k;
        }
    }
    // Q = 0: luma 4/32, colour difference raised to 4/32; Q = 255: 259/32 and 130/32.
    const auto low = prepared(*makeHeader(CodingProfile::MultiStream8x8, 0, 0, 0), 0);
    EXPECT_EQ(low->lumaDequant[5], 33.0f * 0.125f);
    EXPECT_EQ(low->chromaDequant[5], 33.0f * 4 / 32);
    const auto high = prepared(*makeHeader(CodingProfile::MultiStream8x8, 255, 0, 0), 0);
    EXPECT_EQ(high->lumaDequant[5], 33.0f * 259 / 32);
    EXPECT_EQ(high->chromaDequant[5], 33.0f * 130 / 32);
}

TEST(DecodeConstants, CapsTouchOnlyTheirOwnFactors) {
    const auto capped = prepared(*makeHeader(CodingProfile::MultiStream8x8, 28, 0, 0x0800, 0, 0xffff), 0);
    EXPECT_EQ(capped->lumaDequant[0], 0.0f);
    EXPECT_EQ(capped->lumaDequant[8], 0.0f);  // row 0, column 1
    EXPECT_EQ(capped->lumaDequant[1], 0.0f);  // row 1, column 0
    EXPECT_EQ(capped->lumaDequant[9], 33.0f);
    EXPECT_EQ(capped->chromaDequant[0], 16.5f);  // 33 * floor(33 / 2) / 32
    const auto dcOnly = prepared(*makeHeader(CodingProfile::MultiStream8x8, 28, 0, 0, 0, 0), 0);
    EXPECT_EQ(dcOnly->lumaDequant[0], 0.0f);
    // Without flag 0x800 the zero luma cap reaches index 0 only, and the neighbour at row 0,
    // column 1 keeps its 33.
    EXPECT_EQ(dcOnly->lumaDequant[8], 33.0f);
    EXPECT_EQ(dcOnly->chromaDequant[0], 0.0f);
    EXPECT_EQ(dcOnly->chromaDequant[32], 0.0f);  // second copy
    EXPECT_EQ(dcOnly->chromaPairDequant[4], 0.0f);  // column 0 doubled: j = 0 and j + R
}

TEST(DecodeConstants, ReducedBlocksAndZeroTails) {
    // MultiStream12x6 at Half reads 8 rows of the 8 x 12 matrix: rows 6 and 7
    // (indices 8c + 6 and 8c + 7) are zero.
    const auto half = prepared(*makeHeader(CodingProfile::MultiStream12x6, 100, 0x22, 0), 1);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(half->lumaDequant[8 * c + 6], 0.0f);
        EXPECT_EQ(half->lumaDequant[8 * c + 7], 0.0f);
        EXPECT_NE(half->lumaDequant[8 * c + 5], 0.0f);
    }
    // MultiStream8x8 at Eighth: one luma factor and two colour-difference
    // factors (four with the second copy); everything after is zero.
    const auto eighth = prepared(*makeHeader(CodingProfile::MultiStream8x8, 100, 0x22, 0), 3);
    EXPECT_NE(eighth->lumaDequant[0], 0.0f);
    for (int k = 1; k < 144; ++k) ASSERT_EQ(eighth->lumaDequantFixed[k], 0u) << k;
    // Two factors and their copies fill indices 0 to 3 in the plain table. The pair table fills
    // the same four, with one row per column and each column doubled.
    for (int k = 0; k < 4; ++k) EXPECT_NE(eighth->chromaDequantFixed[k], 0u) << k;
    for (int k = 4; k < 144; ++k) {
        ASSERT_EQ(eighth->chromaDequantFixed[k], 0u) << k;
        ASSERT_EQ(eighth->chromaPairDequantFixed[k], 0u) << k;
        ASSERT_EQ(eighth->chromaPairDequant[k], 0.0f) << k;
    }
}

TEST(DecodeConstants, NoiseAmplitudes) {
    auto h = makeHeader(CodingProfile::MultiStream8x8, 28, 0, 0);
    h->lumaNoise = 256;  // level 1.0
    h->chromaNoise = 256;
    const auto on = prepared(*h, 0, true);
    // One letter per lane: A is the amplitude a = trunc(256 * 40/119) = 86, D is 2a = 172, and b
    // is trunc(256 * 80/119) = 172. D and b coincide at this level; the loud case further down
    // tells them apart as 44056 and 44057.
    const char* patterns[12] = {"DDDDAAAA", "DDDDAAAA", "DDDAAAAD", "AAAAADAD", "bbbbbbbb", nullptr,
                                "DDDDDDAA", "ADDDDDDD", "DDDDAAAA", "DDDDDDAA", "DDAADDDD", "AAAAAAAA"};
    for (int v = 0; v < 12; ++v)
        for (int lane = 0; lane < 8; ++lane) {
            const int16_t got = on->noiseAmplitudes.lanes[v][lane];
            if (!patterns[v]) {
                EXPECT_EQ(static_cast<uint16_t>(got), 0xababu) << "vector 5 is never written";
                continue;
            }
            const char kind = patterns[v][lane];
            EXPECT_EQ(got, kind == 'D' ? 172 : kind == 'A' ? 86 : 172) << v << " " << lane;
        }
    // With noise off, the amplitudes are written as zero rather than skipped, and vector 5 still
    // keeps its sentinel.
    const auto off = prepared(*h, 0, false);
    for (int v = 0; v < 12; ++v)
        for (int lane = 0; lane < 8; ++lane)
            EXPECT_EQ(static_cast<uint16_t>(off->noiseAmplitudes.lanes[v][lane]), v == 5 ? 0xababu : 0u);
    // Large levels keep the low 16 bits: a = trunc(65535 * 40/119) = 22028,
    // 2a = 44056 wraps; b = trunc(65535 * 80/119) = 44057 wraps too.
    h->lumaNoise = 0xffff;
    h->chromaNoise = 0xffff;
    const auto loud = prepared(*h, 0, true);
    EXPECT_EQ(loud->noiseAmplitudes.lanes[0][4], 22028);
    EXPECT_EQ(loud->noiseAmplitudes.lanes[0][0], static_cast<int16_t>(44056 - 65536));
    EXPECT_EQ(loud->noiseAmplitudes.lanes[4][0], static_cast<int16_t>(44057 - 65536));
}

TEST(DecodeConstants, OutOfRangeHeaderFieldsGiveZeroTablesOrTheLastLevel) {
    // Checks the bytes that precede noiseAmplitudes, so it relies on the factor tables being laid
    // out before that member. Noise is left out because vector 5 keeps its sentinel.
    const auto isZero = [](const DecodeConstants& c) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&c);
        for (size_t i = 0; i < offsetof(DecodeConstants, noiseAmplitudes); ++i)
            if (bytes[i]) return false;
        return true;
    };
    // Block shape 3 in a multi-stream frame has no matrices.
    auto shape3 = makeHeader(CodingProfile::MultiStream8x8, 28, 0, 0);
    shape3->codingFlags |= 3 << 3;
    EXPECT_TRUE(isZero(*prepared(*shape3, 0)));
    // Profiles above 3 and scales outside 0..3 name no table row.
    auto profile7 = makeHeader(CodingProfile::MultiStream8x8, 28, 0, 0);
    profile7->codingProfile = static_cast<CodingProfile>(7);
    EXPECT_TRUE(isZero(*prepared(*profile7, 0)));
    const auto plain = makeHeader(CodingProfile::MultiStream12x12, 28, 0, 0);
    EXPECT_TRUE(isZero(*prepared(*plain, -1)));
    EXPECT_TRUE(isZero(*prepared(*plain, 4)));
    // A block shape whose matrices are smaller than the profile's blocks
    // (12 x 12 blocks from the 8 x 8 matrices).
    auto mismatch = makeHeader(CodingProfile::MultiStream12x12, 28, 0, 0);
    // Clearing the flags selects shape 0. At Half this profile needs only 8 x 8 blocks, which
    // those matrices can fill, so the same header then gives real factors.
    mismatch->codingFlags = 0;
    EXPECT_TRUE(isZero(*prepared(*mismatch, 0)));
    EXPECT_FALSE(isZero(*prepared(*mismatch, 1)));  // 8 x 8 at Half fits
    // Level fields 5 to 7 select level 3.
    const auto level3 = prepared(*makeHeader(CodingProfile::MultiStream8x8, 28, 0x44, 0), 0);
    for (const uint8_t field : {0x55, 0x66, 0x77, 0x57}) {
        const auto got = prepared(*makeHeader(CodingProfile::MultiStream8x8, 28, field, 0), 0);
        // 0x57 also sets the two fields to different out-of-range values; both must still land on
        // level 3.
        EXPECT_EQ(std::memcmp(got.get(), level3.get(), offsetof(DecodeConstants, noiseAmplitudes)), 0) << int(field);
    }
}

TEST(DecodeConstants, FactorsBeyondSixteenSixteenConvertLikeTheProcessor) {
    auto h = makeHeader(CodingProfile::SingleStream, 255, 0, 0);
    // Header entry 9 is row 1, column 1, and lands at index 1 * 8 + 1. Entries 10 to 12 follow
    // along row 1, so their factors are 8 apart.
    h->lumaMatrix[9] = 32767;  // 32767 * 259/32 = 265210.9..., past 32768
    h->lumaMatrix[10] = -32768;
    h->lumaMatrix[11] = 4049;  // 4049 * 259/32 = 32771.59..., just past
    h->lumaMatrix[12] = 4048;  // 32763.5, still fits
    const auto got = prepared(*h, 0);
    EXPECT_EQ(got->lumaDequantFixed[1 * 8 + 1], 0x80000000u);
    EXPECT_EQ(got->lumaDequantFixed[2 * 8 + 1], 0x80000000u);
    EXPECT_EQ(got->lumaDequantFixed[3 * 8 + 1], 0x80000000u);
    EXPECT_EQ(got->lumaDequantFixed[4 * 8 + 1], static_cast<uint32_t>(32763.5 * 65536));
    // The float table keeps the true factor even where the fixed-point one has overflowed.
    EXPECT_EQ(got->lumaDequant[1 * 8 + 1], 32767.0f * 259 / 32);
    // -32768 fits exactly and its pattern happens to be 0x80000000; -32768.5 does not fit and
    // gives the same pattern as an overflow.
    EXPECT_EQ(toFixed16(-32768.0f), 0x80000000u);
    EXPECT_EQ(toFixed16(-32768.5f), 0x80000000u);
    EXPECT_EQ(toFixed16(-0.5f), static_cast<uint32_t>(-32768));
}

TEST(DecodeConstants, ServicesSlotReachesTheDecoder) {
    test::LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    const auto h = makeHeader(CodingProfile::MultiStream12x12, 77, 0x32, 0x0800, 300, 200);
    auto viaModule = std::make_unique<DecodeConstants>();
    // Must be the same fill that prepared uses: the whole structure is compared below, including
    // noise vector 5, which neither call writes.
    std::memset(viaModule.get(), 0xab, sizeof *viaModule);
    auto options = std::make_unique<DecodeOptions>();
    std::memset(options.get(), 0, sizeof *options);
    options->noiseFillEnabled = 3;
    module.services()->prepareDecodeConstants(viaModule.get(), DecodeScale::Half, h.get(), options.get());
    const auto direct = prepared(*h, 1, true);
    EXPECT_EQ(std::memcmp(viaModule.get(), direct.get(), sizeof *direct), 0);
}

}  // namespace
}  // namespace vantorix::decoder
