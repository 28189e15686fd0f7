// Plain statement of the dequantisation of a coded value, for the tests: the
// low 16 bits of floor((factor * value + 2^15) / 2^16), the 16.16 factor
// read as unsigned and the product exact.
#pragma once

#include <cstdint>

namespace vantorix::test::reference {

inline int16_t dequantised(uint32_t factor, int32_t value) {
    const __int128 rounded = static_cast<__int128>(factor) * value + 32768;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(rounded >> 16) & 0xffff));
}

}  // namespace vantorix::test::reference
