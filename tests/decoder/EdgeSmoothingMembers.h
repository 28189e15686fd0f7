// The nine smoothBlockEdges members as plain function pointers, for the tests
// and the fuzz target that run them from a table: [shape][weight source],
// shapes 8x8, 12x12, 12x6 and sources Fixed, OneByte, TwoByte in the order of
// their enumerations.
#pragma once

#include "decoder/EdgeSmoothing.h"

namespace vantorix::test {

using EdgeSmoothingMember = void (*)(DecodeJob* job);

inline constexpr EdgeSmoothingMember kEdgeSmoothingMembers[3][3] = {
#define VANTORIX_ROW(shape)                                                                       \
    {&decoder::smoothBlockEdges<decoder::EdgeBlockShape::shape, decoder::EdgeWeightSource::Fixed>,   \
     &decoder::smoothBlockEdges<decoder::EdgeBlockShape::shape, decoder::EdgeWeightSource::OneByte>, \
     &decoder::smoothBlockEdges<decoder::EdgeBlockShape::shape, decoder::EdgeWeightSource::TwoByte>}
    VANTORIX_ROW(Block8x8),
    VANTORIX_ROW(Block12x12),
    VANTORIX_ROW(Block12x6),
#undef VANTORIX_ROW
};

}  // namespace vantorix::test
