// Selection of the output pipelines.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::pipelines {

// Pipeline of a family (pipelineClass, pipelineVariant) and format, or null.
OutputPipeline selectOutputPipeline(uint32_t pipelineClass, uint32_t pipelineVariant, ResourceFormat format);

}  // namespace vantorix::pipelines
