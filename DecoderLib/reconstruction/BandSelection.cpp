#include "reconstruction/BandSelection.h"

namespace vantorix::reconstruction {

ReconstructionBand selectReconstructionBand(uint8_t /*method*/) { return nullptr; }

}  // namespace vantorix::reconstruction
