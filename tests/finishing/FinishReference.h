// A plain scalar statement of the whole finishing chain and of the ten output
// layouts, one pixel at a time, for checking finishBlock and the pipelines
// that end in it. Every operation is one single-precision step in the order
// written (the tests build with -ffp-contract=off); minima, maxima and
// comparisons keep their written operand order with the processor's rule
// (min / max of ColourReference.h: a NaN or a pair of zeros yields the
// second operand); clamp(x, lo, hi) is max(min(x, hi), lo).
//
// Nothing here calls the module.
//
// finishBlock(slot, state, lut3d, lut3dSize, planeSize, out, y, c1, c2)
// finishes the 16 pixels whose Y, C1, C2 are y[i], c1[i], c2[i] (the 16-bit
// form's samples converted exactly, or the float form's block lanes: pixel i
// is lane i of first8 for i < 8, lane i − 8 of last8 otherwise) with the
// flags, lutShift and lutScale of the state itself, and writes exactly the
// run's footprint at out in the layout of the format slot (0..9, the order of
// kPipelineFormats); planar formats get 16 values in each plane, planeSize
// values apart.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tests/finishing/ColourReference.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::test {

namespace reference {

// ---------------------------------------------------------------------------
// The ten layouts, by slot

struct Layout {
    int bytesPerComponent;  // 1, 2 or 4
    int channels;           // 3, or 4 with a constant alpha
    bool blueFirst;         // B, G, R (, A)
    bool planar;            // three planes R, G, B
    bool isFloat;           // f32 components
};

inline constexpr Layout kLayouts[10] = {
    {1, 4, false, false, false},  // 'rgba' RgbaU8
    {1, 4, true, false, false},   // 'bgra' BgraU8
    {2, 3, false, false, false},  // '16il' RgbU16
    {2, 4, false, false, false},  // '16al' RgbaU16
    {2, 4, true, false, false},   // '16la' BgraU16
    {2, 3, false, true, false},   // '16pl' RgbU16Planar
    {4, 3, false, false, true},   // 'f32s' RgbF32
    {4, 4, false, false, true},   // 'f32l' RgbaF32
    {4, 4, true, false, true},    // 'f32a' BgraF32
    {4, 3, false, true, true},    // 'f32p' RgbF32Planar
};

// Byte offset of component `channel` (0 R, 1 G, 2 B, 3 alpha) of pixel p.
inline size_t componentOffset(int slot, int p, int channel, uint32_t planeSize) {
    const Layout& l = kLayouts[slot];
    if (l.planar) return (size_t(channel) * planeSize + size_t(p)) * size_t(l.bytesPerComponent);
    int position = channel;
    if (l.blueFirst && channel != 3) position = 2 - channel;
    return (size_t(p) * size_t(l.channels) + size_t(position)) * size_t(l.bytesPerComponent);
}

// The bytes that one run (16 pixels) covers: in each of the three planes for
// the planar formats, in the one buffer for the others.
inline size_t runBytesPerPlane(int slot) {
    const Layout& l = kLayouts[slot];
    return size_t(16) * size_t(l.bytesPerComponent) * size_t(l.planar ? 1 : l.channels);
}

inline void writeLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int b = 0; b < bytes; ++b) at[b] = uint8_t(value >> (8 * b));
}

inline uint32_t floatBits(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// ---------------------------------------------------------------------------
// Conversions and lookups of the stores

// Rounding to the nearest signed 32-bit integer, ties to even, as the
// processor's conversion under its default rounding mode: NaN, ±∞ and values
// outside the i32 range give INT32_MIN.
inline int32_t roundToInt32(float x) {
    if (!(x >= -2147483648.0f && x < 2147483648.0f)) return INT32_MIN;
    const double floor = std::floor(double(x));
    const double fraction = double(x) - floor;  // exact in double
    double r = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0)) r += 1.0;
    return int32_t(r);
}

// Arithmetic shift right of t by s (s ≥ 31 acts as 31): floor(t / 2^s).
inline int32_t shiftRight(int32_t t, uint32_t s) {
    const uint32_t c = s > 31u ? 31u : s;
    const int64_t d = int64_t(1) << c;
    int64_t q = int64_t(t) / d;
    if (int64_t(t) % d != 0 && t < 0) --q;
    return int32_t(q);
}

