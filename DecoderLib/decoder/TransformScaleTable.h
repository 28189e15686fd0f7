// Per-frequency prescales of the inverse transforms.
//
// TransformScaleTable: one row of 12 floats per (CodingProfile, DecodeScale)
// and direction, for luma and chroma blocks. Entry k multiplies the
// coefficients of frequency k along that direction:
//   entry[k] = P_M[k] * sqrt(M / N) * t[k]   (double precision, rounded once)
// N coded and M output samples along the direction, P_M the prescale of the
// M-point butterfly, t the taper of the highest kept luma frequencies when a
// block is reduced (M = 4: t3 = 0.75; M = 8: t6 = 0.875, t7 = 0.625). Entries
// past M are 0; the SingleStream rows hold 1.0 and are never read, that
// profile carrying its scaling in singleStreamPrescale and
// singleStreamChromaPrescale instead.
#pragma once

#include "vantorix/DecodeRecords.h"

namespace vantorix::decoder {

struct alignas(16) TransformScaleTable {
    float lumaHorizontalScale[4][4][12];    // [CodingProfile][DecodeScale][k]
    float lumaVerticalScale[4][4][12];
    float chromaHorizontalScale[4][4][12];
    float chromaVerticalScale[4][4][12];
};

extern const TransformScaleTable transformScaleTable;

// Entry [u][v] multiplies the coefficient 8u + v of a single-stream 8x8 luma
// block: float(P8[u]) * float(P8[v]) rounded to float, except exactly 0.125
// where u and v are both 0 or 4.
extern const float singleStreamPrescale[8][8];

// Entry u multiplies the coefficients of horizontal frequency u of a
// single-stream 8x4 chroma block: float(P8[u]) / 2.
extern const float singleStreamChromaPrescale[8];

// The horizontal and vertical rows a block of one plane passes to its
// transform (hScale, vScale).
struct TransformScaleRows {
    const float* horizontal;
    const float* vertical;
};

// Rows for luma (Y) and chroma (C1, C2) blocks of (profile, scale). The
// profile comes from the frame header, so both indices are taken modulo 4:
// a corrupt header selects some row of the table, never memory beside it.
inline TransformScaleRows lumaScaleRows(CodingProfile profile, DecodeScale scale) {
    const unsigned p = unsigned(profile) & 3u;
    const unsigned s = unsigned(scale) & 3u;
    return {transformScaleTable.lumaHorizontalScale[p][s], transformScaleTable.lumaVerticalScale[p][s]};
}

inline TransformScaleRows chromaScaleRows(CodingProfile profile, DecodeScale scale) {
    const unsigned p = unsigned(profile) & 3u;
    const unsigned s = unsigned(scale) & 3u;
    return {transformScaleTable.chromaHorizontalScale[p][s], transformScaleTable.chromaVerticalScale[p][s]};
}

}  // namespace vantorix::decoder
