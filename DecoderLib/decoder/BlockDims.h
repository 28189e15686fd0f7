// Block sizes of every (coding profile, decode scale): the installed table
// (vantorix/DecodeSizes.h) under the decoder's names.
#pragma once

#include <cstdint>

#include "vantorix/DecodeRecords.h"
#include "vantorix/DecodeSizes.h"

namespace vantorix::decoder {

// lumaRows, lumaColumns (a macroblock's two luma blocks side by side),
// chromaRows, chromaColumns (one block per plane), in samples; equal to the
// coefficient counts of the decoded blocks.
using BlockDims = MacroblockSamples;

// True when profile and scale both name a table row (0..3 each).
constexpr bool isKnownProfileAndScale(CodingProfile profile, DecodeScale scale) {
    return isDecodeProfile(profile) && isDecodeScale(scale);
}

// Precondition: isKnownProfileAndScale.
constexpr BlockDims blockDims(CodingProfile profile, DecodeScale scale) {
    return kMacroblockSamples[static_cast<uint32_t>(profile)][static_cast<uint32_t>(scale)];
}

}  // namespace vantorix::decoder
