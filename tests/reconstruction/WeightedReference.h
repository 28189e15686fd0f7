// Plain scalar statement of the two weighted luma-ratio block kernels, lane by lane.
#pragma once

#include <cstddef>
#include <cstdint>

#include "reconstruction/PlanePosition.h"
#include "tests/colour/ScalarKnee.h"
#include "tests/reconstruction/ChromaPlanes.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::reconstruction::reference {

using test::BlockLanes;
using test::positionColumn;
using test::positionRow;
using test::reference::kneeChroma;
using test::reference::kneeLuma;
using Call = test::BlockCall;

// ---------------------------------------------------------------------------
// Plain scalar statement. Cells c and sites s run LL, LR, UR, UL; the pixels q
// around a corner UL, UR, LL, LR.

// curve == nullptr: no knee curve.
inline BlockLanes weightedBlock(const Call& k, const KneeCurve* curve, float black, float floor, const ChromaWeights& w1,
                          const ChromaWeights& w2) {
    const int32_t R = positionRow(k.posY), X = positionColumn(k.posY);
    const int32_t r = positionRow(k.posC), x = positionColumn(k.posC);
    // Y at (row, column) of the plane, bent when a curve is given.
    const auto yAt = [&](int32_t row, int32_t column) {
        const float v = float(k.y[ptrdiff_t(row) * k.strideY + column]);
        return curve ? test::reference::kneeLuma(v, *curve) : v;
    };
    const auto cAt = [&](const int16_t* plane, int32_t row, int32_t column) {
        const float v = float(plane[ptrdiff_t(row) * k.strideC + column]);
        return curve ? test::reference::kneeChroma(v, *curve) : v;
    };
    const auto n = [&](float v) {
        const float d = v - black;
        return floor > d ? floor : d;  // max(floor, v - black): the second operand on NaN and zeros
    };
    BlockLanes out;
    for (int i = 0; i < 8; ++i) {
        // Cells around junction i, in cell order: (1, i), (1, i + 1), (0, i + 1), (0, i).
        const int cellRow[4] = {1, 1, 0, 0}, cellColumn[4] = {i, i + 1, i + 1, i};
        // Site value of cell c at site s: row offset 1 for the lower sites,
        // column offset 1 for the right sites.
        const auto site = [&](int c, int s) {
            const int dr = (s == 0 || s == 1) ? 1 : 0, dc = (s == 1 || s == 2) ? 1 : 0;
            return yAt(R + 2 * cellRow[c] + dr, X + 2 * cellColumn[c] + dc);
        };
        // Pixel q's cell and site: 0 upper-left = lower-right site of cell (0, i), …
        const int pixelCell[4] = {3, 2, 0, 1}, pixelSite[4] = {1, 0, 2, 3};
        // Result group of pixel q: upper-left 3, upper-right 2, lower-left 0, lower-right 1.
        const int pixelGroup[4] = {3, 2, 0, 1};
        for (int q = 0; q < 4; ++q) out.v[3 * pixelGroup[q]][i] = site(pixelCell[q], pixelSite[q]);
        for (int plane = 0; plane < 2; ++plane) {
            const ChromaWeights& w = plane == 0 ? w1 : w2;
            const int16_t* cp = plane == 0 ? k.c1 : k.c2;
            float L[4], C[4];
            for (int c = 0; c < 4; ++c) {
                const float* S = w.siteWeights;
                L[c] = ((S[0] * n(site(c, 0)) + S[1] * n(site(c, 1))) + S[2] * n(site(c, 2))) + S[3] * n(site(c, 3));
                C[c] = cAt(cp, r + cellRow[c], x + cellColumn[c]);
            }
            for (int q = 0; q < 4; ++q) {
                const float* p = w.pixelWeights[q];
                const float num = ((p[0] * C[0] + p[1] * C[1]) + p[2] * C[2]) + p[3] * C[3];
                const float den = ((p[0] * L[0] + p[1] * L[1]) + p[2] * L[2]) + p[3] * L[3];
                const float quotient = num / den;
                out.v[3 * pixelGroup[q] + 1 + plane][i] = quotient * n(site(pixelCell[q], pixelSite[q]));
            }
        }
    }
    return out;
}

}  // namespace vantorix::reconstruction::reference
