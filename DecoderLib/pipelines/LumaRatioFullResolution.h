// Full-resolution path of the LumaRatio pipeline family.
#pragma once

#include "pipelines/BandFrame.h"

namespace vantorix::pipelines {

// Not built yet: writes nothing.
template <int Slot, class Finisher>
void lumaRatioFullResolution(const BandFrame&, const BandArguments&, const Finisher&) {}

}  // namespace vantorix::pipelines
