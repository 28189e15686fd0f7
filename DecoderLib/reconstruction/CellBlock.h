// The reconstructed block of 2 rows by 16 pixels that the luma-ratio
// reconstruction kernels return: for 8 cells (or 8 cell junctions), the Y, C1
// and C2 values of their four sites, one 8-lane vector per site and channel.
#pragma once

#include "colour/PixelBlock.h"
#include "common/Attributes.h"
#include "simd/VectorLayer.h"

namespace vantorix::reconstruction {

// The four sites of a 2x2 cell, and the four pixels around a junction of
// cells, in the order of the kernels' blocks.
enum CellSite : int {
    LowerLeft = 0,
    LowerRight = 1,
    UpperRight = 2,
    UpperLeft = 3,
};

struct SiteChannels {
    simd::Float8 y;
    simd::Float8 c1;
    simd::Float8 c2;
};

// site[s] holds site s of every cell, lane i for cell (or junction) i: twelve
// vectors, site by site, each Y, C1, C2. The upper output row is, pixel 2i,
// lane i of UpperLeft and, pixel 2i + 1, lane i of UpperRight; the lower row
// the same from LowerLeft and LowerRight (interleaveSites). Values are
// unrounded floats in the sample domain (or the knee curve's output domain);
// nothing is scaled, offset, rounded or clamped. spreadCellBlock lays the
// block out as the two rows' PixelBlocks.
struct CellBlock {
    SiteChannels site[4];
};
static_assert(sizeof(CellBlock) == 12 * sizeof(simd::Float8), "CellBlock is twelve vectors, nothing else");

// One row of 16 pixels from its even-pixel and odd-pixel site vectors:
// first8 = {even0, odd0, even1, odd1, even2, odd2, even3, odd3}, last8 the
// same from lanes 4-7.
VANTORIX_INLINE void interleaveSites(simd::Float8 even, simd::Float8 odd, simd::Float8& first8, simd::Float8& last8) {
    using namespace simd;
    const Float8 low = unpackLo(even, odd);   // e0 o0 e1 o1 | e4 o4 e5 o5
    const Float8 high = unpackHi(even, odd);  // e2 o2 e3 o3 | e6 o6 e7 o7
    first8 = permuteHalves(low, high, 0x20);
    last8 = permuteHalves(low, high, 0x31);
}

// The block as its two rows of 16 pixels, each as two PixelBlocks (pixels
// 0-7, then 8-15) of Y, C1, C2: the upper row from UpperLeft (even pixels)
// and UpperRight (odd pixels), the lower row from LowerLeft and LowerRight.
VANTORIX_INLINE void spreadCellBlock(const CellBlock& block, colour::PixelBlock (&upper)[2], colour::PixelBlock (&lower)[2]) {
    const simd::Float8 SiteChannels::*const channels[3] = {&SiteChannels::y, &SiteChannels::c1, &SiteChannels::c2};
    for (int c = 0; c < 3; ++c) {
        interleaveSites(block.site[UpperLeft].*channels[c], block.site[UpperRight].*channels[c], upper[0].channel[c],
                        upper[1].channel[c]);
        interleaveSites(block.site[LowerLeft].*channels[c], block.site[LowerRight].*channels[c], lower[0].channel[c],
                        lower[1].channel[c]);
    }
}

}  // namespace vantorix::reconstruction
