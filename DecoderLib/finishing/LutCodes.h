// The output-code lookup of the integer route: 8 channel values to the u32
// codes of the OutputLut that serve them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/Attributes.h"
#include "simd/VectorLayer.h"

namespace vantorix::finishing {

// The last OutputLut index.
inline constexpr int32_t kOutputLutLastIndex = 32767;

// The index step of the code lookup worked in floats, its constants made
// once per call from lutShift: with s = min(lutShift, 31), x below 2^31
// clamped to 0 … 32767·2^s and scaled by 2^−s before the truncation gives
// the same index as truncating first and shifting after (see
// gatherLutCodes below), for every x: floor(floor(x) / 2^s) = floor(x / 2^s)
// for x ≥ 0, a scaling by a power of two is exact, and NaN, x ≥ 2^31 and
// +∞ (which the processor's truncation sends to −2^31, so to entry 0) are
// zeroed by the mask first. Five float operations and one conversion, no
// integer work on the two halves.
struct CodeIndexing {
    simd::Float8 limit;  // 32767·2^s
    simd::Float8 scale;  // 2^−s
};

inline CodeIndexing codeIndexing(uint32_t lutShift) {
    const int s = lutShift < 31u ? int(lutShift) : 31;
    return {simd::broadcast<simd::Float8>(std::ldexp(float(kOutputLutLastIndex), s)),
            simd::broadcast<simd::Float8>(std::ldexp(1.0f, -s))};
}

// lutCodeIndex(x, indexing): the index step of gatherLutCodes alone, each
// lane in 0..32767. The integer-route packers read the codes of these
// indices straight into their pixels' lanes.
VANTORIX_INLINE simd::Int256 lutCodeIndex(simd::Float8 x, const CodeIndexing& indexing) {
    using namespace simd;
    const Float8 inRange = bitAnd(x, cmpLt(x, VecTwoTo31));  // NaN, ≥ 2^31 and +∞ to +0
    const Float8 clamped = min(max(inRange, VecZero), indexing.limit);
    return toIntTrunc(mul(clamped, indexing.scale));
}

// gatherLutCodes(x, codeLut, lutShift), per lane:
//   t     = x truncated toward zero to a signed 32-bit integer; NaN, ±∞ and
//           values outside the i32 range give −2147483648 (the processor's
//           conversion), so they end at entry 0;
//   t     = t >> lutShift, sign-filling; a shift of 31 or more acts as 31;
//   index = min(max(t, 0), 32767);
//   code  = codeLut[index], the u32 entry, returned as the lane's 32 bits.
// Entry k thus serves the truncated values k·2^s … (k + 1)·2^s − 1; values
// below 1 take entry 0, values from 32767·2^s up take entry 32767. The table
// is read lane by lane with scalar loads, every lane enabled (the masked
// gather with VecGatherAll as mask reads exactly these lanes, so the unmasked
// gather stands for it); every index read lies in 0..32767, so codeLut must
// hold all 32768 entries.
VANTORIX_INLINE simd::Int256 gatherLutCodes(simd::Float8 x, const uint32_t* codeLut, uint32_t lutShift) {
    return simd::gatherAdjacent32<1>(codeLut, lutCodeIndex(x, codeIndexing(lutShift)), int32_t(sizeof(uint32_t)))[0];
}

// lutCode<K>(codeLut, index): the entry at 32-bit lane K of index (a lane of
// lutCodeIndex), read as a signed 32-bit value (a code with the top bit set is
// negative, so the packers' saturation stores it as 0).
template <int K>
VANTORIX_INLINE int32_t lutCode(const uint32_t* codeLut, simd::Int128 index) {
    int32_t code;
    std::memcpy(&code, codeLut + uint32_t(simd::extractLane32<K>(index)), sizeof code);
    return code;
}

}  // namespace vantorix::finishing
