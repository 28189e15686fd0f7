// The inverse transform members as the tests and the fuzz target drive them:
// each with its block layout, its passes for the scalar statement of
// InverseTransformReference.h, the scale rows it is used with, and a call.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "decoder/InverseTransform.h"
#include "decoder/InverseTransformLanes8.h"
#include "tests/decoder/InverseTransformReference.h"

namespace vantorix::test {

using namespace vantorix::decoder;
namespace ref = reference;

// hScale and vScale are ignored by the single-stream members.
using Runner = std::function<void(void* out, int32_t strideBytes, const int16_t* coeffs, const float* hScale,
                                  const float* vScale)>;

// How the reference scales a member's coefficients. Rows takes one horizontal factor per u and one
// vertical factor per v from the caller, SingleMatrix one factor for each (u, v), SingleChroma one
// per u and none vertically. None feeds the raw coefficients to the passes, whose own constants
// then carry the scale.
enum class Scaling { Rows, SingleMatrix, SingleChroma, None };

// An aggregate filled by position in members(), so a field added or moved here must be matched in
// each entry there. U and H give the input block; the output can be smaller, since its size
// follows from what the two passes return: Single4x2 takes 8x4 coefficients and gives 4 samples by
// 2.
struct Member {
    const char* name;
    int U;  // horizontal frequencies
    int H;  // vertical frequencies (index u * H + v)
    bool luma;
    ref::Pass row;
    ref::Pass column;
    Scaling scaling;
    std::vector<std::pair<int, int>> uses;  // (profile, scale) rows it is called with
    Runner run;
    std::function<bool(int u, int v)> reads;  // coefficients the member depends on
};

// The reads predicate of members that use their whole block. Where a predicate returns false, the
// tests take it that the coefficient may hold anything without changing the output.
inline bool any(int, int) { return true; }

// Wraps a transform that takes scale rows. The output comes in as void* because some members write
// uint16_t and others int16_t; the cast picks uint16_t* if Fn accepts it, else int16_t*. The two
// pointer types do not convert into each other, so a wrong pick fails to compile.
template <class Fn>
Runner multi(Fn fn) {
    return [fn](void* out, int32_t stride, const int16_t* c, const float* h, const float* v) {
        fn(static_cast<std::conditional_t<std::is_invocable_v<Fn, uint16_t*, int32_t, const int16_t*, const float*,
                                                             const float*>,
                                          uint16_t*, int16_t*>>(out),
           stride, c, h, v);
    };
}

// Makes the same choice of output type for transforms without scale rows. h and v are dropped
// here, so a caller may pass null for both.
template <class Fn>
Runner single(Fn fn) {
    return [fn](void* out, int32_t stride, const int16_t* c, const float*, const float*) {
        fn(static_cast<std::conditional_t<std::is_invocable_v<Fn, uint16_t*, int32_t, const int16_t*>, uint16_t*,
                                          int16_t*>>(out),
           stride, c);
    };
}

inline const std::vector<Member>& members() {
    using P = ref::Pass;
    // Built on the first call and kept for the rest of the run, so references to entries, and the
    // indices used as test parameters, stay valid.
    static const std::vector<Member> list = {
        {"Multi12x12", 12, 12, true, P::B12, P::B12, Scaling::Rows, {{2, 0}}, multi(inverseTransform12x12), any},
        {"Multi12x6", 12, 6, false, P::B12, P::B6, Scaling::Rows, {{2, 0}}, multi(inverseTransform12x6), any},
        {"Multi8x8", 8, 8, true, P::B8, P::B8, Scaling::Rows, {{1, 0}, {2, 1}, {3, 1}}, multi(inverseTransform8x8), any},
        {"Multi8x8Lanes8", 8, 8, true, P::B8, P::B8, Scaling::Rows, {{1, 0}, {2, 1}, {3, 1}},
         multi(inverseTransform8x8Lanes8<float>), any},
        {"Multi8x4", 8, 4, false, P::B8, P::B4, Scaling::Rows, {{1, 0}, {2, 1}, {3, 1}}, multi(inverseTransform8x4), any},
        {"Multi4x4", 4, 4, true, P::B4, P::B4, Scaling::Rows, {{1, 1}, {2, 2}, {3, 2}}, multi(inverseTransform4x4), any},
        {"Multi4x2", 4, 2, false, P::B4, P::B2, Scaling::Rows, {{1, 1}, {2, 2}, {3, 2}}, multi(inverseTransform4x2), any},
        {"Multi2x2", 2, 2, true, P::B2, P::B2, Scaling::Rows, {{1, 2}, {2, 3}, {3, 3}}, multi(inverseTransform2x2), any},
        {"Multi2x1", 2, 1, false, P::B2, P::Point, Scaling::Rows, {{1, 2}, {2, 3}, {3, 3}}, multi(inverseTransform2x1), any},
        {"Single8x8", 8, 8, true, P::B8, P::B8, Scaling::SingleMatrix, {}, single(inverseTransformSingle8x8), any},
        {"Single8x8Lanes8", 8, 8, true, P::B8, P::B8, Scaling::SingleMatrix, {}, single(inverseTransformSingle8x8Lanes8),
         any},
        {"Single4x4", 8, 8, true, P::R8To4, P::R8To4, Scaling::None, {}, single(inverseTransformSingle4x4),
         [](int u, int v) { return u != 4 && v != 4; }},
        {"Single2x2", 8, 8, true, P::R8To2First, P::R8To2Second, Scaling::None, {}, single(inverseTransformSingle2x2),
         [](int u, int v) { return u != 2 && u != 4 && u != 6 && v != 2 && v != 4 && v != 6; }},
        {"Single8x4", 8, 4, false, P::B8, P::B4Rotation, Scaling::SingleChroma, {}, single(inverseTransformSingle8x4),
         any},
        {"Single4x2", 8, 4, false, P::R8To4, P::R4To2, Scaling::None, {}, single(inverseTransformSingle4x2),
         [](int u, int v) { return u != 4 && v != 2; }},
    };
    return list;
}

// The scale rows of one use: the module's table (checked against its rule
// elsewhere), or none.
struct Rows {
    const float* h = nullptr;
    const float* v = nullptr;
};

// The two ints of a use become the module's enums by a plain cast, so they must be values those
// enums define.
inline Rows rowsOf(const Member& m, std::pair<int, int> use) {
    const auto p = CodingProfile(use.first);
    const auto s = DecodeScale(use.second);
    const TransformScaleRows rows = m.luma ? lumaScaleRows(p, s) : chromaScaleRows(p, s);
    return {rows.horizontal, rows.vertical};
}

// Expected samples, row by row (W_out x H_out).
inline std::vector<int> expected(const Member& m, const int16_t* coeffs, Rows rows, int& width, int& height) {
    // The single-stream prescales from their rules, not the module's tables.
    std::vector<float> singleLuma(64), singleChroma(8);
    // Filled in the coefficients' own order, u * H + v with H = 8: the factor for u = 1, v = 2
    // lands at index 10.
    for (int u = 0; u < 8; ++u) {
        singleChroma[size_t(u)] = ref::singleStreamChromaPrescale(u);
        for (int v = 0; v < 8; ++v) singleLuma[size_t(8 * u + v)] = ref::singleStreamLumaPrescale(u, v);
    }
    const float* rowScale = nullptr;
    const float* columnScale = nullptr;
    bool perCoefficient = false;
    switch (m.scaling) {
        case Scaling::Rows: rowScale = rows.h, columnScale = rows.v; break;
        // perCoefficient makes twoPass index the factors by u * H + v; without it the first 8 of
        // the 64 would be read as one factor per u.
        case Scaling::SingleMatrix: rowScale = singleLuma.data(), perCoefficient = true; break;
        case Scaling::SingleChroma: rowScale = singleChroma.data(); break;
        case Scaling::None: break;
    }
    // width and height are set here from the lengths of the pass outputs, so what they hold on
    // entry does not matter.
    const std::vector<float> values =
        ref::twoPass(coeffs, m.U, m.H, m.row, m.column, rowScale, perCoefficient, columnScale, width, height);
    std::vector<int> samples;
    for (float x : values) samples.push_back(m.luma ? ref::roundLuma(x) : ref::roundChroma(x));
    return samples;
}

}  // namespace vantorix::test
