// The thirty output pipeline members: convertBand<Family, Slot> for the
// three families and the ten format slots, each an OutputPipeline of its own
// that selectOutputPipeline hands out.
//
// Every member prepares its frame once per call (BandFrame.h), then converts
// the band on the de-squeeze path when the state's desqueeze is 1..6
// (DesqueezePath.h), otherwise on its family's full-resolution path, and
// hands every run of 16 output pixels to the finishBlock member of its own
// slot: the 16-bit form in the Guided family, the float form in the other two.
// A member writes only through finishBlock, only output rows of its band, and
// keeps nothing between calls; bands writing disjoint rows may run at once.
//
// Host contract per path (a call outside it writes nothing where stated,
// anything else outside it is undefined):
//
// Guided, full resolution (desqueeze 0): source rows sourceRect.y + bandStart
//   + i, i < bandRows, become output rows bandStart + i (mirrored in the
//   sourceRect.height rows under BottomUpRows). sourceRect.width ≥ 32, else
//   nothing is written. chromaLayout 0: C1, C2 at Y's geometry and pitch
//   stride. Any other chromaLayout: one C sample per 2x2 cell, plane pitch
//   stride / 2, sourceRect.x and width even, cellPhase 0..3 (above: nothing
//   is written); the planes hold Y one row above and below each band row and
//   one column left and right of the rectangle, and the C cells around them
//   (GuidedReconstruction.h). No knee curve is applied in the plane domain,
//   also with KneeCurveOnPlanes (the finishing then leaves its own out too).
//
// LumaRatio, full resolution: output rows r and r + 1 for r = bandStart,
//   bandStart + 2, … below bandStart + bandRows; bandRows even, band inside
//   sourceRect.height. Positions from lumaGeometry / chromaGeometry, never
//   from sourceRect.x / y; sourceRect.width = lumaGeometry.activeWidth ≥ 16
//   (below 16: nothing). chromaLayout 0: C1, C2 at Y's index (pitch stride);
//   any other value: per-cell planes of pitch chromaGeometry.activeWidth + 2 ×
//   chromaGeometry.originX, bandStart and width even, chromaStepX and
//   chromaStepY not 0 (0: nothing is written), borders for the reconstruction's
//   reads (LumaRatioReconstruction.h).
//
// WeightedLumaRatio, full resolution: runs one row behind its band: a band
//   [s, s + n) writes output rows s − 1 … s + n − 2 (no row −1), and the band
//   that ends at sourceRect.height also row sourceRect.height − 1; bandStart,
//   bandRows and sourceRect.height even. sourceRect.width =
//   lumaGeometry.activeWidth, even and above 16 (else nothing is written);
//   chromaStepX and chromaStepY not 0 (else nothing). chromaLayout is not read:
//   C1, C2 are always per-cell planes. Y carries two rows above and below the
//   image and two columns left and right, the C planes one cell around
//   (WeightedReconstruction.h).
//
// De-squeeze (desqueeze 1..6, every family): all three planes at Y's
//   resolution and pitch stride (rebuilt beforehand by the family's band
//   function when the decoder produced per-cell planes); band starts at
//   multiples of den, every band but the last a multiple of den rows; output
//   height H = sourceRect.height / den × num; sourceRect.width ≥ 16 (else
//   nothing). Reads only inside the source rectangle. desqueeze above 6 is
//   taken as 0.
#pragma once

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
    const BandFrame frame(args, kSlotBytesPerPixel[Slot]);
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

// The ten members of each family in slot order.
extern const OutputPipeline kGuidedPipelines[kPipelineFormatCount];
extern const OutputPipeline kLumaRatioPipelines[kPipelineFormatCount];
extern const OutputPipeline kWeightedPipelines[kPipelineFormatCount];

}  // namespace vantorix::pipelines