// The OutputLut index of the integer route for x.
inline int32_t codeIndex(float x, uint32_t lutShift) {
    int32_t t = shiftRight(truncToInt32(x), lutShift);
    if (t < 0) t = 0;
    if (t > 32767) t = 32767;
    return t;
}

inline int64_t saturate(int64_t x, int64_t lo, int64_t hi) { return x < lo ? lo : x > hi ? hi : x; }

// ---------------------------------------------------------------------------
// The chain, one pixel

inline float clamp(float x, float lo, float hi) { return max(min(x, hi), lo); }

inline bool lut3DUsable(const float* lut3d, uint32_t size) { return lut3d != nullptr && size >= 2 && size <= 894; }

// Steps 2 to 6 (roll-off to colour transform) of one pixel. jointGreen
// selects the G association Y + k1·(C1 + C2).
inline Rgb finishColour(const ProcessingState& s, bool jointGreen, float y, float c1, float c2) {
    const uint32_t flags = s.flags;
    if (flags & HighlightChromaRolloff) {
        const HighlightRolloffParams& p = s.rolloff;
        const float d = y - s.rolloffLumaOffset;
        const float i = clamp((d - p.start) * p.rate, 0.0f, 1.0f);
        const float w = clamp(p.weightBase + p.weightGain * i, 0.0f, 1.0f);
        c1 = (p.c1PerLuma * d - c1) * w + c1;
        c2 = (p.c2PerLuma * d - c2) * w + c2;
    }

    const float k0 = s.rgbOwnWeight, k1 = s.rgbCrossWeight;
    float v[3];
    v[0] = (y + k1 * c1) + k0 * c2;
    v[1] = jointGreen ? y + k1 * (c1 + c2) : (y + k1 * c1) + k1 * c2;
    v[2] = (y + k0 * c1) + k1 * c2;
    for (float& x : v) x = clamp(x, 0.0f, s.rgbCeiling);

    if ((flags & KneeCurveOnPlanes) == 0) {
        const KneeCurve& k = s.knee;
        for (float& x : v) {
            const float bent = x < k.threshold ? k.lowSlope * x + k.lowOffset
                                               : (k.highSquare * x + k.highSlope) * x + k.highOffset;
            x = clamp(bent, 0.0f, s.kneeCeiling);
        }
    }

    Rgb rgb{v[0], v[1], v[2]};
    if (flags & HighlightReconstruction) {
        rgb = reconstructHighlights(rgb, s);
    } else {
        for (int c = 0; c < 3; ++c)
            channel(rgb, c) = min(s.channelGains[c] * channel(rgb, c) + s.channelOffsets[c], s.gainCeiling);
    }

    if (flags & CornerTransformBlend) {
        const Rgb b = cornerTransform(rgb, s.secondaryCorners);
        const Rgb a = cornerTransform(rgb, s.primaryCorners);
        rgb = saturationBlend(a, b, s.blend, s.blendBlackOffset);
    } else {
        rgb = cornerTransform(rgb, s.primaryCorners);
    }
    return rgb;
}

// Steps 8 to 11 (the float route up to the store) of one pixel.
inline Rgb floatRoute(const ProcessingState& s, const float* lut3d, uint32_t lut3dSize, Rgb rgb) {
    const uint32_t flags = s.flags;
    const float* table = s.outputLut.values;
    for (int c = 0; c < 3; ++c) {
        const float x = channel(rgb, c) * s.lutScale;
        channel(rgb, c) = (flags & InterpolateOutputLut) ? lookupLutLinear(x, 1.0f, table)
                                                            : lookupLutNearest(x, 1.0f, table);
    }
    if (flags & MixAndExpandRange) {
        const float m = s.channelMix;
        const float scale = 256.0f / 219.0f;    // the f32 1.16894972
        const float offset = -16.0f / 219.0f;   // the f32 -0.0730593577
        const float r = rgb.r, g = rgb.g, b = rgb.b;
        rgb.r = (r + m * ((g - r) - (r - b))) * scale + offset;
        rgb.g = (g + m * ((b - g) - (g - r))) * scale + offset;
        rgb.b = (b + m * ((r - b) - (b - g))) * scale + offset;
    }
    if ((flags & ApplyLut3D) && lut3DUsable(lut3d, lut3dSize)) rgb = applyLut3D(rgb, lut3d, int(lut3dSize));
    return rgb;
}

