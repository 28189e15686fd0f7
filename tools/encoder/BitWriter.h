// Big-endian bit stream: bits are appended most significant first, byte by
// byte from the first.
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/CoefficientCodes.h"

namespace vantorix::tools {

class BitWriter {
public:
    // Appends the low count bits of value (count 0..32), first bit most
    // significant.
    void put(uint32_t value, int count);
    void put(HuffmanCode code) { put(code.bits, code.length); }

    uint64_t bitCount() const { return bitCount_; }

    // The stream's bytes: ceil(bitCount / 8), the unused low bits of the last
    // byte set to padBit.
    std::vector<uint8_t> bytes(bool padBit = true) const;

private:
    std::vector<uint8_t> bytes_;
    uint64_t bitCount_ = 0;
};

}  // namespace vantorix::tools
