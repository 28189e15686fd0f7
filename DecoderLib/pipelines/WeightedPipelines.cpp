// The ten WeightedLumaRatio members.
#include "pipelines/OutputPipelines.h"

namespace vantorix::pipelines {

const std::array<OutputPipeline, kPipelineFormatCount> kWeightedPipelines = familyPipelines<PipelineFamily::WeightedLumaRatio>();

}  // namespace vantorix::pipelines
