// The ten LumaRatio members.
#include "pipelines/OutputPipelines.h"

namespace vantorix::pipelines {

// Entry n must stay the Slot n instance: selectOutputPipeline indexes this table by format slot,
// and Slot fixes both the bytes per pixel and the finishBlock member, so swapped entries would
// write another format's pixels.
const OutputPipeline kLumaRatioPipelines[kPipelineFormatCount] = {
    &convertBand<PipelineFamily::LumaRatio, 0>, &convertBand<PipelineFamily::LumaRatio, 1>,
    &convertBand<PipelineFamily::LumaRatio, 2>, &convertBand<PipelineFamily::LumaRatio, 3>,
    &convertBand<PipelineFamily::LumaRatio, 4>, &convertBand<PipelineFamily::LumaRatio, 5>,
    &convertBand<PipelineFamily::LumaRatio, 6>, &convertBand<PipelineFamily::LumaRatio, 7>,
    &convertBand<PipelineFamily::LumaRatio, 8>, &convertBand<PipelineFamily::LumaRatio, 9>,
};

}  // namespace vantorix::pipelines
