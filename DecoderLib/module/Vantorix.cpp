// The services object: answers its identity itself and forwards every other
// operation to the component that owns the kernels it hands out. None of the
// operations reads or writes the object.
#include "vantorix/Vantorix.h"

#include "decoder/DecodeServices.h"
#include "pipelines/PipelineSelection.h"
#include "reconstruction/BandSelection.h"
#include "transforms/TransformServices.h"

namespace vantorix {

namespace {
constexpr char kIsaName[] = "AVX";
}  // namespace

Vantorix::~Vantorix() = default;

Isa Vantorix::isaCode() { return Isa::Avx; }

const char* Vantorix::isaName() { return kIsaName; }

void Vantorix::prepareDecodeConstants(DecodeConstants* out, DecodeScale scale, const FrameHeader* header,
                                      const DecodeOptions* options) {
    decoder::prepareDecodeConstants(out, scale, header, options);
}

DecodeKernel Vantorix::selectDecodeKernel(uint8_t flags, DecodeScale scale, const FrameHeader* header) {
    return decoder::selectDecodeKernel(flags, scale, header);
}

OutputPipeline Vantorix::selectOutputPipeline(const void* /*ignored*/, uint32_t pipelineClass,
                                              uint32_t pipelineVariant, ResourceFormat format) {
    return pipelines::selectOutputPipeline(pipelineClass, pipelineVariant, format);
}

ReconstructionBand Vantorix::selectReconstructionBand(uint8_t method) {
    return reconstruction::selectReconstructionBand(method);
}

OrientedCopy Vantorix::makeOrientedCopy(ResourceFormat format, const Orientation& orientation) {
    return transforms::makeOrientedCopy(format, orientation);
}

std::unique_ptr<Resizer> Vantorix::createResizer(const void* src, Size srcSize, void* dst, Size dstSize,
                                                 ResourceFormat format, int splits) {
    return transforms::createResizer(src, srcSize, dst, dstSize, format, splits);
}

}  // namespace vantorix
