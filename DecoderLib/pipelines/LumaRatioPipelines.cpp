// The ten LumaRatio members.
#include "pipelines/OutputPipelines.h"

namespace vantorix::pipelines {

const std::array<OutputPipeline, kPipelineFormatCount> kLumaRatioPipelines = familyPipelines<PipelineFamily::LumaRatio>();

}  // namespace vantorix::pipelines
