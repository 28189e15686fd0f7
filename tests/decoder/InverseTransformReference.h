// Plain scalar statement of the inverse transforms, written for the tests
// from the transform definitions alone (it shares no code with the module):
// one float operation per step in the formulas' own order, two passes by loops;
// the prescale tables from their rules; and the transform of every decode
// kernel's blocks, for the kernel tests.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vantorix::test::reference {

using Line = std::vector<float>;

enum class Pass { B8, B4, B4Rotation, B2, B12, B6, R8To4, R8To2First, R8To2Second, R4To2, Point };

inline Line butterfly8(const Line& x) {
    float a = x[0] + x[4];
    float b = x[0] - x[4];
    float c = x[2] + x[6];
    float d = (x[2] - x[6]) * 1.4142135f;
    d = d - c;
    float e0 = a + c, e3 = a - c, e1 = b + d, e2 = b - d;
    float z13 = x[5] + x[3], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
    float t7 = z11 + z13;
    float t11 = (z11 - z13) * 1.4142135f;
    float z5 = (z10 + z12) * 1.847759f;
    float p = z10 * 2.613126f;
    float t12 = z5 - p;
    float t6 = t12 - t7;
    float t5 = t11 - t6;
    float q = z12 * 1.0823922f;
    float t10 = q - z5;
    float t4 = t10 + t5;
    Line o(8);
    o[0] = e0 + t7;
    o[7] = e0 - t7;
    o[1] = e1 + t6;
    o[6] = e1 - t6;
    o[2] = e2 + t5;
    o[5] = e2 - t5;
    o[3] = e3 - t4;
    o[4] = e3 + t4;
    return o;
}

inline Line butterfly4(const Line& x) {
    float p = (x[1] - x[3]) * 0.70710677f;
    float q = x[1] + x[3];
    q = q + p;
    float e0 = x[0] + x[2], e1 = x[0] - x[2];
    return {e0 + q, e1 + p, e1 - p, e0 - q};
}

inline Line butterfly4Rotation(const Line& x) {
    float e0 = x[0] + x[2], e1 = x[0] - x[2];
    float r0a = x[1] * 1.306563f, r0b = x[3] * 0.5411961f;
    float r1a = x[1] * 0.5411961f, r1b = x[3] * 1.306563f;
    float r0 = r0a + r0b, r1 = r1a - r1b;
    return {e0 + r0, e1 + r1, e1 - r1, e0 - r0};
}

inline Line butterfly12(const Line& x) {
    const float k = 0.70710677f * 0.8660254f;
    float s1 = x[11] + x[5];
    float s2 = x[3] + s1;
    float s3 = x[7] + x[1];
    float s4 = x[9] + s3;
    float s5 = s2 + s4;
    float s6 = (s2 - s4) * 0.70710677f;
    float s8 = s5 + s6;
    float s9 = x[10] + x[2];
    float s10 = x[6] + s9;
    float s12 = (x[0] + x[8]) * 2.0f;
    float s13 = s10 + s12;
    float s14 = s8 + s13;
    float s15 = x[5] - x[11];
    float s16 = x[1] - x[7];
    float s18 = (s15 + s16) * k;
    float s20 = (x[2] - x[10]) * 0.8660254f;
    float s21 = s18 + s20;
    float s22 = s1 * -1.5f;
    float s23 = s3 * -1.5f;
    float s25 = (s22 - s23) * 0.70710677f;
    float s26 = x[8] * -1.5f;
    float s27 = x[4] * -1.5f;
    float s28 = s26 - s27;
    float s29 = s25 + s28;
    float s30 = s21 + s29;
    Line o(12);
    o[0] = s14 + s30;
    float s32 = s12 - s10;
    float s33 = s6 + s32;
    float s35 = s27 + s26;
    float s36 = s9 * -1.5f;
    float s37 = s35 - s36;
    float s39 = (s15 - s16) * 0.8660254f;
    float s40 = s37 - s39;
    float u1 = s33 + s30;
    o[1] = u1 + s40;
    float s42 = s32 - s6;
    o[2] = s42 + s40;
    float s44 = s36 + s35;
    float s45 = s22 + s23;
    float s47 = s13 - s8;
    float u3 = s44 - s45;
    o[3] = u3 + s47;
    float s49 = s28 - s25;
    float s50 = s20 - s18;
    float s51 = s49 - s50;
    o[4] = o[3] + s51;
    o[5] = s42 + s51;
    float s54 = s29 - s21;
    o[6] = s33 + s54;
    float u8 = s44 + s45;
    o[8] = u8 + s14;
    o[7] = o[8] + s54;
    float s59 = s39 + s37;
    o[9] = s33 + s59;
    float s62 = s50 + s49;
    float u10 = s42 + s59;
    o[10] = u10 + s62;
    o[11] = s47 + s62;
    return o;
}

