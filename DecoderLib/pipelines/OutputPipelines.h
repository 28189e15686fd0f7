// The thirty output pipeline members: convertBand<Family, Slot> for the
// three families and the ten format slots, each an OutputPipeline of its own
// that selectOutputPipeline hands out.
//
// Every member prepares its frame once per call (BandFrame.h), then converts
// the band on the de-squeeze path when the state's desqueeze is 1..6
// (DesqueezePath.h), otherwise on its family's full-resolution path, and
// passes its runs of 16 output pixels, two at a time where it has two, to
// the finishing members of its own slot (Finisher.h): the 16-bit form where
// the samples go as they are stored (Guided, de-squeeze, LumaRatio with
// full-resolution planes and no plane curve), the float form where a
// reconstruction or the plane curve made float blocks.
// A member writes only through the finishing, only output rows of its band,
// and keeps nothing between calls; bands writing disjoint rows may run at once.
//
// What each path reads and writes, and which calls it refuses, is stated at
// OutputPipeline in vantorix/Vantorix.h; each path checks its refusals once
// per call, before it reads anything.
#pragma once

#include <array>
#include <cstdint>

#include "pipelines/BandFrame.h"
#include "pipelines/DesqueezePath.h"
#include "pipelines/Finisher.h"
#include "pipelines/GuidedFullResolution.h"
#include "pipelines/LumaRatioFullResolution.h"
#include "pipelines/PipelineFamily.h"
#include "pipelines/WeightedFullResolution.h"

namespace vantorix::pipelines {

// The walk of member (Family, Slot) with any finisher (Finisher.h).
template <PipelineFamily Family, int Slot, class Finisher>
void convertBandWith(const BandArguments& args, const Finisher& finish) {
    const BandFrame frame(args, slotPixelStep(Slot));
    if (frame.desqueezing())
        desqueezeBand<Family, Slot>(frame, args, finish);
    else if constexpr (Family == PipelineFamily::Guided)
        guidedFullResolution<Slot>(frame, args, finish);
    else if constexpr (Family == PipelineFamily::LumaRatio)
        lumaRatioFullResolution<Slot>(frame, args, finish);
    else
        weightedFullResolution<Slot>(frame, args, finish);
}

// The member itself: an OutputPipeline.
template <PipelineFamily Family, int Slot>
void convertBand(uint8_t* dst, const ProcessingState* state, const uint16_t* yPlane, const int16_t* c1Plane,
                 const int16_t* c2Plane, const SourceRect* sourceRect, uint16_t stride, uint16_t bandStart,
                 uint16_t bandRows, const float* lut3d, uint32_t lut3dSize) {
    const BandArguments args{dst,    state,     yPlane, c1Plane, c2Plane, sourceRect,
                             stride, bandStart, bandRows,                    lut3d,   lut3dSize};
    convertBandWith<Family, Slot>(args, FinishBlockMember<Slot>{});
}

// The ten members of a family in slot order.
template <PipelineFamily Family>
constexpr std::array<OutputPipeline, kPipelineFormatCount> familyPipelines() {
    return finishing::slotTable<OutputPipeline>(
        [](auto slot) -> OutputPipeline { return &convertBand<Family, decltype(slot)::value>; });
}

// The three families' tables (GuidedPipelines.cpp, LumaRatioPipelines.cpp,
// WeightedPipelines.cpp: one family's thirty-odd instantiations per file).
extern const std::array<OutputPipeline, kPipelineFormatCount> kGuidedPipelines;
extern const std::array<OutputPipeline, kPipelineFormatCount> kLumaRatioPipelines;
extern const std::array<OutputPipeline, kPipelineFormatCount> kWeightedPipelines;

}  // namespace vantorix::pipelines
