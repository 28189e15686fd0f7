// The six-vertex colour transform and the saturation blend of two of its
// results: the colour step of the finishing chain, between the gains and the
// output lookups.
//
// Both are pure functions on 8 pixels (channels 0, 1, 2 = R, G, B), lane by
// lane, in single precision with one rounding per operation in the order
// below. min and max are the layer's: the first operand wins only when it is
// strictly smaller (min) or larger (max), so NaN or two zeros give the second
// operand, and the operand order below is part of the result. Every choice is a lane-wise
// compare and select: no branch and no per-lane memory access, so lanes in
// different sectors of the cube cost the same. Reentrant; the tables and
// parameters are only read.
#pragma once

#include "colour/PixelBlock.h"
#include "common/Attributes.h"
#include "simd/VectorLayer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::finishing {

namespace detail {

// The r, g or b of three corner entries as the lanes of a four-value table
// for permuteInHalves, the same in both halves: lane 0 from at0, lane 1 from
// at1, lanes 2 and 3 from at3 (lane 2 is never selected).
struct CornerLanes {
    simd::Float8 channel[3];
};

// r, g, b, pad of an entry in both halves (pad is never selected).
VANTORIX_INLINE simd::Float8 entryInBothHalves(const CornerEntry& e) { return simd::broadcastHalfLoad(&e); }

VANTORIX_INLINE CornerLanes cornerLanes(const CornerEntry& at0, const CornerEntry& at1, const CornerEntry& at3) {
    using namespace simd;
    const Float8 a = entryInBothHalves(at0), b = entryInBothHalves(at1), c = entryInBothHalves(at3);
    const Float8 rg = unpackLo(a, b);  // a.r b.r a.g b.g
    const Float8 bp = unpackHi(a, b);  // a.b b.b a.pad b.pad
    return {{shuffleInHalves<0, 1, 0, 0>(rg, c), shuffleInHalves<2, 3, 1, 1>(rg, c),
             shuffleInHalves<0, 1, 2, 2>(bp, c)}};
}

// A lane-wise choice among three table values by two masks, as the index of
// permuteInHalves: first set → lane 3, else second set → lane 1, else lane 0
// (a mask lane of all ones has its two low bits set).
VANTORIX_INLINE simd::Int256 choiceIndex(simd::Float8 first, simd::Float8 second) {
    using namespace simd;
    return bitCast<Int256>(bitOr(first, bitAnd(second, bitCast<Float8>(VecOneInt))));
}

}  // namespace detail

// CornerTables: the r, g and b of a table's six entries laid out as the
// lane-wise lookup tables of cornerTransform, made once per call by
// cornerTables(table) and shared by the blocks that use the table: per set of
// three entries, three 16-byte loads (each entry in both halves) and five
// shuffles.
struct CornerTables {
    detail::CornerLanes primary;    // Blue, Green, -, Red
    detail::CornerLanes secondary;  // Cyan, Magenta, -, Yellow
};

VANTORIX_INLINE CornerTables cornerTables(const CornerTable* table) {
    const CornerEntry* t = table->corners;
    return {detail::cornerLanes(t[2], t[1], t[0]), detail::cornerLanes(t[3], t[4], t[5])};
}

// cornerTransform(in, table): the pixel is lo (grey) plus a step toward a
// secondary corner plus a step toward a primary corner; the two steps are
// taken along the table's images of those corners instead. Per lane, with the lane's R, G, B and the
// entries T[0..5] = Red, Green, Blue, Cyan, Magenta, Yellow of *table:
//   hi  = max(max(R, G), B)
//   lo  = min(min(R, G), B)
//   mid = max(min(R, G), min(max(R, G), B))                  (the median)
//   p   = 0 if R == hi, else 1 if G == hi, else 2   (the first channel at hi)
//   q   = 2 if B == lo, else 1 if G == lo, else 0   (the last channel at lo)
//   out.c = (T[3 + q].c·(mid − lo) + T[p].c·(hi − mid)) + lo,  c = r, g, b
// The equalities are ordered compares (−0 equals +0). On ties p and q only
// choose which entry is multiplied by a zero span:
//   ordering   R=G>B  R=B>G  G=B>R  R>G=B  G>R=B  B>R=G  grey
//   T[p]       Red    Red    Green  Red    Green  Blue   Red
//   T[3+q]     Yel    Mag    Cyan   Yel    Yel    Mag    Yel
// so a non-finite entry reaches a tied lane only if it is one of those two. Greys, black and white pass unchanged for a finite table; a negative
// lo passes through as the grey part. The entries are loaded whole, but only
// their r, g and b reach a result (pad never does); table must not be null.
// The chosen entries are lane-wise table lookups among the table's lanes
// (permuteInHalves), no per-lane memory access. The form taking CornerTables
// is the same with the table's lanes prepared once for several blocks.
VANTORIX_INLINE colour::PixelBlock cornerTransform(colour::PixelBlock in, const CornerTables& tables) {
    using namespace simd;
    const Float8 r = in.channel[0], g = in.channel[1], b = in.channel[2];
    const Float8 maxRG = max(r, g);
    const Float8 minRG = min(r, g);
    const Float8 hi = max(maxRG, b);
    const Float8 lo = min(minRG, b);
    const Float8 mid = max(minRG, min(maxRG, b));
    // p: Red where R == hi, else Green where G == hi, else Blue; q: Yellow
    // where B == lo, else Magenta where G == lo, else Cyan.
    const Int256 p = detail::choiceIndex(cmpEq(r, hi), cmpEq(g, hi));
    const Int256 q = detail::choiceIndex(cmpEq(b, lo), cmpEq(g, lo));
    const Float8 lowSpan = sub(mid, lo);
    const Float8 highSpan = sub(hi, mid);
    colour::PixelBlock out;
    for (int c = 0; c < 3; ++c) {
        const Float8 primary = permuteInHalves(tables.primary.channel[c], p);
        const Float8 secondary = permuteInHalves(tables.secondary.channel[c], q);
        out.channel[c] = add(add(mul(secondary, lowSpan), mul(primary, highSpan)), lo);
    }
    return out;
}

