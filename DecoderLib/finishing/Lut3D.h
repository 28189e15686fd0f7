// The host's 3D lookup table with tetrahedral interpolation: the last colour
// step of the float route of the finishing chain when ApplyLut3D is set.
//
// Table layout: N³ nodes of three f32 (output R, G, B), the blue index
// changing fastest and red slowest; node (r, g, b) starts at float
// ((r·N + g)·N + b)·3 and holds the output for input (r, g, b) / (N − 1).
#pragma once

#include <array>
#include <cstdint>

#include "colour/PixelBlock.h"
#include "common/Attributes.h"
#include "simd/VectorLayer.h"

namespace vantorix::finishing {

// applyLut3D(in, lut3d, n): each pixel's R, G, B mapped through the table.
//
// Precondition (not checked here; the finishing chain skips the step when it
// does not hold): lut3d is not null and points to n³·3 readable f32 values,
// and n is in 2..894 (below 2 the upper node of a cell lies outside the
// table; above 894 the 32-bit node index overflows). Under it every read lies
// inside the table, whatever the pixels hold, NaN and infinities included.
//
// Per lane, single precision, one rounding per operation in the order shown:
// 1. Each channel x = max(min(x, 0.9999), 0), the minimum first (0.9999 is the
//    f32 0.999899983): NaN and values above become 0.9999, negatives and −0
//    become +0.
// 2. Per channel p = (N − 1)·x (N − 1 as f32); i = p truncated; f = p − i,
//    exact, in [0, 1); i ≤ N − 2, so i + 1 is always a node.
// 3. Case k = (fB < fG) + 2·(fR < fB) + 4·(fG < fR), strict compares.
// 4. The path from node (iR, iG, iB) to (iR + 1, iG + 1, iB + 1) climbs the
//    axes a1, a2, a3 in the order of the case: k = 0 or 2: B, G, R; 1: G, R, B;
//    3 or 7: G, B, R; 4: R, B, G; 5: R, G, B; 6: B, R, G. Nodes V0 = the base,
//    V1 = V0 + a1, V2 = V1 + a2, V3 = the far corner; weights
//    w0 = 1 − f[a1], w1 = f[a1] − f[a2], w2 = f[a2] − f[a3], w3 = f[a3].
// 5. out.c = ((w0·V0.c + w1·V1.c) + w2·V2.c) + w3·V3.c, c = R, G, B.
// Ties fall to the case the strict compares give (fR = fG > fB is case 1,
// with w1 = 0); the node of a zero weight is still read and multiplied.
// Reads 12 table values per pixel (three of each of the four nodes) with
// scalar loads; the case is not branched on, so every lane may take its own
// tetrahedron at the same cost.
VANTORIX_INLINE colour::PixelBlock applyLut3D(colour::PixelBlock in, const float* lut3d, int32_t n) {
    using namespace simd;
    const Float8 scale = broadcast<Float8>(float(n - 1));
    Int256 node[3];
    Float8 f[3];
    for (int c = 0; c < 3; ++c) {
        const Float8 x = clampNanToHigh(in.channel[c], VecZero, VecLut3DInputMax);
        const Float8 p = mul(scale, x);
        node[c] = toIntTrunc(p);
        f[c] = sub(p, toFloat(node[c]));
    }
    const Float8 fR = f[0], fG = f[1], fB = f[2];

    // The three bits of the case code, and from them which channel is the
    // first, middle and last axis of the path (masks of all-ones lanes).
    const Float8 bit1 = cmpLt(fB, fG), bit2 = cmpLt(fR, fB), bit4 = cmpLt(fG, fR);
    const Float8 firstIsR = bitAndNot(bit2, bit4);            // k = 4, 5
    const Float8 firstIsG = bitAndNot(firstIsR, bit1);        // k = 1, 3, 7 (else B: 0, 2, 6)
    const Float8 lastIsB = bitAndNot(bit2, bit1);             // k = 1, 5
    const Float8 lastIsG = bitAndNot(bit1, bit4);             // k = 4, 6 (else R: 0, 2, 3, 7)
    const Float8 middleIsR = bitAndNot(firstIsR, bitOr(lastIsB, lastIsG));  // k = 1, 6
    const Float8 middleNotG = bitOr(firstIsG, lastIsG);       // k = 1, 3, 4, 6, 7 (R or B)

    const Float8 fFirst = blendLanes(blendLanes(fB, fG, bit1), fR, firstIsR);
    const Float8 fMiddle = blendLanes(blendLanes(fG, fB, middleNotG), fR, middleIsR);
    const Float8 fLast = blendLanes(blendLanes(fR, fB, lastIsB), fG, lastIsG);
    const Float8 w0 = sub(VecOne, fFirst);
    const Float8 w1 = sub(fFirst, fMiddle);
    const Float8 w2 = sub(fMiddle, fLast);
    const Float8 w3 = fLast;

    // Node offsets in f32 elements: one step along R, G, B is 3·N², 3·N, 3.
    // V1 is one step along the first axis, V2 all steps but the last one.
    const int32_t stepR = 3 * n * n, stepG = 3 * n, stepB = 3;
    const int32_t stepAll = stepR + stepG + stepB;
    auto lanes = [](int32_t x) { return bitCast<Float8>(broadcast32(x)); };
    const Int256 offset1 =
        bitCast<Int256>(blendLanes(blendLanes(lanes(stepB), lanes(stepG), bit1), lanes(stepR), firstIsR));
    const Int256 offset2 = bitCast<Int256>(blendLanes(
        blendLanes(lanes(stepAll - stepR), lanes(stepAll - stepB), lastIsB), lanes(stepAll - stepG), lastIsG));

    const Int256 size = broadcast32(n);
    const Int256 base0 = mulLow32(add32(mulLow32(add32(mulLow32(node[0], size), node[1]), size), node[2]),
                                  broadcast32(3));
    const Int256 base1 = add32(base0, offset1);
    const Int256 base2 = add32(base0, offset2);
    const Int256 base3 = add32(base0, broadcast32(stepAll));

    // The R, G, B values of each of the four nodes of every lane.
    const std::array<Float8, 3> n0 = gatherAdjacent32<3>(lut3d, base0, 4);
    const std::array<Float8, 3> n1 = gatherAdjacent32<3>(lut3d, base1, 4);
    const std::array<Float8, 3> n2 = gatherAdjacent32<3>(lut3d, base2, 4);
    const std::array<Float8, 3> n3 = gatherAdjacent32<3>(lut3d, base3, 4);
    colour::PixelBlock out;
    for (int c = 0; c < 3; ++c)
        out.channel[c] = add(add(add(mul(w0, n0[c]), mul(w1, n1[c])), mul(w2, n2[c])), mul(w3, n3[c]));
    return out;
}

}  // namespace vantorix::finishing
