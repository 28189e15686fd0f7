// Read-only lookup tables of the coefficient code lists (CodeLists.h), walked
// by 8-bit chunks of the top 32 bits of a reader's cache, and the tables of
// the value extension.
#pragma once

#include <array>
#include <cstdint>

#include "services/Attributes.h"

namespace vantorix::decoder {

// Length byte of a table entry that continues in a further table, and of an
// entry whose bits start no code.
inline constexpr uint8_t kCodeLink = 0;
inline constexpr uint8_t kInvalidCode = 255;

// DcCodeTable entry. An invalid entry holds 255 in every byte (count -1).
struct DcCodeEntry {
    int8_t valueBits;    // category s; in a link entry the second-level table
    uint8_t maskIndex;   // s - 1 (0 for category 0): kDcValueMasks index
    uint8_t extendBase;  // (s - 1) * 16 modulo 256 (240 for category 0)
    uint8_t length;      // code length; kCodeLink or kInvalidCode
};
static_assert(sizeof(DcCodeEntry) == 4, "DcCodeEntry is 4 bytes");

// AcCodeTable entry.
struct AcCodeEntry {
    int8_t run;      // zero run; -1 for EOB and for invalid entries
    uint8_t length;  // code length + s; kCodeLink or kInvalidCode
    uint16_t value;  // s + 16 * value offset (AcValueTable); 16 * next table in a link
};
static_assert(sizeof(AcCodeEntry) == 4, "AcCodeEntry is 4 bytes");

// 3 x 256 entries: table 0 by the next 8 bits; tables 1 and 2 by the 8 bits
// after the prefixes 1111 1111 and 1111 1110. A first-level entry whose bits
// start with a shorter code repeats that code's entry.
extern const std::array<DcCodeEntry, 3 * 256> DcCodeTable;

// 16 x 256 entries: table 0 by the next 8 bits, each link naming the table
// of the following 8 bits. Codes of up to 18 bits need at most two links;
// the walk allows three.
extern const std::array<AcCodeEntry, 16 * 256> AcCodeTable;

// Extended values of the AC categories: the s-bit values v of category s at
// entry 2^s - 1 + v; entry 0 (EOB, ZRL) and entry 8191 are 0.
extern const std::array<int16_t, 8192> AcValueTable;

// Value extension of the DC path: difference = (v & kDcValueMasks[s - 1]) +
// kDcValueExtend[16 * first value bit + s - 1], indexed through the entry's
// maskIndex and extendBase so that category 0 gives 0 (entries 15 and 31).
inline constexpr uint16_t kDcValueMasks[16] = {0,   1,    3,    7,    15,   31,    63,    127,
                                                255, 511, 1023, 2047, 4095, 8191, 16383, 32767};
inline constexpr int16_t kDcValueExtend[32] = {
    -1,   -3,   -7,   -15,  -31,   -63,   -127,  -255, -511, -1023, -2047, -4095, -8191, -16383, -32767, 0,
    1,    2,    4,    8,    16,    32,    64,    128,  256,  512,   1024,  2048,  4096,  8192,   16384,  0,
};

// The signed DC difference of a (valid) entry: bits are its valueBits value
// bits, first bit most significant, and firstBit the first of them (any bit
// for category 0, which gives 0 either way).
VANTORIX_INLINE int32_t dcCodeDifference(DcCodeEntry entry, uint32_t bits, unsigned firstBit) {
    return static_cast<int32_t>(bits & kDcValueMasks[entry.maskIndex]) +
           kDcValueExtend[(entry.extendBase >> 4) + 16 * firstBit];
}

// The DC entry of the code that starts the top bits of top32.
VANTORIX_INLINE DcCodeEntry lookupDcCode(uint32_t top32, const DcCodeEntry* table) {
    DcCodeEntry entry = table[top32 >> 24];
    if (VANTORIX_UNLIKELY(entry.length == kCodeLink))
        entry = table[256 * static_cast<unsigned>(entry.valueBits) + ((top32 >> 16) & 255u)];
    return entry;
}

// The AC entry of the code that starts the top bits of top32.
VANTORIX_INLINE AcCodeEntry lookupAcCode(uint32_t top32, const AcCodeEntry* table) {
    AcCodeEntry entry = table[top32 >> 24];
    if (VANTORIX_UNLIKELY(entry.length == kCodeLink)) {
        entry = table[16 * entry.value + ((top32 >> 16) & 255u)];
        if (entry.length == kCodeLink) {
            entry = table[16 * entry.value + ((top32 >> 8) & 255u)];
            if (entry.length == kCodeLink) entry = table[16 * entry.value + (top32 & 255u)];
        }
    }
    return entry;
}

// The signed value of an AC entry whose code and value bits are the top
// entry.length bits of top32.
VANTORIX_INLINE int32_t acCodeValue(AcCodeEntry entry, uint32_t top32) {
    const unsigned s = entry.value & 15u;
    const unsigned bits = (top32 >> (32u - entry.length)) & kDcValueMasks[s];
    return AcValueTable[(entry.value >> 4) + bits];
}

}  // namespace vantorix::decoder