// ---------------------------------------------------------------------------
// The stores

// Writes the components of pixel p (stored[0..2] R, G, B as the layout's
// integer or f32 bit pattern; the alpha is the format's maximum).
inline void writePixel(int slot, uint32_t planeSize, uint8_t* out, int p, const uint32_t stored[3]) {
    const Layout& layout = kLayouts[slot];
    const uint32_t alpha = layout.isFloat ? floatBits(1.0f) : layout.bytesPerComponent == 1 ? 255u : 65535u;
    for (int c = 0; c < layout.channels; ++c)
        writeLittleEndian(out + componentOffset(slot, p, c, planeSize), c < 3 ? stored[c] : alpha,
                             layout.bytesPerComponent);
}

// The float route's store of 16 finished pixels: 8- and 16-bit formats
// x·255 or x·65535 rounded to nearest (ties to even), then max with 0 and min
// with the top; f32 formats the value's bits.
inline void storeDirect(int slot, uint32_t planeSize, uint8_t* out, const Rgb values[16]) {
    const Layout& layout = kLayouts[slot];
    const int64_t top = layout.bytesPerComponent == 1 ? 255 : 65535;
    const float scale = layout.bytesPerComponent == 1 ? 255.0f : 65535.0f;
    for (int p = 0; p < 16; ++p) {
        uint32_t stored[3];
        for (int c = 0; c < 3; ++c) {
            const float x = channel(values[p], c);
            if (layout.isFloat) {
                stored[c] = floatBits(x);
            } else {
                int64_t v = roundToInt32(x * scale);
                v = v > 0 ? v : 0;  // max with 0, then min with the top
                v = v < top ? v : top;
                stored[c] = uint32_t(v);
            }
        }
        writePixel(slot, planeSize, out, p, stored);
    }
}

// The integer route's store of 16 finished pixels through the 32768-entry
// table: 8- and 16-bit formats the code at codeIndex(x, lutShift), read as
// a signed 32-bit value and saturated to 0..255 or 0..65535; f32 formats the
// linear lookup at x·lutScale in the table read as f32.
inline void storeLut(int slot, uint32_t planeSize, uint32_t lutShift, float lutScale, const OutputLut& table,
                        uint8_t* out, const Rgb values[16]) {
    const Layout& layout = kLayouts[slot];
    const int64_t top = layout.bytesPerComponent == 1 ? 255 : 65535;
    for (int p = 0; p < 16; ++p) {
        uint32_t stored[3];
        for (int c = 0; c < 3; ++c) {
            const float x = channel(values[p], c);
            if (layout.isFloat) {
                stored[c] = floatBits(lookupLutLinear(x, lutScale, table.values));
            } else {
                const uint32_t code = table.codes[codeIndex(x, lutShift)];
                stored[c] = uint32_t(saturate(int64_t(int32_t(code)), 0, top));
            }
        }
        writePixel(slot, planeSize, out, p, stored);
    }
}

// ---------------------------------------------------------------------------
// The whole run

inline void finishBlock(int slot, const ProcessingState& state, const float* lut3d, uint32_t lut3dSize,
                                 uint32_t planeSize, uint8_t* out, const float y[16], const float c1[16],
                                 const float c2[16]) {
    const bool jointGreen = slot == 2 || slot == 5;  // RgbU16, RgbU16Planar
    Rgb values[16];
    for (int p = 0; p < 16; ++p) values[p] = finishColour(state, jointGreen, y[p], c1[p], c2[p]);
    if (state.flags & (MixAndExpandRange | ApplyLut3D)) {
        for (Rgb& v : values) v = floatRoute(state, lut3d, lut3dSize, v);
        storeDirect(slot, planeSize, out, values);
    } else {
        storeLut(slot, planeSize, state.lutShift, state.lutScale, state.outputLut, out, values);
    }
}

}  // namespace reference

}  // namespace vantorix::test
