// The one-dimensional passes of the inverse transforms.
//
// Each pass is a type with
//   inputs   number of frequencies it takes (x0 .. x[inputs - 1])
//   outputs  number of samples it produces (o0 .. o[outputs - 1], in order)
//   reads    bit k set when xk is used; the others are never looked at
//   run(x, o) over a lane type V: float, or simd::Float4 for four independent
//            transforms at once.
// Inputs arrive already multiplied by the pass's prescale. Every line is one
// single-precision operation in source order: sums bracketed as in the code,
// products of two constants formed first as one constant, nothing fused or
// reassociated. That order is the contract that makes samples bit-exact at
// any vector width; do not "simplify" an expression here.
#pragma once

#include <cstdint>

#include "common/Attributes.h"

namespace vantorix::decoder {

// The Arai-Agui-Nakajima butterflies for 8 points; inputs multiplied by P8
// first make it the orthonormal inverse DCT.
struct Butterfly8 {
    static constexpr int inputs = 8;
    static constexpr int outputs = 8;
    static constexpr uint32_t reads = 0xff;

    template <class V>
    static VANTORIX_INLINE void run(const V* x, V* o) {
        const V a = x[0] + x[4];
        const V b = x[0] - x[4];
        const V c = x[2] + x[6];
        const V d = (x[2] - x[6]) * 1.4142135f - c;
        const V e0 = a + c;
        const V e3 = a - c;
        const V e1 = b + d;
        const V e2 = b - d;
        const V z13 = x[5] + x[3];
        const V z10 = x[5] - x[3];
        const V z11 = x[1] + x[7];
        const V z12 = x[1] - x[7];
        const V t7 = z11 + z13;
        const V t11 = (z11 - z13) * 1.4142135f;
        const V z5 = (z10 + z12) * 1.847759f;
        const V t12 = z5 - z10 * 2.613126f;
        const V t6 = t12 - t7;
        const V t5 = t11 - t6;
        const V t10 = z12 * 1.0823922f - z5;
        const V t4 = t10 + t5;
        o[0] = e0 + t7;
        o[7] = e0 - t7;
        o[1] = e1 + t6;
        o[6] = e1 - t6;
        o[2] = e2 + t5;
        o[5] = e2 - t5;
        o[3] = e3 - t4;
        o[4] = e3 + t4;
    }
};

// Orthonormal 4-point inverse DCT for inputs prescaled by P4.
struct Butterfly4 {
    static constexpr int inputs = 4;
    static constexpr int outputs = 4;
    static constexpr uint32_t reads = 0xf;

    template <class V>
    static VANTORIX_INLINE void run(const V* x, V* o) {
        const V p = (x[1] - x[3]) * 0.70710677f;
        const V q = (x[1] + x[3]) + p;
        const V e0 = x[0] + x[2];
        const V e1 = x[0] - x[2];
        o[0] = e0 + q;
        o[1] = e1 + p;
        o[2] = e1 - p;
        o[3] = e0 - q;
    }
};

// Orthonormal 4-point inverse DCT for inputs all prescaled by 1/2 (the
// single-stream chroma columns, whose prescale already holds that half).
struct Butterfly4Rotation {
    static constexpr int inputs = 4;
    static constexpr int outputs = 4;
    static constexpr uint32_t reads = 0xf;

    template <class V>
    static VANTORIX_INLINE void run(const V* x, V* o) {
        const V e0 = x[0] + x[2];
        const V e1 = x[0] - x[2];
        const V r0 = x[1] * 1.306563f + x[3] * 0.5411961f;
        const V r1 = x[1] * 0.5411961f - x[3] * 1.306563f;
        o[0] = e0 + r0;
        o[1] = e1 + r1;
        o[2] = e1 - r1;
        o[3] = e0 - r0;
    }
};

struct Butterfly2 {
    static constexpr int inputs = 2;
    static constexpr int outputs = 2;
    static constexpr uint32_t reads = 0x3;

    template <class V>
    static VANTORIX_INLINE void run(const V* x, V* o) {
        o[0] = x[0] + x[1];
        o[1] = x[0] - x[1];
    }
};

// Orthonormal 12-point inverse DCT for inputs prescaled by P12 (DC gain 2,
// input k gain 2 cos(k pi / 24)).
struct Butterfly12 {
    static constexpr int inputs = 12;
    static constexpr int outputs = 12;
    static constexpr uint32_t reads = 0xfff;