inline Line butterfly6(const Line& x) {
    float a2 = (x[0] + x[4]) * 2.0f;
    float a3 = x[5] + x[1];
    float a4 = x[3] + a3;
    float a5 = a2 + a4;
    float a7 = (x[4] - x[2]) * 1.5f;
    float a9 = (x[1] - x[5]) * 0.8660254f;
    Line o(6);
    o[0] = a5 - (a7 - a9);
    float a12 = a2 - a4;
    float a13 = a12 - a7;
    float a15 = a3 * 1.5f;
    float a17 = (x[4] + x[2]) * 1.5f;
    float a18 = a15 - a17;
    o[1] = (a9 + a13) + a18;
    o[2] = a18 + a12;
    o[3] = (a5 - a15) - a17;
    o[4] = o[3] - (a9 + a7);
    o[5] = a13 - a9;
    return o;
}

inline Line reduce8To4(const Line& x) {
    float dc = x[0] * 0.35355338f;
    float e = x[2] * 0.32664075f;
    e = e + x[6] * -0.13529903f;
    float a = x[3] * 0.15909483f;
    a = a + x[1] * 0.45306373f;
    a = a + x[5] * -0.10630376f;
    a = a + x[7] * -0.09011998f;
    float b = x[3] * -0.38408887f;
    b = b + x[1] * 0.18766513f;
    b = b + x[5] * 0.25664f;
    b = b + x[7] * -0.037328918f;
    float t10 = dc + e, t12 = dc - e;
    return {t10 + a, t12 + b, t12 - b, t10 - a};
}

inline Line reduce8To2First(const Line& x) {
    float dc = x[0] * 0.35355338f;
    float a = x[1] * 0.32036445f;
    a = a - x[3] * 0.112497024f;
    a = a + x[5] * 0.07516811f;
    a = a - x[7] * 0.06372445f;
    return {a + dc, dc - a};
}

inline Line reduce8To2Second(const Line& x) {
    float d0 = x[0] * 0.35355338f, d1 = x[1] * 0.32036445f, d3 = x[3] * 0.112497024f;
    float d5 = x[5] * 0.07516811f, d7 = x[7] * 0.06372445f;
    float o0 = d0 + d1;
    o0 = o0 - d3;
    o0 = o0 + d5;
    o0 = o0 - d7;
    float o1 = d0 - d1;
    o1 = o1 + d3;
    o1 = o1 - d5;
    o1 = o1 + d7;
    return {o0, o1};
}

inline Line reduce4To2(const Line& x) {
    float o0 = x[1] * 0.46193975f;
    o0 = o0 + x[0] * 0.5f;
    o0 = o0 - x[3] * 0.19134171f;
    float o1 = x[0] * 0.5f;
    o1 = o1 - x[1] * 0.46193975f;
    o1 = o1 + x[3] * 0.19134171f;
    return {o0, o1};
}

inline Line run(Pass pass, const Line& x) {
    switch (pass) {
        case Pass::B8: return butterfly8(x);
        case Pass::B4: return butterfly4(x);
        case Pass::B4Rotation: return butterfly4Rotation(x);
        case Pass::B2: return {x[0] + x[1], x[0] - x[1]};
        case Pass::B12: return butterfly12(x);
        case Pass::B6: return butterfly6(x);
        case Pass::R8To4: return reduce8To4(x);
        case Pass::R8To2First: return reduce8To2First(x);
        case Pass::R8To2Second: return reduce8To2Second(x);
        case Pass::R4To2: return reduce4To2(x);
        case Pass::Point: return {x[0]};
    }
    return {};
}

// The two passes over a block of U horizontal and H vertical frequencies
// (index u * H + v). rowScale: per u (perCoefficient false) or per index
// (true); null for none. columnScale: per v, or null. Returns the unrounded
// values, row by row.
inline std::vector<float> twoPass(const int16_t* coeffs, int U, int H, Pass row, Pass column,
                                  const float* rowScale, bool perCoefficient, const float* columnScale,
                                  int& width, int& height) {
    std::vector<Line> w;  // w[v] = row pass outputs for vertical frequency v
    for (int v = 0; v < H; ++v) {
        Line x(U);
        for (int u = 0; u < U; ++u) {
            x[u] = float(coeffs[u * H + v]);
            if (rowScale) x[u] = x[u] * (perCoefficient ? rowScale[u * H + v] : rowScale[u]);
        }
        w.push_back(run(row, x));
    }
    width = int(w[0].size());
    std::vector<float> out;
    std::vector<Line> columns;
    for (int x = 0; x < width; ++x) {
        Line y(H);
        for (int v = 0; v < H; ++v) y[v] = columnScale ? w[v][x] * columnScale[v] : w[v][x];
        columns.push_back(run(column, y));
    }
    height = int(columns[0].size());
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) out.push_back(columns[x][r]);
    return out;
}

