// The float block of 8 consecutive pixels of one row that the plane loaders
// produce and the colour finishing chain consumes.
#pragma once

#include "simd/VectorLayer.h"

namespace vantorix::colour {

// channel[c] lane j: channel c of pixel j. Until the chain forms RGB the three
// channels hold Y, C1, C2 (the samples as floats, unscaled, or their knee
// images), from then on R, G, B. Sixteen pixels are handed on as a pair:
// first8 for pixels 0–7, last8 for 8–15.
struct PixelBlock {
    simd::Float8 channel[3];
};

}  // namespace vantorix::colour
