/*
 * Turns a method number into a band function pointer through a single switch, with null as the
 * answer for no function.
 */
#include "reconstruction/BandSelection.h"

#include "reconstruction/ReconstructionBands.h"

namespace vantorix::reconstruction {

ReconstructionBand selectReconstructionBand(uint8_t method) {
    // Callers must test for null before calling.
    switch (method) {
        case Guided: return reconstructBandGuided;
        case LumaRatio: return reconstructBandLumaRatio;
        case WeightedLumaRatio: return reconstructBandWeighted;
        default: return nullptr;  // NoReconstruction and every value above 3
    }
}

}  // namespace vantorix::reconstruction
