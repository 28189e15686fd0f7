// The per-call settings that an output pipeline hands to every finishBlock
// call, made once per call (makeFinishContext) before the first finishBlock
// and left unchanged until the pipeline returns. Held by value: finishBlock
// reads each item with one load, and the record may be copied freely.
#pragma once

#include <cstdint>

#include "simd/VectorLayer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::finishing {

struct FinishContext {
    uint32_t flags;                // state->flags, read once per call
    const ProcessingState* state;  // the record itself
    const float* floatLut;         // state->outputLut read as f32 values
    const float* lut3d;            // the pipeline's lut3d argument
    uint32_t lut3dSize;            // the pipeline's lut3dSize argument
    uint32_t planeSize;            // pixels per output plane (planar formats)
    uint32_t lutShift;             // state->lutShift
    simd::Float8 lutScale;         // state->lutScale in all 8 lanes
    const uint32_t* codeLut;       // state->outputLut read as u32 codes
};

// The context of a call that finishes with `state`, the 3D table lut3d of
// lut3dSize nodes per axis, and output planes of planeSize pixels.
inline FinishContext makeFinishContext(const ProcessingState& state, const float* lut3d, uint32_t lut3dSize,
                                       uint32_t planeSize) {
    return {state.flags,        &state,         state.outputLut.values,
            lut3d,              lut3dSize,      planeSize,
            state.lutShift,     simd::broadcast<simd::Float8>(state.lutScale), state.outputLut.codes};
}

}  // namespace vantorix::finishing
