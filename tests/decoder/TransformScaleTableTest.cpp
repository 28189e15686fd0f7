// The stored prescale tables against their rules, evaluated here in double
// precision and rounded once, and against the worked example values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "decoder/TransformScaleTable.h"

namespace vantorix::decoder {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Prescale of the M-point butterfly.
double prescale(int M, int k) {
    switch (M) {
        case 8: return k == 0 ? 1.0 / std::sqrt(8.0) : std::cos(k * kPi / 16.0) / 2.0;
        case 4: return k == 1 ? std::sin(kPi / 8.0) : (k == 3 ? std::cos(kPi / 8.0) : 0.5);
        case 2: return 1.0 / std::sqrt(2.0);
        case 1: return 1.0;
        case 12: return k == 0 ? 1.0 / (2.0 * std::sqrt(12.0)) : std::sqrt(2.0 / 12.0) / (2.0 * std::cos(k * kPi / 24.0));
        case 6: return k == 0 ? 1.0 / (2.0 * std::sqrt(6.0)) : std::sqrt(2.0 / 6.0) / (2.0 * std::cos(k * kPi / 12.0));
    }
    ADD_FAILURE() << "no butterfly of " << M << " points";
    return 0;
}

struct TableRule {
    const char* name;
    const float (*rows)[4][12];
    bool luma;
    int N[4];     // coded samples, profiles 1..3 in slots 1..3
    int M[4][4];  // output samples [profile][scale]
};

TEST(TransformScaleTable, EveryEntryFollowsItsRule) {
    const TableRule rules[] = {
        {"lumaHorizontalScale", transformScaleTable.lumaHorizontalScale, true, {0, 8, 12, 12},
         {{}, {8, 4, 2, 1}, {12, 8, 4, 2}, {12, 8, 4, 2}}},
        {"lumaVerticalScale", transformScaleTable.lumaVerticalScale, true, {0, 8, 12, 6},
         {{}, {8, 4, 2, 1}, {12, 8, 4, 2}, {6, 8, 4, 2}}},
        {"chromaHorizontalScale", transformScaleTable.chromaHorizontalScale, false, {0, 8, 12, 12},
         {{}, {8, 4, 2, 2}, {12, 8, 4, 2}, {12, 8, 4, 2}}},
        {"chromaVerticalScale", transformScaleTable.chromaVerticalScale, false, {0, 4, 6, 6},
         {{}, {4, 2, 1, 1}, {6, 4, 2, 1}, {6, 4, 2, 1}}},
    };
    for (const TableRule& rule : rules) {
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < 12; ++k) EXPECT_EQ(rule.rows[0][s][k], 1.0f) << rule.name << " profile 0";
        for (int p = 1; p < 4; ++p) {
            for (int s = 0; s < 4; ++s) {
                const int N = rule.N[p], M = rule.M[p][s];
                for (int k = 0; k < 12; ++k) {
                    double taper = 1.0;
                    if (rule.luma && M != N) {
                        if (M == 4 && k == 3) taper = 0.75;
                        if (M == 8 && k == 6) taper = 0.875;
                        if (M == 8 && k == 7) taper = 0.625;
                    }
                    const float want = k < M ? float(prescale(M, k) * std::sqrt(double(M) / N) * taper) : 0.0f;
                    EXPECT_EQ(rule.rows[p][s][k], want) << rule.name << "[" << p << "][" << s << "][" << k << "]";
                }
            }
        }
    }
}

TEST(TransformScaleTable, WorkedExamples) {
    const auto& t = transformScaleTable;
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
    EXPECT_EQ(t.lumaHorizontalScale[2][0][0], 0.14433756f);
    EXPECT_EQ(t.lumaHorizontalScale[2][0][11], 1.5638558f);
    EXPECT_EQ(t.lumaVerticalScale[3][0][0], 0.20412415f);
    EXPECT_EQ(t.lumaVerticalScale[3][0][5], 1.115355f);
    // The eighth-scale factors the multi-stream 8x8 kernel forms from the rows.
    EXPECT_EQ(t.lumaHorizontalScale[1][3][0] * t.lumaVerticalScale[1][3][0], 0.124999993f);
    EXPECT_EQ(t.chromaVerticalScale[1][3][0] * t.chromaHorizontalScale[1][3][0], 0.17677669f);
    EXPECT_EQ(t.chromaVerticalScale[1][3][0] * t.chromaHorizontalScale[1][3][1], 0.17677669f);
}

TEST(SingleStreamPrescale, StoredTableAndRule) {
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
            const bool dcPair = (u == 0 || u == 4) && (v == 0 || v == 4);
            const float product = float(prescale(8, u)) * float(prescale(8, v));
            EXPECT_EQ(singleStreamPrescale[u][v], dcPair ? 0.125f : product) << u << " " << v;
        }
    }
    const float chroma[8] = {0.17677669f, 0.24519631f, 0.23096988f, 0.2078674f,
                             0.17677669f, 0.13889256f, 0.09567086f, 0.04877258f};
    for (int u = 0; u < 8; ++u) {
        EXPECT_EQ(singleStreamChromaPrescale[u], chroma[u]) << u;
        EXPECT_EQ(singleStreamChromaPrescale[u], float(prescale(8, u)) / 2.0f) << u;
    }
}

TEST(TransformScaleTable, RowSelectorsStayInsideTheTable) {
    const TransformScaleRows r = lumaScaleRows(CodingProfile::MultiStream12x6, DecodeScale::Half);
    EXPECT_EQ(r.horizontal, transformScaleTable.lumaHorizontalScale[3][1]);
    EXPECT_EQ(r.vertical, transformScaleTable.lumaVerticalScale[3][1]);
    const TransformScaleRows c = chromaScaleRows(CodingProfile::MultiStream8x8, DecodeScale::Eighth);
    EXPECT_EQ(c.horizontal, transformScaleTable.chromaHorizontalScale[1][3]);
    EXPECT_EQ(c.vertical, transformScaleTable.chromaVerticalScale[1][3]);
    // A corrupt profile byte or scale still names a row of the table.
    const TransformScaleRows bad = lumaScaleRows(CodingProfile(0xfe), DecodeScale(-1));
    EXPECT_EQ(bad.horizontal, transformScaleTable.lumaHorizontalScale[2][3]);
}

}  // namespace
}  // namespace vantorix::decoder
