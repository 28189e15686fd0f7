// Plain scalar statement of the two luma-ratio block kernels, lane by lane.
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

// ---------------------------------------------------------------------------
// Plain scalar statement, lane by lane. n(dr, dc) is the luma term of the Y
// site (R + dr, X + dc), yv(dr, dc) its Y channel, P(j, i) and Q(j, i) the
// values of the plane sited upper-left and lower-right at C (r + j, x + i).

template <class N, class YV, class PV, class QV>
inline BlockLanes lumaRatioBlock(N n, YV yv, PV P, QV Q, bool pIsC1) {
    BlockLanes out;
    for (int i = 0; i < 8; ++i) {
        const int e = 2 * i;
        const float pUpperLeft = P(0, i);
        const float pUpperRight = ((P(0, i) + P(0, i + 1)) * n(0, e + 1)) / (n(0, e) + n(0, e + 2));
        const float pLowerLeft = ((P(0, i) + P(1, i)) * n(1, e)) / (n(0, e) + n(2, e));
        const float pLowerRight = ((((P(0, i) + P(0, i + 1)) + P(1, i)) + P(1, i + 1)) * n(1, e + 1)) /
                                  (((n(0, e) + n(2, e)) + n(0, e + 2)) + n(2, e + 2));
        const float qUpperLeft = ((((Q(-1, i) + Q(-1, i - 1)) + Q(0, i - 1)) + Q(0, i)) * n(0, e)) /
                                 (((n(-1, e + 1) + n(-1, e - 1)) + n(1, e - 1)) + n(1, e + 1));
        const float qUpperRight = ((Q(0, i) + Q(-1, i)) * n(0, e + 1)) / (n(1, e + 1) + n(-1, e + 1));
        const float qLowerLeft = ((Q(0, i) + Q(0, i - 1)) * n(1, e)) / (n(1, e + 1) + n(1, e - 1));
        const float qLowerRight = Q(0, i);
        const float p[4] = {pLowerLeft, pLowerRight, pUpperRight, pUpperLeft};
        const float q[4] = {qLowerLeft, qLowerRight, qUpperRight, qUpperLeft};
        const float y[4] = {yv(1, e), yv(1, e + 1), yv(0, e + 1), yv(0, e)};
        for (int g = 0; g < 4; ++g) {
            out.v[3 * g][i] = y[g];
            out.v[3 * g + 1][i] = pIsC1 ? p[g] : q[g];
            out.v[3 * g + 2][i] = pIsC1 ? q[g] : p[g];
        }
    }
    return out;
}

using Call = test::BlockCall;

// upsampleChromaRatio: Y read as signed 16-bit, n = max(Y - black, floor) in
// wrapping 16-bit arithmetic; P = C2, Q = C1.
inline BlockLanes lumaRatioPlain(const Call& k, int16_t black, int16_t floor) {
    const int32_t R = positionRow(k.posY), X = positionColumn(k.posY);
    const int32_t r = positionRow(k.posC), x = positionColumn(k.posC);
    const auto sample = [&](int dr, int dc) { return int16_t(k.y[ptrdiff_t(R + dr) * k.strideY + X + dc]); };
    const auto n = [&](int dr, int dc) {
        const int16_t d = int16_t(uint16_t(sample(dr, dc)) - uint16_t(black));
        return float(d > floor ? d : floor);
    };
    const auto yv = [&](int dr, int dc) { return float(sample(dr, dc)); };
    const auto P = [&](int j, int i) { return float(k.c2[ptrdiff_t(r + j) * k.strideC + x + i]); };
    const auto Q = [&](int j, int i) { return float(k.c1[ptrdiff_t(r + j) * k.strideC + x + i]); };
    return lumaRatioBlock(n, yv, P, Q, false);
}

// upsampleChromaRatioCurve: Y unsigned through the luma form K, n = max(K -
// black, floor) with the second operand on NaN and zeros; C through the
// chroma form; P = C1, Q = C2.
inline BlockLanes lumaRatioCurve(const Call& k, const KneeCurve& knee, float black, float floor) {
    const int32_t R = positionRow(k.posY), X = positionColumn(k.posY);
    const int32_t r = positionRow(k.posC), x = positionColumn(k.posC);
    const auto yv = [&](int dr, int dc) {
        return test::reference::kneeLuma(float(k.y[ptrdiff_t(R + dr) * k.strideY + X + dc]), knee);
    };
    const auto n = [&](int dr, int dc) {
        const float d = yv(dr, dc) - black;
        return d > floor ? d : floor;
    };
    const auto P = [&](int j, int i) { return test::reference::kneeChroma(float(k.c1[ptrdiff_t(r + j) * k.strideC + x + i]), knee); };
    const auto Q = [&](int j, int i) { return test::reference::kneeChroma(float(k.c2[ptrdiff_t(r + j) * k.strideC + x + i]), knee); };
    return lumaRatioBlock(n, yv, P, Q, true);
}

}  // namespace vantorix::reconstruction::reference
