// The three families of output pipelines, named after the reconstruction
// method each carries.
#pragma once

namespace vantorix::pipelines {

enum class PipelineFamily { Guided, LumaRatio, WeightedLumaRatio };

}  // namespace vantorix::pipelines
