// The output-code lookup of the integer route: 8 channel values to the u32
// codes of the OutputLut that serve them.
#pragma once

#include <cstdint>

#include "services/Attributes.h"
#include "services/VectorLayer.h"

namespace vantorix::finishing {

// Number of OutputLut entries and the last index.
inline constexpr int32_t kOutputLutLastIndex = 32767;

// gatherLutCodes(x, codeLut, lutShift), per lane:
//   t     = x truncated toward zero to a signed 32-bit integer; NaN, ±∞ and
//           values outside the i32 range give −2147483648 (the processor's
//           conversion), so they end at entry 0;
//   t     = t >> lutShift, sign-filling; a shift of 31 or more acts as 31;
//   index = min(max(t, 0), 32767);
//   code  = codeLut[index], the u32 entry, returned as the lane's 32 bits.
// Entry k thus serves the truncated values k·2^s … (k + 1)·2^s − 1; values
// below 1 take entry 0, values from 32767·2^s up take entry 32767. The table
// is read lane by lane (an emulated gather with every lane enabled); every
// index read lies in 0..32767, so codeLut must hold all 32768 entries.
VANTORIX_INLINE simd::Int256 gatherLutCodes(simd::Float8 x, const uint32_t* codeLut, uint32_t lutShift) {
    using namespace simd;
    const Int256 shifted = shiftRightArith32(toIntTrunc(x), lutShift);
    const Int256 index = min32(max32(shifted, broadcast32(0)), broadcast32(kOutputLutLastIndex));
    return gatherMasked32(VecGatherAll, codeLut, index, VecGatherAll, int32_t(sizeof(uint32_t)));
}

}  // namespace vantorix::finishing
