// Plain scalar statements of the colour kernels of the finishing chain, one
// pixel at a time, for checking the vector kernels and the chain that calls
// them. Every operation is one single-precision step, left to right as each
// formula reads (the tests build with -ffp-contract=off); every minimum,
// maximum and comparison keeps its written operand order, with the
// processor's rule min(x, y) = x < y ? x : y and max(x, y) = x > y ? x : y:
// a NaN or a pair of zeros gives the second operand.
//
// Nothing here calls the module: the statements are written from the kernels'
// contracts, not from their code.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "vantorix/ProcessingState.h"

namespace vantorix::test {

struct Rgb {
    float r, g, b;
};

namespace reference {

inline float min(float x, float y) { return x < y ? x : y; }
inline float max(float x, float y) { return x > y ? x : y; }

// Truncation toward zero to a signed 32-bit integer, as the processor's
// truncating conversion does it: NaN, ±∞ and every value outside the i32
// range give INT32_MIN (−2147483648.0 itself is in range and gives it too).
inline int32_t truncToInt32(float x) {
    if (!(x >= -2147483648.0f && x < 2147483648.0f)) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// The bit pattern of x, with every NaN replaced by the one quiet NaN
// 0x7fc00000. Which NaN payload survives an operation with two NaN operands
// depends on the operand order the compiler picks for a commutative scalar
// operation, so outputs are compared bit for bit after this mapping: signed
// zeros, infinities and every finite value still have to match exactly.
inline uint32_t canonicalBits(float x) {
    if (std::isnan(x)) return 0x7fc00000u;
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The channel of v numbered c (0 r, 1 g, 2 b); c must be 0, 1 or 2.
inline float& channel(Rgb& v, int c) { return c == 0 ? v.r : c == 1 ? v.g : v.b; }
inline float channel(const Rgb& v, int c) { return c == 0 ? v.r : c == 1 ? v.g : v.b; }

inline float cornerValue(const CornerEntry& e, int c) { return c == 0 ? e.r : c == 1 ? e.g : e.b; }

// ---------------------------------------------------------------------------
// Six-vertex colour transform
//
//   hi  = max(max(R, G), B)
//   lo  = min(min(R, G), B)
//   mid = max(min(R, G), min(max(R, G), B))        (the median)
//   p   = the first channel, in the order R, G, B, equal to hi (B if none is)
//   q   = the last channel, in the order R, G, B, equal to lo (R if none is)
//   out.c = (T[3 + q].c·(mid − lo) + T[p].c·(hi − mid)) + lo
// Equality is the ordered compare (−0 equals +0, NaN equals nothing); the
// "if none is" defaults only matter for a NaN channel.
inline Rgb cornerTransform(Rgb in, const CornerTable& t) {
    const float v[3] = {in.r, in.g, in.b};
    const float hi = max(max(v[0], v[1]), v[2]);
    const float lo = min(min(v[0], v[1]), v[2]);
    const float mid = max(min(v[0], v[1]), min(max(v[0], v[1]), v[2]));
    int p = 2;
    for (int c = 0; c < 3; ++c) {
        if (v[c] == hi) {
            p = c;
            break;
        }
    }
    int q = 0;
    for (int c = 2; c >= 0; --c) {
        if (v[c] == lo) {
            q = c;
            break;
        }
    }
    const float lowSpan = mid - lo;
    const float highSpan = hi - mid;
    Rgb out;
    for (int c = 0; c < 3; ++c) {
        const float secondary = cornerValue(t.corners[3 + q], c) * lowSpan;
        const float primary = cornerValue(t.corners[p], c) * highSpan;
        channel(out, c) = (secondary + primary) + lo;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Blend of two transforms, weight measured on a

inline constexpr float kSaturationEpsilon = 1e-4f;  // the f32 9.99999975e-05

inline float saturationBlendWeight(Rgb a, const SaturationBlendParams& p, float blackOffset) {
    const float x0 = a.r - blackOffset;
    const float x1 = a.g - blackOffset;
    const float x2 = a.b - blackOffset;
    float level = (x1 + x0) + x2;
    if (!(level > kSaturationEpsilon)) level = kSaturationEpsilon;
    const float hi = max(x0, max(x1, x2));
    const float lo = min(x0, min(x1, x2));
    const float s = (((hi + level) - lo * 4.0f) / level) * 0.5f;
    float q;
    if (s > p.saturationThreshold) {
        q = (p.saturationSlope * s + p.saturationOffset) / s;
    } else {
        q = s / s;
    }
    if (!(s > 0.0f)) q = 1.0f;
    const float levelFactor = max(min(p.levelSlope * level + p.levelOffset, 1.0f), 0.0f);
    return (1.0f - ((q - 1.0f) * levelFactor + 1.0f)) * p.strength;
}

inline Rgb saturationBlend(Rgb a, Rgb b, const SaturationBlendParams& p, float blackOffset) {
    const float w = saturationBlendWeight(a, p, blackOffset);
    Rgb out;
    out.r = (b.r - a.r) * w + a.r;
    out.g = (b.g - a.g) * w + a.g;
    out.b = (b.b - a.b) * w + a.b;
    return out;
}

// ---------------------------------------------------------------------------
// Highlight reconstruction, then gains and offsets without a ceiling
//
// The reference value is taken once, before the two rules. A rule whose
// target or source channel is outside 0..2 is skipped; a reference channel
// outside 0..2 skips both rules. The gains and offsets always follow.

inline bool validChannel(int32_t c) { return c >= 0 && c <= 2; }

inline float clipMeasure(float x, const ProcessingState& s) {
    return max(min(x * s.clipScale + s.clipOffset, 1.0f), 0.0f);
}

inline Rgb reconstructHighlights(Rgb in, const ProcessingState& s) {
    Rgb v = in;
    if (validChannel(s.referenceChannel)) {
        const float ref = channel(v, s.referenceChannel);
        for (int k = 0; k < 2; ++k) {
            const HighlightSource& rule = s.highlightSources[k];
            if (!validChannel(rule.targetChannel) || !validChannel(rule.sourceChannel)) continue;
            const float src = channel(v, rule.sourceChannel);
            const float tgt = channel(v, rule.targetChannel);
            const float cs = clipMeasure(src, s);
            const float e = 0.5f - cs * 0.5f;
            const float est = ((1.0f - e) * rule.referenceWeight) * ref + (rule.sourceWeight * e) * src;
            const float ct = clipMeasure(tgt, s);
            const float m = (1.0f - ct) * tgt + ct * est;
            if (est > tgt) channel(v, rule.targetChannel) = m;
        }
    }
    Rgb out;
    out.r = s.channelGains[0] * v.r + s.channelOffsets[0];
    out.g = s.channelGains[1] * v.g + s.channelOffsets[1];
    out.b = s.channelGains[2] * v.b + s.channelOffsets[2];
    return out;
}

// ---------------------------------------------------------------------------
// Output lookups in the 32768 f32 entries of the output table

inline float lookupLutLinear(float x, float scale, const float* table) {
    float v = x * scale;
    v = max(v, 0.0f);
    v = min(v, 32766.0f);
    const int32_t i = truncToInt32(v);
    const float f = v - static_cast<float>(i);
    return (table[i + 1] - table[i]) * f + table[i];
}

inline float lookupLutNearest(float x, float scale, const float* table) {
    float v = x * scale;
    v = max(v, 0.0f);
    v = min(v, 32767.0f);
    return table[truncToInt32(v)];
}

// ---------------------------------------------------------------------------
// Tetrahedral 3D lookup in N × N × N nodes of three f32, blue fastest
// (N in 2..894)

inline constexpr float kLut3DInputMax = 0.9999f;  // the f32 0.999899983

inline Rgb applyLut3D(Rgb in, const float* lut3d, int n) {
    const float x[3] = {max(min(in.r, kLut3DInputMax), 0.0f), max(min(in.g, kLut3DInputMax), 0.0f),
                        max(min(in.b, kLut3DInputMax), 0.0f)};
    const float scale = static_cast<float>(n - 1);
    int32_t i[3];
    float f[3];
    for (int c = 0; c < 3; ++c) {
        const float p = scale * x[c];
        i[c] = truncToInt32(p);
        f[c] = p - static_cast<float>(i[c]);
    }
    const float fR = f[0], fG = f[1], fB = f[2];
    const int k = (fB < fG ? 1 : 0) + (fR < fB ? 2 : 0) + (fG < fR ? 4 : 0);

    // The case table: offsets of V1 and V2 and the four weights.
    int v1[3], v2[3];
    float w0, w1, w2, w3;
    auto set = [&](int r1, int g1, int b1, int r2, int g2, int b2) {
        v1[0] = r1, v1[1] = g1, v1[2] = b1;
        v2[0] = r2, v2[1] = g2, v2[2] = b2;
    };
    switch (k) {
        case 0:
        case 2:
            set(0, 0, 1, 0, 1, 1);
            w1 = fB - fG, w2 = fG - fR, w0 = 1.0f - fB, w3 = fR;
            break;
        case 1:
            set(0, 1, 0, 1, 1, 0);
            w1 = fG - fR, w2 = fR - fB, w0 = 1.0f - fG, w3 = fB;
            break;
        case 4:
            set(1, 0, 0, 1, 0, 1);
            w1 = fR - fB, w2 = fB - fG, w0 = 1.0f - fR, w3 = fG;
            break;
        case 5:
            set(1, 0, 0, 1, 1, 0);
            w1 = fR - fG, w2 = fG - fB, w0 = 1.0f - fR, w3 = fB;
            break;
        case 6:
            set(0, 0, 1, 1, 0, 1);
            w1 = fB - fR, w2 = fR - fG, w0 = 1.0f - fB, w3 = fG;
            break;
        default:  // 3, and 7, which the comparisons never give
            set(0, 1, 0, 0, 1, 1);
            w1 = fG - fB, w2 = fB - fR, w0 = 1.0f - fG, w3 = fR;
            break;
    }
    auto node = [&](int dr, int dg, int db) {
        const int32_t index = ((int32_t(i[0] + dr) * n + (i[1] + dg)) * n + (i[2] + db)) * 3;
        return lut3d + index;
    };
    const float* n0 = node(0, 0, 0);
    const float* n1 = node(v1[0], v1[1], v1[2]);
    const float* n2 = node(v2[0], v2[1], v2[2]);
    const float* n3 = node(1, 1, 1);
    Rgb out;
    for (int c = 0; c < 3; ++c) {
        channel(out, c) = ((w0 * n0[c] + w1 * n1[c]) + w2 * n2[c]) + w3 * n3[c];
    }
    return out;
}

}  // namespace reference

}  // namespace vantorix::test
