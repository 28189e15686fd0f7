// The per-call settings that an output pipeline hands to every finishBlock
// call, made once per call (makeFinishContext) before the first finishBlock
// and left unchanged until the pipeline returns. Held by value: finishBlock
// reads each item with one load, and the record may be copied freely.
//
// The chain's constants come prepared: every setting the plain road reads
// is already in all 8 lanes (the corner tables in the lane layout of
// cornerTransform), so a run reads them as memory operands instead of
// broadcasting and shuffling them from the state again for every 16 pixels.
#pragma once

#include <cstdint>

#include "colour/KneeCurve.h"
#include "finishing/CornerTransform.h"
#include "finishing/LutCodes.h"
#include "simd/VectorLayer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::finishing {

// The state's settings of steps 3 to 6 and of the code lookup, in lanes.
struct ChainConstants {
    simd::Float8 rgbOwnWeight, rgbCrossWeight, rgbCeiling;
    colour::KneeCurveParams knee;
    simd::Float8 kneeCeiling;
    simd::Float8 channelGains[3], channelOffsets[3], gainCeiling;
    CornerTables primaryCorners, secondaryCorners;
    CodeIndexing codeIndexing;  // the index of the integer route's code lookup (lutShift)
};

struct FinishContext {
    uint32_t flags;                // state->flags, read once per call
    const ProcessingState* state;  // the record itself
    const float* floatLut;         // state->outputLut read as f32 values
    const float* lut3d;            // the pipeline's lut3d argument
    uint32_t lut3dSize;            // the pipeline's lut3dSize argument
    uint32_t planeSize;            // pixels per output plane (planar formats)
    simd::Float8 lutScale;         // state->lutScale in all 8 lanes
    const uint32_t* codeLut;       // state->outputLut read as u32 codes
    ChainConstants constants;
};

inline ChainConstants makeChainConstants(const ProcessingState& state) {
    using simd::broadcast;
    using simd::Float8;
    ChainConstants c;
    c.rgbOwnWeight = broadcast<Float8>(state.rgbOwnWeight);
    c.rgbCrossWeight = broadcast<Float8>(state.rgbCrossWeight);
    c.rgbCeiling = broadcast<Float8>(state.rgbCeiling);
    c.knee = colour::makeKneeCurveParams(state.knee);
    c.kneeCeiling = broadcast<Float8>(state.kneeCeiling);
    for (int k = 0; k < 3; ++k) {
        c.channelGains[k] = broadcast<Float8>(state.channelGains[k]);
        c.channelOffsets[k] = broadcast<Float8>(state.channelOffsets[k]);
    }
    c.gainCeiling = broadcast<Float8>(state.gainCeiling);
    c.primaryCorners = cornerTables(&state.primaryCorners);
    c.secondaryCorners = cornerTables(&state.secondaryCorners);
    c.codeIndexing = codeIndexing(state.lutShift);
    return c;
}

// The context of a call that finishes with `state`, the 3D table lut3d of
// lut3dSize nodes per axis, and output planes of planeSize pixels.
inline FinishContext makeFinishContext(const ProcessingState& state, const float* lut3d, uint32_t lut3dSize,
                                       uint32_t planeSize) {
    return {state.flags,    &state,
            state.outputLut.values,
            lut3d,          lut3dSize,
            planeSize,      simd::broadcast<simd::Float8>(state.lutScale),
            state.outputLut.codes,
            makeChainConstants(state)};
}

}  // namespace vantorix::finishing
