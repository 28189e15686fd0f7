// 16.16 fixed-point multiply: the one statement of the dequantisation rule,
// which the decoder's coefficient store (decoder::dequantise) keeps the low 16
// bits of.
#pragma once

#include <cstdint>

namespace vantorix::decoder {

// mulFixed16(a, b): (a × b + 0x8000) >> 16 on the exact 64-bit product,
// shifted arithmetically: the 16.16 product with ties rounded upwards
// (0x18000 × 3 gives 5, −0x18000 × 3 gives −4). The low 16 bits of the result
// are the same whether a and b are read as signed or as unsigned 32-bit values.
constexpr int64_t mulFixed16(int32_t a, int32_t b) { return (int64_t(a) * int64_t(b) + 0x8000) >> 16; }

}  // namespace vantorix::decoder
