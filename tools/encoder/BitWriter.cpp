#include "encoder/BitWriter.h"

#include <stdexcept>

namespace vantorix::tools {

void BitWriter::put(uint32_t value, int count) {
    if (count < 0 || count > 32) throw std::out_of_range("bit count");
    for (int i = count - 1; i >= 0; --i) {
        if (bitCount_ % 8 == 0) bytes_.push_back(0);
        if ((value >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (bitCount_ % 8));
        ++bitCount_;
    }
}

std::vector<uint8_t> BitWriter::bytes(bool padBit) const {
    std::vector<uint8_t> out = bytes_;
    if (padBit && bitCount_ % 8) out.back() |= static_cast<uint8_t>(0xffu >> (bitCount_ % 8));
    return out;
}

}  // namespace vantorix::tools
