// Selection of the output pipelines.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::pipelines {

// Pipeline of a family and format, or null. In this order:
//   1. pipelineClass 1 with pipelineVariant 3: null, whatever the format;
//   2. family: pipelineClass 0 gives Guided (the variant is not read); any
//      other class LumaRatio for variant 0, WeightedLumaRatio otherwise;
//   3. the format compared as a whole 32-bit code with the ten pipeline
//      formats (vantorix/ResourceFormat.h): the member of its slot, null for
//      every other code (the half-float formats included).
// No state, no side effect; callable from any thread.
OutputPipeline selectOutputPipeline(uint32_t pipelineClass, uint32_t pipelineVariant, ResourceFormat format);

}  // namespace vantorix::pipelines
