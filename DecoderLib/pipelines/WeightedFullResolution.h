// Full-resolution path of the WeightedLumaRatio pipeline family.
#pragma once

#include "pipelines/BandFrame.h"

namespace vantorix::pipelines {

// Not built yet: writes nothing.
template <int Slot, class Finisher>
void weightedFullResolution(const BandFrame&, const BandArguments&, const Finisher&) {}

}  // namespace vantorix::pipelines
