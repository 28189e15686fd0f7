// The inverseTransform family: dequantised coefficient block -> samples of
// Y (u16, 0..4095, via roundLuma) or C1 / C2 (i16, -2048..2047, via
// roundChroma), at the block's coded size or reduced to its output size.
//
// Every member is an inline function so that the decode kernels, one template
// per (profile, scale), inline the member their shape needs. Common contract:
//   out          first sample of the block; row y starts at out + y * strideBytes
//                bytes. Exactly W_out samples are written in each of the H_out
//                rows, nothing else.
//   strideBytes  distance between output rows in bytes (2 * yStride or 2 * cStride).
//   coeffs       the block, column by column (index u * H + v); never written.
//                The samples depend only on the indices listed per member (a
//                reduced member may load others beside them, within the block).
//   hScale,      the block's TransformScaleTable rows (lumaScaleRows /
//   vScale       chromaScaleRows); multi-stream members only.
// Any 16-bit coefficient values are accepted; out-of-range results saturate
// in the output step. Reentrant, no state, no allocation.
//
// Arithmetic is single precision, one rounding per operation in the order the
// butterflies give, so the samples equal a scalar evaluation at any width.
//
// These members run on 4-lane vectors. The decode kernels call them for the
// reduced sizes; for the full-size 8x8, 8x4, 12x12 and 12x6 blocks they call
// the 8-lane members of InverseTransformLanes8.h, which give the same samples
// and are tested against these.
#pragma once

#include <cstdint>
#include <cstring>

#include "decoder/InverseTransform2D.h"
#include "decoder/InverseTransformButterflies.h"
#include "decoder/SampleRounding.h"
#include "decoder/TransformScaleTable.h"

