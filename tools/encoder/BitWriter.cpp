/*
 * Packs values of up to 32 bits into bytes, most significant bit first, with the bit count
 * locating the next free bit.
 */
#include "encoder/BitWriter.h"

#include <stdexcept>

namespace vantorix::tools {

void BitWriter::put(uint32_t value, int count) {
    if (count < 0 || count > 32) throw std::out_of_range("bit count");
    // Whole chunks up to the next byte boundary at a time.
    while (count > 0) {
        const int used = static_cast<int>(bitCount_ % 8);
        if (used == 0) bytes_.push_back(0);
        const int take = count < 8 - used ? count : 8 - used;
        // With 6 bits used, putting 10110 adds 10 to this byte, then 110 atop a new one (0xc0).
        const uint32_t chunk = (value >> (count - take)) & ((1u << take) - 1u);
        bytes_.back() |= static_cast<uint8_t>(chunk << (8 - used - take));
        bitCount_ += static_cast<uint64_t>(take);
        count -= take;
    }
}

std::vector<uint8_t> BitWriter::bytes(bool padBit) const {
    std::vector<uint8_t> out = bytes_;
    // After 3 bits in the last byte, 0xff >> 3 = 0x1f sets the five unused ones.
    if (padBit && bitCount_ % 8) out.back() |= static_cast<uint8_t>(0xffu >> (bitCount_ % 8));
    return out;
}

}  // namespace vantorix::tools
