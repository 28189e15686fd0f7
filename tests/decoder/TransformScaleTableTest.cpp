// The stored prescale tables against their rules, evaluated here in double
// precision and rounded once, and against the worked example values.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "decoder/TransformScaleTable.h"
#include "tests/decoder/InverseTransformReference.h"

namespace vantorix::decoder {
namespace {

using test::reference::butterflyPrescale;
using test::reference::kPi;
using test::reference::scaleRow;

// Each of the 4 tables holds 4 x 4 rows of 12 entries, so the loops make 768 exact comparisons.
// EXPECT_EQ allows floats no tolerance: a last-bit difference from the rule fails, so a stored
// value has to be the correctly rounded one.
TEST(TransformScaleTable, EveryEntryFollowsItsRule) {
    // The two flags select the rule in scaleRow, so they must match the table named beside them.
    // The rows pointer does not carry the outermost bound, which leaves the p < 4 limit below to
    // keep the reads inside each table.
    const struct {
        const char* name;
        const float (*rows)[4][12];
        bool luma, horizontal;
    } tables[] = {
        {"lumaHorizontalScale", transformScaleTable.lumaHorizontalScale, true, true},
        {"lumaVerticalScale", transformScaleTable.lumaVerticalScale, true, false},
        {"chromaHorizontalScale", transformScaleTable.chromaHorizontalScale, false, true},
        {"chromaVerticalScale", transformScaleTable.chromaVerticalScale, false, false},
    };
    for (const auto& table : tables)
        for (int p = 0; p < 4; ++p)
            for (int s = 0; s < 4; ++s) {
                const std::array<float, 12> want = scaleRow(table.luma, table.horizontal, p, s);
                // All twelve entries are compared, including those past the end of a shorter
                // transform.
                for (int k = 0; k < 12; ++k)
                    EXPECT_EQ(table.rows[p][s][k], want[size_t(k)]) << table.name << "[" << p << "][" << s << "][" << k << "]";
            }
}

TEST(TransformScaleTable, WorkedExamples) {
    const auto& t = transformScaleTable;
    // Each list must have twelve entries, since the loop below reads want[0] to want[11] without a
    // size check; shorter rows are therefore padded with zeros.
    const std::vector<std::pair<const float*, std::vector<float>>> examples = {
        {t.lumaHorizontalScale[1][1], {0.35355338f, 0.27059805f, 0.35355338f, 0.48996112f, 0, 0, 0, 0, 0, 0, 0, 0}},
        {t.chromaHorizontalScale[1][1], {0.35355338f, 0.27059805f, 0.35355338f, 0.6532815f, 0, 0, 0, 0, 0, 0, 0, 0}},
        {t.lumaVerticalScale[3][1],
         {0.4082483f, 0.56625664f, 0.5334021f, 0.4800492f, 0.4082483f, 0.3207586f, 0.19332458f, 0.07039715f, 0, 0, 0,
          0}},
        {t.chromaVerticalScale[1][0], {0.5f, float(std::sin(kPi / 8)), 0.5f, float(std::cos(kPi / 8)), 0, 0, 0, 0, 0, 0,
                                       0, 0}},
    };
    for (const auto& [row, want] : examples)
        for (int k = 0; k < 12; ++k) EXPECT_EQ(row[k], want[size_t(k)]) << "entry " << k;
    // Unlike the padded rows above, this row has a nonzero factor in its last entry, so both of
    // its ends are pinned.
    EXPECT_EQ(t.lumaHorizontalScale[2][0][0], 0.14433756f);
    EXPECT_EQ(t.lumaHorizontalScale[2][0][11], 1.5638558f);
    // Half of entry 0 of the [3][1] row above: 0.4082483 / 2 = 0.20412415.
    EXPECT_EQ(t.lumaVerticalScale[3][0][0], 0.20412415f);
    EXPECT_EQ(t.lumaVerticalScale[3][0][5], 1.115355f);
    // The eighth-scale factors the multi-stream 8x8 kernel forms from the rows.
    EXPECT_EQ(t.lumaHorizontalScale[1][3][0] * t.lumaVerticalScale[1][3][0], 0.124999993f);
    EXPECT_EQ(t.chromaVerticalScale[1][3][0] * t.chromaHorizontalScale[1][3][0], 0.17677669f);
    // Horizontal entries 0 and 1 must give the same product with vertical entry 0.
    EXPECT_EQ(t.chromaVerticalScale[1][3][0] * t.chromaHorizontalScale[1][3][1], 0.17677669f);
}

TEST(SingleStreamPrescale, StoredTableAndRule) {
    // Literal values catch a change that moves the table and the computed rule together. The
    // matrix is symmetric, and rows 0 and 4 are equal.
    const float stored[8][8] = {
        {0.125f, 0.17337997f, 0.16332036f, 0.14698444f, 0.125f, 0.09821187f, 0.06764951f, 0.034487423f},
        {0.17337997f, 0.24048492f, 0.22653185f, 0.20387328f, 0.17337997f, 0.13622378f, 0.09383257f, 0.04783543f},
        {0.16332036f, 0.22653185f, 0.21338834f, 0.19204442f, 0.16332036f, 0.12832f, 0.088388346f, 0.045059986f},
        {0.14698444f, 0.20387328f, 0.19204442f, 0.17283542f, 0.14698444f, 0.11548494f, 0.079547405f, 0.040552918f},
        {0.125f, 0.17337997f, 0.16332036f, 0.14698444f, 0.125f, 0.09821187f, 0.06764951f, 0.034487423f},
        {0.09821187f, 0.13622378f, 0.12832f, 0.11548494f, 0.09821187f, 0.077164575f, 0.05315188f, 0.027096596f},
        {0.06764951f, 0.09383257f, 0.088388346f, 0.079547405f, 0.06764951f, 0.05315188f, 0.03661165f, 0.018664459f},
        {0.034487423f, 0.04783543f, 0.045059986f, 0.040552918f, 0.034487423f, 0.027096596f, 0.018664459f,
         0.009515058f},
    };
    for (int u = 0; u < 8; ++u) {
        for (int v = 0; v < 8; ++v) {
            EXPECT_EQ(singleStreamPrescale[u][v], stored[u][v]) << u << " " << v;
            // These four entries are exactly 0.125 and cannot come from the product: 0.35355338f
            // squared rounds to 0.124999993f, which the exact comparison would reject.
            const bool dcPair = (u == 0 || u == 4) && (v == 0 || v == 4);
            // Both factors are narrowed to float before the multiplication; multiplying in double
            // and rounding once could change the last bit. For u = 1, v = 0 this is 0.49039262 *
            // 0.35355338, about 0.17337997.
            const float product = float(butterflyPrescale(8, u)) * float(butterflyPrescale(8, v));
            EXPECT_EQ(singleStreamPrescale[u][v], dcPair ? 0.125f : product) << u << " " << v;
            // Ties the reference helper to the same values, so tests that use it as their
            // expectation agree with the stored table.
            EXPECT_EQ(singleStreamPrescale[u][v], test::reference::singleStreamLumaPrescale(u, v)) << u << " " << v;
        }
    }
    const float chroma[8] = {0.17677669f, 0.24519631f, 0.23096988f, 0.2078674f,
                             0.17677669f, 0.13889256f, 0.09567086f, 0.04877258f};
    for (int u = 0; u < 8; ++u) {
        EXPECT_EQ(singleStreamChromaPrescale[u], chroma[u]) << u;
        // Halving a float of this size is exact, so the only rounding is the narrowing: 0.35355338
        // / 2 = 0.17677669 for u = 0.
        EXPECT_EQ(singleStreamChromaPrescale[u], float(butterflyPrescale(8, u)) / 2.0f) << u;
    }
}

// The comparisons are between row addresses, not contents, so a selector that returns a different
// row with equal values still fails.
TEST(TransformScaleTable, RowSelectorsStayInsideTheTable) {
    const TransformScaleRows r = lumaScaleRows(CodingProfile::MultiStream12x6, DecodeScale::Half);
    EXPECT_EQ(r.horizontal, transformScaleTable.lumaHorizontalScale[3][1]);
    EXPECT_EQ(r.vertical, transformScaleTable.lumaVerticalScale[3][1]);
    const TransformScaleRows c = chromaScaleRows(CodingProfile::MultiStream8x8, DecodeScale::Eighth);
    EXPECT_EQ(c.horizontal, transformScaleTable.chromaHorizontalScale[1][3]);
    EXPECT_EQ(c.vertical, transformScaleTable.chromaVerticalScale[1][3]);
    // A corrupt profile byte or scale still names a row of the table.
    const TransformScaleRows bad = lumaScaleRows(CodingProfile(0xfe), DecodeScale(-1));
    // The expected indices equal the low two bits of the inputs: 0xfe ends in binary 10, giving 2,
    // and -1 ends in 11, giving 3. Clamping to 0..3 would instead pick row 3 for the profile and 0
    // for the scale.
    EXPECT_EQ(bad.horizontal, transformScaleTable.lumaHorizontalScale[2][3]);
}

}  // namespace
}  // namespace vantorix::decoder
