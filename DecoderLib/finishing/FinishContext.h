// The per-call settings that an output pipeline hands to every finishBlock
// call: nine references, built once on the pipeline's stack before its first
// finishBlock call and left unchanged until it returns.
#pragma once

#include <cstdint>

#include "simd/VectorLayer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::finishing {

// Each item but state points at a value that lives on the pipeline's stack
// until it returns; finishBlock reads through them and never writes. The pipeline keeps
// *flags equal to state->flags, *lutShift equal to state->lutShift and every
// lane of *lutScale equal to state->lutScale; *floatLut and *codeLut both
// hold the address of state->outputLut.
struct FinishContext {
    const uint32_t* flags;             // copy of state->flags
    const ProcessingState* state;      // the record itself
    const float* const* floatLut;      // -> state->outputLut read as f32 values
    const float* const* lut3d;         // -> the pipeline's lut3d argument
    const uint32_t* lut3dSize;         // -> the pipeline's lut3dSize argument
    const uint32_t* planeSize;         // -> pixels per output plane (planar formats)
    const uint32_t* lutShift;          // -> copy of state->lutShift
    const simd::Float8* lutScale;      // -> state->lutScale in all 8 lanes
    const uint32_t* const* codeLut;    // -> state->outputLut read as u32 codes
};

}  // namespace vantorix::finishing
