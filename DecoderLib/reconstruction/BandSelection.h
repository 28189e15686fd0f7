// Selection of the stand-alone reconstruction band functions.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::reconstruction {

// Band function of a ReconstructionMethod: Guided (1) reconstructBandGuided,
// LumaRatio (2) reconstructBandLumaRatio, WeightedLumaRatio (3)
// reconstructBandWeighted (ReconstructionBands.h); null for NoReconstruction
// (0) and every value above 3. Reads nothing else; callable from any thread.
ReconstructionBand selectReconstructionBand(uint8_t method);

}  // namespace vantorix::reconstruction
