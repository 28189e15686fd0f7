// The decoder's two services operations.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::decoder {

// Fills *out for one frame at one scale from the header and options: the six
// dequantisation tables (buildDequantTables) and the noise amplitudes, all
// zero when options->noiseFillEnabled is 0. Writes every byte of *out except
// noise amplitude vector 5. Header fields are taken as untrusted: values
// outside their ranges give zero factor tables, never a read outside the
// module's tables.
void prepareDecodeConstants(DecodeConstants* out, DecodeScale scale, const FrameHeader* header,
                            const DecodeOptions* options);

// Kernel for (profile, scale, side-information column, output kind), never
// null: a profile or scale outside 0..3, Shape12x12 pixel output with
// sideInfoLevel 3, and MultiStream12x6 at Full give refuseDecode.
DecodeKernel selectDecodeKernel(uint8_t flags, DecodeScale scale, const FrameHeader* header);

}  // namespace vantorix::decoder