namespace vantorix::decoder {

// ---------------------------------------------------------------------------
// Multi-stream members: separable, the row and column prescales (with the
// reduction factor sqrt(M / N) and the luma taper) taken from hScale / vScale.

// 12x12 Y from 144 coefficients (index 12u + v). MultiStream12x12 Full.
inline void inverseTransform12x12(uint16_t* out, int32_t strideBytes, const int16_t* coeffs, const float* hScale,
                                  const float* vScale) {
    using namespace transform_detail;
    transform2d<Butterfly12, Butterfly12, 12, RowPrescale::Frequency, true>(out, strideBytes, coeffs, hScale, vScale);
}

// 12 wide x 6 high C from 72 coefficients (6u + v). MultiStream12x12 Full.
inline void inverseTransform12x6(int16_t* out, int32_t strideBytes, const int16_t* coeffs, const float* hScale,
                                 const float* vScale) {
    using namespace transform_detail;
    transform2d<Butterfly12, Butterfly6, 6, RowPrescale::Frequency, true>(out, strideBytes, coeffs, hScale, vScale);
}

// 8x8 Y from 64 coefficients (8u + v). MultiStream8x8 Full; MultiStream12x12
// and MultiStream12x6 Half (8 rows from 6 coded ones there).
inline void inverseTransform8x8(uint16_t* out, int32_t strideBytes, const int16_t* coeffs, const float* hScale,
                                const float* vScale) {
    using namespace transform_detail;
    transform2d<Butterfly8, Butterfly8, 8, RowPrescale::Frequency, true>(out, strideBytes, coeffs, hScale, vScale);
}

// 8 wide x 4 high C from 32 coefficients (4u + v). The same three uses.
inline void inverseTransform8x4(int16_t* out, int32_t strideBytes, const int16_t* coeffs, const float* hScale,
                                const float* vScale) {
    using namespace transform_detail;
    transform2d<Butterfly8, Butterfly4, 4, RowPrescale::Frequency, true>(out, strideBytes, coeffs, hScale, vScale);
}

// 4x4 Y from 16 coefficients (4u + v). MultiStream8x8 Half; MultiStream12x12
// and MultiStream12x6 Quarter.
inline void inverseTransform4x4(uint16_t* out, int32_t strideBytes, const int16_t* coeffs, const float* hScale,
                                const float* vScale) {
    using namespace transform_detail;
    transform2d<Butterfly4, Butterfly4, 4, RowPrescale::Frequency, true>(out, strideBytes, coeffs, hScale, vScale);
}

// 4 wide x 2 high C from 8 coefficients (2u + v). The same three uses.
inline void inverseTransform4x2(int16_t* out, int32_t strideBytes, const int16_t* coeffs, const float* hScale,
                                const float* vScale) {
    using namespace transform_detail;
    transform2d<Butterfly4, Butterfly2, 2, RowPrescale::Frequency, true>(out, strideBytes, coeffs, hScale, vScale);
}

// 2x2 Y from 4 coefficients (2u + v). MultiStream8x8 Quarter; MultiStream12x12
// and MultiStream12x6 Eighth.
inline void inverseTransform2x2(uint16_t* out, int32_t strideBytes, const int16_t* coeffs, const float* hScale,
                                const float* vScale) {
    using namespace transform_detail;
    transform2d<Butterfly2, Butterfly2, 2, RowPrescale::Frequency, true>(out, strideBytes, coeffs, hScale, vScale);
}

// 2 wide x 1 high C from 2 coefficients (index u): one row pass, then the
// single vertical factor. The same three uses as inverseTransform2x2.
inline void inverseTransform2x1(int16_t* out, int32_t /*strideBytes*/, const int16_t* coeffs, const float* hScale,
                                const float* vScale) {
    const float x[2] = {float(coeffs[0]) * hScale[0], float(coeffs[1]) * hScale[1]};
    float w[2];
    Butterfly2::run<float>(x, w);
    out[0] = roundChroma(w[0] * vScale[0]);
    out[1] = roundChroma(w[1] * vScale[0]);
}

// ---------------------------------------------------------------------------
// SingleStream members: 8x8 luma and 8-wide x 4-high chroma blocks, their
// scaling in singleStreamPrescale / singleStreamChromaPrescale, the reduced
// sizes the mean of the full-size transform over each output sample's area.

// 8x8 Y from 64 coefficients (8u + v), each times singleStreamPrescale[u][v].
// SingleStream Full.
inline void inverseTransformSingle8x8(uint16_t* out, int32_t strideBytes, const int16_t* coeffs) {
    using namespace transform_detail;
    transform2d<Butterfly8, Butterfly8, 8, RowPrescale::Coefficient, false>(out, strideBytes, coeffs,
                                                                            &singleStreamPrescale[0][0], nullptr);
}

// 4x4 Y from coefficients 8u + v with u, v in {0, 1, 2, 3, 5, 6, 7}.
// SingleStream Half.
inline void inverseTransformSingle4x4(uint16_t* out, int32_t strideBytes, const int16_t* coeffs) {
    using namespace transform_detail;
    transform2d<Reduce8To4, Reduce8To4, 8, RowPrescale::None, false>(out, strideBytes, coeffs, nullptr, nullptr);
}

// 2x2 Y from coefficients 8u + v with u, v in {0, 1, 3, 5, 7}.
// SingleStream Quarter.
inline void inverseTransformSingle2x2(uint16_t* out, int32_t strideBytes, const int16_t* coeffs) {
    using namespace transform_detail;
    transform2d<Reduce8To2Rows, Reduce8To2Columns, 8, RowPrescale::None, false>(out, strideBytes, coeffs, nullptr,
                                                                                nullptr);
}

// 1x1 Y from the DC: float(coeffs[0]) * 0.125 + 2048.5, 4095 above 4095,
// otherwise raised to 0 and truncated. That is roundLuma of the DC times
// 0.125 for every 16-bit DC (the same holds for the multi-stream eighth-scale
// luma samples with their own factor). SingleStream Eighth.
inline void inverseTransformSingle1x1(uint16_t* out, int32_t /*strideBytes*/, const int16_t* coeffs) {
    out[0] = roundLuma(float(coeffs[0]) * 0.125f);
}

// 8 wide x 4 high C from 32 coefficients (4u + v), each times
// singleStreamChromaPrescale[u]. SingleStream Full and Half.
inline void inverseTransformSingle8x4(int16_t* out, int32_t strideBytes, const int16_t* coeffs) {
    using namespace transform_detail;
    transform2d<Butterfly8, Butterfly4Rotation, 4, RowPrescale::Frequency, false>(
        out, strideBytes, coeffs, singleStreamChromaPrescale, nullptr);
}

// SingleStream Quarter: a 4 x 2 C block from the coefficients 4u + v that
// matter, u = 0, 1, 2, 3, 5, 6, 7 and v = 0, 1, 3.
inline void inverseTransformSingle4x2(int16_t* out, int32_t strideBytes, const int16_t* coeffs) {
    using namespace transform_detail;
    transform2d<Reduce8To4, Reduce4To2, 4, RowPrescale::None, false>(out, strideBytes, coeffs, nullptr, nullptr);
}

// 2 wide x 1 high C, the means of the 8x4 block over its two 4x4 halves, from
// F_u = coeffs[4u], u in {0, 1, 3, 5, 7}; rounded exactly (roundChromaExact).
// SingleStream Eighth.
inline void inverseTransformSingle2x1(int16_t* out, int32_t /*strideBytes*/, const int16_t* coeffs) {
    constexpr float kF3 = 0.112497024f * 0.5f;  // one constant
    const float f0 = float(coeffs[0]);
    const float f1 = float(coeffs[4]);
    const float f3 = float(coeffs[12]);
    const float f5 = float(coeffs[20]);
    const float f7 = float(coeffs[28]);
    const float dc = f0 * 0.17677669f;
    const float s = (f5 * 0.037584055f - (f3 * kF3 + f7 * 0.031862225f)) + f1 * 0.16018221f;
    out[0] = roundChromaExact(s + dc);
    out[1] = roundChromaExact(dc - s);
}

}  // namespace vantorix::decoder