// Output steps, from their definitions (for values a transform can produce).
inline int roundLuma(float x) {
    float t = x + 2048.5f;
    long long i = (long long)std::trunc(t);
    if (i < -32768) i = -32768;
    if (i > 32767) i = 32767;
    return int(i < 0 ? 0 : (i > 4095 ? 4095 : i));
}

inline int roundChroma(float x) {
    float m = std::fabs(x) + 0.5f;
    long long i = (long long)std::trunc(m);
    if (std::signbit(x)) i = -i;
    if (i < -32768) i = -32768;
    if (i > 32767) i = 32767;
    return int(i < -2048 ? -2048 : (i > 2047 ? 2047 : i));
}

// Halves away from zero, computed exactly in double, then clamped.
inline int roundChromaExact(float x) {
    double r = std::round(double(x));
    return int(r < -2048 ? -2048 : (r > 2047 ? 2047 : r));
}

// ---------------------------------------------------------------------------
// Prescales, from their rules (double precision, rounded once to float).

constexpr double kPi = 3.14159265358979323846;

// Prescale P_M[k] of the M-point butterfly.
inline double butterflyPrescale(int M, int k) {
    switch (M) {
        case 8: return k == 0 ? 1.0 / std::sqrt(8.0) : std::cos(k * kPi / 16.0) / 2.0;
        case 4: return k == 1 ? std::sin(kPi / 8.0) : (k == 3 ? std::cos(kPi / 8.0) : 0.5);
        case 2: return 1.0 / std::sqrt(2.0);
        case 1: return 1.0;
        case 12: return k == 0 ? 1.0 / (2.0 * std::sqrt(12.0)) : std::sqrt(2.0 / 12.0) / (2.0 * std::cos(k * kPi / 24.0));
        case 6: return k == 0 ? 1.0 / (2.0 * std::sqrt(6.0)) : std::sqrt(2.0 / 6.0) / (2.0 * std::cos(k * kPi / 12.0));
    }
    throw std::invalid_argument("no butterfly of this many points");
}

// Coded samples N and output samples M along one direction of a multi-stream
// block: luma or colour difference, horizontal or vertical, [profile][scale].
struct ScaleRule {
    int N[4];
    int M[4][4];
};

inline const ScaleRule& scaleRule(bool luma, bool horizontal) {
    static const ScaleRule rules[2][2] = {
        // colour difference: vertical, horizontal
        {{{0, 4, 6, 6}, {{}, {4, 2, 1, 1}, {6, 4, 2, 1}, {6, 4, 2, 1}}},
         {{0, 8, 12, 12}, {{}, {8, 4, 2, 2}, {12, 8, 4, 2}, {12, 8, 4, 2}}}},
        // luma: vertical, horizontal
        {{{0, 8, 12, 6}, {{}, {8, 4, 2, 1}, {12, 8, 4, 2}, {6, 8, 4, 2}}},
         {{0, 8, 12, 12}, {{}, {8, 4, 2, 1}, {12, 8, 4, 2}, {12, 8, 4, 2}}}},
    };
    return rules[luma ? 1 : 0][horizontal ? 1 : 0];
}

// Row [profile][scale] of a TransformScaleTable table: P_M[k] sqrt(M / N)
// times the luma taper where M differs from N, 0 past M; all 1.0 for
// profile 0.
inline std::array<float, 12> scaleRow(bool luma, bool horizontal, int profile, int scale) {
    std::array<float, 12> row{};
    if (profile == 0) {
        row.fill(1.0f);
        return row;
    }
    const ScaleRule& rule = scaleRule(luma, horizontal);
    const int N = rule.N[profile], M = rule.M[profile][scale];
    for (int k = 0; k < M; ++k) {
        double taper = 1.0;
        if (luma && M != N) {
            if (M == 4 && k == 3) taper = 0.75;
            if (M == 8 && k == 6) taper = 0.875;
            if (M == 8 && k == 7) taper = 0.625;
        }
        row[size_t(k)] = float(butterflyPrescale(M, k) * std::sqrt(double(M) / N) * taper);
    }
    return row;
}

