// The ten Guided members.
#include "pipelines/OutputPipelines.h"

namespace vantorix::pipelines {

const std::array<OutputPipeline, kPipelineFormatCount> kGuidedPipelines = familyPipelines<PipelineFamily::Guided>();

}  // namespace vantorix::pipelines
