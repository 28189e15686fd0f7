/*
 * Picks a family's table, then the format's slot in it; the three tables share one slot order.
 */
#include "pipelines/PipelineSelection.h"

#include "pipelines/OutputPipelines.h"

namespace vantorix::pipelines {

OutputPipeline selectOutputPipeline(uint32_t pipelineClass, uint32_t pipelineVariant, ResourceFormat format) {
    // Class 0 with variant 3 still gets Guided.
    if (pipelineClass == 1 && pipelineVariant == 3) return nullptr;
    const OutputPipeline* family = pipelineClass == 0   ? kGuidedPipelines.data()
                                   : pipelineVariant == 0 ? kLumaRatioPipelines.data()
                                                          : kWeightedPipelines.data();
    const int slot = pipelineFormatSlot(format);
    // The raw pointer carries no bounds, so a negative slot must stop here.
    return slot < 0 ? nullptr : family[slot];
}

}  // namespace vantorix::pipelines