    template <class V>
    static VANTORIX_INLINE void run(const V* x, V* o) {
        constexpr float kRotation = 0.70710677f * 0.8660254f;  // one constant, rounded once
        const V s1 = x[11] + x[5];
        const V s2 = x[3] + s1;
        const V s3 = x[7] + x[1];
        const V s4 = x[9] + s3;
        const V s5 = s2 + s4;
        const V s6 = (s2 - s4) * 0.70710677f;
        const V s8 = s5 + s6;
        const V s9 = x[10] + x[2];
        const V s10 = x[6] + s9;
        const V s12 = (x[0] + x[8]) * 2.0f;
        const V s13 = s10 + s12;
        const V s14 = s8 + s13;
        const V s15 = x[5] - x[11];
        const V s16 = x[1] - x[7];
        const V s18 = (s15 + s16) * kRotation;
        const V s20 = (x[2] - x[10]) * 0.8660254f;
        const V s21 = s18 + s20;
        const V s22 = s1 * -1.5f;
        const V s23 = s3 * -1.5f;
        const V s25 = (s22 - s23) * 0.70710677f;
        const V s26 = x[8] * -1.5f;
        const V s27 = x[4] * -1.5f;
        const V s28 = s26 - s27;
        const V s29 = s25 + s28;
        const V s30 = s21 + s29;
        o[0] = s14 + s30;
        const V s32 = s12 - s10;
        const V s33 = s6 + s32;
        const V s35 = s27 + s26;
        const V s36 = s9 * -1.5f;
        const V s37 = s35 - s36;
        const V s39 = (s15 - s16) * 0.8660254f;
        const V s40 = s37 - s39;
        o[1] = (s33 + s30) + s40;
        const V s42 = s32 - s6;
        o[2] = s42 + s40;
        const V s44 = s36 + s35;
        const V s45 = s22 + s23;
        const V s47 = s13 - s8;
        o[3] = (s44 - s45) + s47;
        const V s49 = s28 - s25;
        const V s50 = s20 - s18;
        const V s51 = s49 - s50;
        o[4] = o[3] + s51;
        o[5] = s42 + s51;
        const V s54 = s29 - s21;
        o[6] = s33 + s54;
        o[8] = (s44 + s45) + s14;
        o[7] = o[8] + s54;
        const V s59 = s39 + s37;
        o[9] = s33 + s59;
        const V s62 = s50 + s49;
        o[10] = (s42 + s59) + s62;
        o[11] = s47 + s62;
    }
};

// Orthonormal 6-point inverse DCT for inputs prescaled by P6 (input k gain
// 2 cos(k pi / 12)).
struct Butterfly6 {
    static constexpr int inputs = 6;
    static constexpr int outputs = 6;
    static constexpr uint32_t reads = 0x3f;

    template <class V>
    static VANTORIX_INLINE void run(const V* x, V* o) {
        const V a2 = (x[0] + x[4]) * 2.0f;
        const V a3 = x[5] + x[1];
        const V a4 = x[3] + a3;
        const V a5 = a2 + a4;
        const V a7 = (x[4] - x[2]) * 1.5f;
        const V a9 = (x[1] - x[5]) * 0.8660254f;
        o[0] = a5 - (a7 - a9);
        const V a12 = a2 - a4;
        const V a13 = a12 - a7;
        const V a15 = a3 * 1.5f;
        const V a17 = (x[4] + x[2]) * 1.5f;
        const V a18 = a15 - a17;
        o[1] = (a9 + a13) + a18;
        o[2] = a18 + a12;
        o[3] = (a5 - a15) - a17;
        o[4] = o[3] - (a9 + a7);
        o[5] = a13 - a9;
    }
};

// Eight unscaled coefficients to four outputs, output i being the average of
// the 8-point orthonormal inverse DCT's samples 2i and 2i + 1. x4's basis
// averages to zero over every pair, so it is not read.
struct Reduce8To4 {
    static constexpr int inputs = 8;
    static constexpr int outputs = 4;
    static constexpr uint32_t reads = 0xef;

    template <class V>
    static VANTORIX_INLINE void run(const V* x, V* o) {
        const V dc = x[0] * 0.35355338f;
        const V e = x[2] * 0.32664075f + x[6] * -0.13529903f;
        const V a = ((x[3] * 0.15909483f + x[1] * 0.45306373f) + x[5] * -0.10630376f) + x[7] * -0.09011998f;
        const V b = ((x[3] * -0.38408887f + x[1] * 0.18766513f) + x[5] * 0.25664f) + x[7] * -0.037328918f;
        const V t10 = dc + e;
        const V t12 = dc - e;
        o[0] = t10 + a;
        o[1] = t12 + b;
        o[2] = t12 - b;
        o[3] = t10 - a;
    }
};

// Eight unscaled coefficients to two outputs, output i being the average of
// the 8-point orthonormal inverse DCT's samples 4i … 4i + 3 (x2, x4 and x6
// drop out). Row form, used for the horizontal pass.
struct Reduce8To2Rows {
    static constexpr int inputs = 8;
    static constexpr int outputs = 2;
    static constexpr uint32_t reads = 0xab;

    template <class V>
    static VANTORIX_INLINE void run(const V* x, V* o) {
        const V dc = x[0] * 0.35355338f;
        const V a = ((x[1] * 0.32036445f - x[3] * 0.112497024f) + x[5] * 0.07516811f) - x[7] * 0.06372445f;
        o[0] = a + dc;
        o[1] = dc - a;
    }
};

// The same means with the additions in the column order, used for the
// vertical pass; the two orders round differently, so both exist.
struct Reduce8To2Columns {
    static constexpr int inputs = 8;
    static constexpr int outputs = 2;
    static constexpr uint32_t reads = 0xab;

    template <class V>
    static VANTORIX_INLINE void run(const V* x, V* o) {
        const V d0 = x[0] * 0.35355338f;
        const V d1 = x[1] * 0.32036445f;
        const V d3 = x[3] * 0.112497024f;
        const V d5 = x[5] * 0.07516811f;
        const V d7 = x[7] * 0.06372445f;
        o[0] = (((d0 + d1) - d3) + d5) - d7;
        o[1] = (((d0 - d1) + d3) - d5) + d7;
    }
};

// Four unscaled coefficients to two outputs, output i being the average of
// the 4-point orthonormal inverse DCT's samples 2i and 2i + 1 (x2 drops out).
struct Reduce4To2 {
    static constexpr int inputs = 4;
    static constexpr int outputs = 2;
    static constexpr uint32_t reads = 0xb;

    template <class V>
    static VANTORIX_INLINE void run(const V* x, V* o) {
        o[0] = (x[1] * 0.46193975f + x[0] * 0.5f) - x[3] * 0.19134171f;
        o[1] = (x[0] * 0.5f - x[1] * 0.46193975f) + x[3] * 0.19134171f;
    }
};

}  // namespace vantorix::decoder