// The SingleStream prescales: the 8x8 luma factor of (u, v) is the product
// of the two float P8 values (0.125 exactly where both are DC or 4), the
// chroma factor of u the float P8 value halved.
inline float singleStreamLumaPrescale(int u, int v) {
    const bool dcPair = (u == 0 || u == 4) && (v == 0 || v == 4);
    return dcPair ? 0.125f : float(butterflyPrescale(8, u)) * float(butterflyPrescale(8, v));
}
inline float singleStreamChromaPrescale(int u) { return float(butterflyPrescale(8, u)) / 2.0f; }

// ---------------------------------------------------------------------------
// The samples of a decode kernel's blocks, row by row (width x height), from
// the block's coefficients (index u * H + v).

struct BlockSamples {
    int width = 0, height = 0;
    std::vector<int> samples;
};

inline Pass passOf(int points, bool vertical) {
    switch (points) {
        case 12: return Pass::B12;
        case 8: return Pass::B8;
        case 6: return Pass::B6;
        case 4: return Pass::B4;
        case 2: return Pass::B2;
        case 1: if (vertical) return Pass::Point; break;
    }
    throw std::invalid_argument("no pass of this many points");
}

// A multi-stream block of U horizontal by H vertical frequencies at the
// kernel's (profile, scale): the butterflies of those sizes, the scale rows
// of the rule. (MultiStream8x8 at Eighth has its own forms, not this.)
inline BlockSamples multiStreamSamples(const int16_t* coeffs, int U, int H, bool luma, int profile, int scale) {
    const std::array<float, 12> h = scaleRow(luma, true, profile, scale);
    const std::array<float, 12> v = scaleRow(luma, false, profile, scale);
    BlockSamples out;
    const std::vector<float> values = twoPass(coeffs, U, H, passOf(U, false), passOf(H, true), h.data(), false,
                                              v.data(), out.width, out.height);
    for (float x : values) out.samples.push_back(luma ? roundLuma(x) : roundChroma(x));
    return out;
}

// A SingleStream luma block (64 coefficients, index 8u + v) at a scale.
inline BlockSamples singleStreamLumaSamples(const int16_t* coeffs, int scale) {
    BlockSamples out;
    if (scale == 3) {
        const float t = float(coeffs[0]) * 0.125f + 2048.5f;
        out.width = out.height = 1;
        out.samples.push_back(t > 4095.0f ? 4095 : int(std::trunc(t < 0.0f ? 0.0f : t)));
        return out;
    }
    std::vector<float> prescale(64);
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) prescale[size_t(8 * u + v)] = singleStreamLumaPrescale(u, v);
    const Pass rows[3] = {Pass::B8, Pass::R8To4, Pass::R8To2First};
    const Pass columns[3] = {Pass::B8, Pass::R8To4, Pass::R8To2Second};
    const std::vector<float> values = twoPass(coeffs, 8, 8, rows[scale], columns[scale],
                                              scale == 0 ? prescale.data() : nullptr, true, nullptr, out.width,
                                              out.height);
    for (float x : values) out.samples.push_back(roundLuma(x));
    return out;
}

// A SingleStream colour-difference block (32 coefficients, index 4u + v).
inline BlockSamples singleStreamChromaSamples(const int16_t* coeffs, int scale) {
    BlockSamples out;
    if (scale == 3) {
        // The means over the two 4x4 halves, from F_u = coeffs[4u].
        const float f0 = coeffs[0], f1 = coeffs[4], f3 = coeffs[12], f5 = coeffs[20], f7 = coeffs[28];
        const float dc = f0 * 0.17677669f;
        const float k3 = 0.112497024f * 0.5f;
        float inner = f3 * k3;
        inner = inner + f7 * 0.031862225f;
        float s = f5 * 0.037584055f;
        s = s - inner;
        s = s + f1 * 0.16018221f;
        out.width = 2;
        out.height = 1;
        out.samples = {roundChromaExact(s + dc), roundChromaExact(dc - s)};
        return out;
    }
    std::vector<float> prescale(8);
    for (int u = 0; u < 8; ++u) prescale[size_t(u)] = singleStreamChromaPrescale(u);
    const bool reduced = scale == 2;
    const std::vector<float> values =
        twoPass(coeffs, 8, 4, reduced ? Pass::R8To4 : Pass::B8, reduced ? Pass::R4To2 : Pass::B4Rotation,
                reduced ? nullptr : prescale.data(), false, nullptr, out.width, out.height);
    for (float x : values) out.samples.push_back(roundChroma(x));
    return out;
}

}  // namespace vantorix::test::reference
