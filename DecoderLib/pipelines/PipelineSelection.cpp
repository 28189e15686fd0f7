#include "pipelines/PipelineSelection.h"

namespace vantorix::pipelines {

// The output pipelines are not part of this module build yet.
OutputPipeline selectOutputPipeline(uint32_t /*pipelineClass*/, uint32_t /*pipelineVariant*/,
                                    ResourceFormat /*format*/) {
    return nullptr;
}

}  // namespace vantorix::pipelines