VANTORIX_INLINE colour::PixelBlock cornerTransform(colour::PixelBlock in, const CornerTable* table) {
    return cornerTransform(in, cornerTables(table));
}

// saturationBlendWeight(a, params, blackOffset): the per-lane weight w of the
// blend, measured on a alone. With o the lane of blackOffset:
//   x0 = a.R − o;  x1 = a.G − o;  x2 = a.B − o
//   S  = max((x1 + x0) + x2, ε)        (ε the f32 nearest 1e-4; NaN gives ε)
//   hi = max(x0, max(x1, x2));  lo = min(x0, min(x1, x2))
//   s  = (((hi + S) − lo·4) / S)·0.5   (0 grey, 1 a pure primary, 0.75 a
//                                       pure secondary, for x ≥ 0)
//   q  = s > saturationThreshold ? (saturationSlope·s + saturationOffset) / s
//                                : s / s;   then q = 1 unless s > 0
//   L  = max(min(levelSlope·S + levelOffset, 1), 0)       (NaN gives 1)
//   w  = (1 − ((q − 1)·L + 1))·strength
// The comparisons are strict and false on NaN: a lane whose s is not above
// both 0 and the threshold gets q = 1 and w = 0 exactly. w is not clamped.
// The finishing chain uses it to blend in place; saturationBlend below is
// built on it, so the two give the same bits. params must not be null.
VANTORIX_INLINE simd::Float8 saturationBlendWeight(const colour::PixelBlock& a,
                                                   const SaturationBlendParams* params, simd::Float8 blackOffset) {
    using namespace simd;
    const Float8 x0 = sub(a.channel[0], blackOffset);
    const Float8 x1 = sub(a.channel[1], blackOffset);
    const Float8 x2 = sub(a.channel[2], blackOffset);
    // max(S, ε) is S when S > ε and ε otherwise, NaN included.
    const Float8 level = max(add(add(x1, x0), x2), VecSaturationEpsilon);
    const Float8 hi = max(x0, max(x1, x2));
    const Float8 lo = min(x0, min(x1, x2));
    const Float8 s = mul(div(sub(add(hi, level), mul(lo, VecFour)), level), VecHalf);
    // One division: the numerator is chosen first, then divided by s.
    const Float8 ratioNumerator =
        blendLanes(s, add(mul(broadcast<Float8>(params->saturationSlope), s), broadcast<Float8>(params->saturationOffset)),
                   cmpGt(s, broadcast<Float8>(params->saturationThreshold)));
    const Float8 ratio = blendLanes(VecOne, div(ratioNumerator, s), cmpGt(s, VecZero));
    const Float8 levelFactor =
        clampNanToHigh(add(mul(broadcast<Float8>(params->levelSlope), level), broadcast<Float8>(params->levelOffset)),
                       VecZero, VecOne);
    return mul(sub(VecOne, add(mul(sub(ratio, VecOne), levelFactor), VecOne)), broadcast<Float8>(params->strength));
}

// saturationBlend(a, b, params, blackOffset): moves each pixel from a toward b
// by the weight w = saturationBlendWeight(a, params, blackOffset):
//   out.c = (b.c − a.c)·w + a.c,  c = R, G, B
// A lane with w = 0 comes out equal to a whenever b − a is finite (a −0
// channel may come out as +0); an infinite or NaN b − a gives NaN there.
// The chain passes a = cornerTransform(block, primaryCorners), b = the same
// with secondaryCorners, params = &state->blend and blackOffset the state's
// blendBlackOffset in all lanes.
VANTORIX_INLINE colour::PixelBlock saturationBlend(colour::PixelBlock a, colour::PixelBlock b,
                                                           const SaturationBlendParams* params,
                                                           simd::Float8 blackOffset) {
    using namespace simd;
    const Float8 w = saturationBlendWeight(a, params, blackOffset);
    colour::PixelBlock out;
    for (int c = 0; c < 3; ++c) out.channel[c] = add(mul(sub(b.channel[c], a.channel[c]), w), a.channel[c]);
    return out;
}

}  // namespace vantorix::finishing
