// The processing state of the demo's finished pictures: a plausible colour
// pipeline for the synthetic picture (2x2 cells, white balance, a knee that
// rolls the highlights off, a saturating corner transform, a display curve in
// the output lookup table) and a 3D lookup table with a mild look.
#pragma once

#include <memory>
#include <vector>

#include "PipelinePlanes.h"
#include "vantorix/Vantorix.h"

namespace vantorix::demo {

enum class Route {
    Integer,      // output codes from the lookup table, corner transform alone
    Lut3DBlend,   // float route: 1D lookup, 3D table, blend of two corner transforms
};

// The cells' reconstruction settings: 2x2 cells at phase Rggb, black level 0,
// floor 1, bilinear cell weights around each junction and equal site weights
// for the weighted method, and the planes' geometries.
void setCellReconstruction(ProcessingState& state, PlaneGeometry luma, PlaneGeometry chroma);

// State for finishing `planes` into `format` on `route`. The output lookup
// table holds what the format's route reads: 8-bit or 16-bit codes, or float
// values.
std::unique_ptr<ProcessingState> makeFinishingState(ResourceFormat format, Route route, const PipelinePlanes& planes);

// Node count per axis of the demo's 3D table, and the table itself.
constexpr int kLut3DSize = 33;
std::vector<float> makeLut3D();

}  // namespace vantorix::demo
