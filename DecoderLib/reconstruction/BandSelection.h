// Selection of the stand-alone reconstruction band functions.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::reconstruction {

// Band function of a ReconstructionMethod; null for 0 and every value above 3.
ReconstructionBand selectReconstructionBand(uint8_t method);

}  // namespace vantorix::reconstruction
