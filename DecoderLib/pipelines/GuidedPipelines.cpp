// The ten Guided members.
#include "pipelines/OutputPipelines.h"

namespace vantorix::pipelines {

// Gathers the Guided family's band converters into a table indexed by format slot; entry n must be
// instantiated with slot n, because the template argument, not the index, fixes the pixel layout
// written.
const OutputPipeline kGuidedPipelines[kPipelineFormatCount] = {
    &convertBand<PipelineFamily::Guided, 0>, &convertBand<PipelineFamily::Guided, 1>,
    &convertBand<PipelineFamily::Guided, 2>, &convertBand<PipelineFamily::Guided, 3>,
    &convertBand<PipelineFamily::Guided, 4>, &convertBand<PipelineFamily::Guided, 5>,
    &convertBand<PipelineFamily::Guided, 6>, &convertBand<PipelineFamily::Guided, 7>,
    &convertBand<PipelineFamily::Guided, 8>, &convertBand<PipelineFamily::Guided, 9>,
};

}  // namespace vantorix::pipelines
