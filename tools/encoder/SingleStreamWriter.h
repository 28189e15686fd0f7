// Blocks of the SingleStream profile: one stream, each block its DC
// difference, its AC symbols (ZRL for sixteen zeros) and always a closing EOB,
// with no partition and no alignment.
#pragma once

#include <cstdint>

#include "encoder/BitWriter.h"
#include "encoder/StreamLayouts.h"

namespace vantorix::tools {

// values[p] is the coefficient at stream position p (values[0] the DC
// value) for p < layout.count; the DC is written as the difference from
// dcPredictor, which is then set to values[0].
void putSingleStreamBlock(BitWriter& out, const BlockLayout& layout, const int32_t* values, int32_t& dcPredictor);

}  // namespace vantorix::tools
