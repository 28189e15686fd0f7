// The decoder's two services operations.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::decoder {

// Fills *out for one frame at one scale from the header and options.
void prepareDecodeConstants(DecodeConstants* out, DecodeScale scale, const FrameHeader* header,
                            const DecodeOptions* options);

// Kernel for (profile, scale, side-information column, output kind).
DecodeKernel selectDecodeKernel(uint8_t flags, DecodeScale scale, const FrameHeader* header);

}  // namespace vantorix::decoder
