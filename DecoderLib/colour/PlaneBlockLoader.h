// Plane block loaders: 16 samples of each of Y, C1, C2 into two PixelBlocks,
// optionally bent by the knee curve.
#pragma once

#include <cstdint>

#include "colour/KneeCurve.h"
#include "colour/PixelBlock.h"
#include "colour/SampleConversions.h"
#include "common/Attributes.h"

namespace vantorix::colour {

// Reads exactly 16 consecutive samples (32 bytes) at each of y, c1, c2 (no
// alignment needed) and writes samples 0–7 to *first8 and 8–15 to *last8:
// channel 0 from y (unsigned), channels 1 and 2 from c1 and c2 (signed), each
// converted exactly to float with no scale or offset.
VANTORIX_INLINE void loadPlaneBlock(PixelBlock* first8, PixelBlock* last8, const uint16_t* y, const int16_t* c1,
                           const int16_t* c2) {
    first8->channel[0] = loadSamplesU16(y);
    first8->channel[1] = loadSamplesS16(c1);
    first8->channel[2] = loadSamplesS16(c2);
    last8->channel[0] = loadSamplesU16(y + 8);
    last8->channel[1] = loadSamplesS16(c1 + 8);
    last8->channel[2] = loadSamplesS16(c2 + 8);
}

// As loadPlaneBlock, then channel 0 of both blocks through the luma form and
// channels 1 and 2 through the chroma form of *curve (KneeCurve.h).
VANTORIX_INLINE void loadPlaneBlockCurve(PixelBlock* first8, PixelBlock* last8, const uint16_t* y, const int16_t* c1,
                                const int16_t* c2, const KneeCurveParams* curve) {
    first8->channel[0] = kneeLuma(loadSamplesU16(y), *curve);
    first8->channel[1] = kneeChroma(loadSamplesS16(c1), *curve);
    first8->channel[2] = kneeChroma(loadSamplesS16(c2), *curve);
    last8->channel[0] = kneeLuma(loadSamplesU16(y + 8), *curve);
    last8->channel[1] = kneeChroma(loadSamplesS16(c1 + 8), *curve);
    last8->channel[2] = kneeChroma(loadSamplesS16(c2 + 8), *curve);
}

}  // namespace vantorix::colour
