// The ten WeightedLumaRatio members.
#include "pipelines/OutputPipelines.h"

namespace vantorix::pipelines {

// The extern declaration in the included header gives this const array external linkage; without
// it the table would be local to this file and selectOutputPipeline could not link to it. Entries
// follow slot order, as the index requires.
const OutputPipeline kWeightedPipelines[kPipelineFormatCount] = {
    &convertBand<PipelineFamily::WeightedLumaRatio, 0>, &convertBand<PipelineFamily::WeightedLumaRatio, 1>,
    &convertBand<PipelineFamily::WeightedLumaRatio, 2>, &convertBand<PipelineFamily::WeightedLumaRatio, 3>,
    &convertBand<PipelineFamily::WeightedLumaRatio, 4>, &convertBand<PipelineFamily::WeightedLumaRatio, 5>,
    &convertBand<PipelineFamily::WeightedLumaRatio, 6>, &convertBand<PipelineFamily::WeightedLumaRatio, 7>,
    &convertBand<PipelineFamily::WeightedLumaRatio, 8>, &convertBand<PipelineFamily::WeightedLumaRatio, 9>,
};

}  // namespace vantorix::pipelines
