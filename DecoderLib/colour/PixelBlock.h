// The float block of 8 consecutive pixels of one row that the plane loaders
// produce and the colour finishing chain consumes.
#pragma once

#include "simd/VectorLayer.h"

namespace vantorix::colour {

// channel[c] lane j is channel c of pixel j. Before the RGB step of the
// finishing chain the channels are Y, C1, C2 (sample values converted exactly,
// no scale or offset, or their knee-curve images); after it R, G, B. A run of
// 16 pixels travels as two blocks, first8 (pixels 0–7) and last8 (8–15).
struct PixelBlock {
    simd::Float8 channel[3];
};

}  // namespace vantorix::colour
