// Read-only lookup tables of the coefficient code lists (CodeLists.h), walked
// by 8-bit chunks of the top 32 bits of a reader's cache, and the tables of
// the value extension.
#pragma once

#include <array>
#include <cstdint>

#include "common/Attributes.h"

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

// The AC entries by the top 11 bits: the entry of AcCodeTable that every
// code starting with those bits has (all codes of up to 11 bits, with their
// value bits in any number), or a kCodeLink entry where the 11 bits do not
// decide the code; then lookupAcCode walks AcCodeTable from its first level.
extern const std::array<AcCodeEntry, 2048> AcFastCodeTable;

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
VANTORIX_INLINE constexpr int32_t dcCodeDifference(DcCodeEntry entry, uint32_t bits, unsigned firstBit) {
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

// lookupAcCode(top32, AcCodeTable) by one lookup in AcFastCodeTable for
// the codes it decides (the same entry, bit for bit).
VANTORIX_INLINE AcCodeEntry lookupAcCodeFast(uint32_t top32) {
    const AcCodeEntry entry = AcFastCodeTable[top32 >> 21];
    if (VANTORIX_LIKELY(entry.length != kCodeLink)) return entry;
    return lookupAcCode(top32, AcCodeTable.data());
}

// An AC symbol decided, value included, by the 11 bits at the top of the
// cache: every symbol other than EOB and ZRL whose code and value bits
// together are at most 11 bits long. length 0: not such a symbol (EOB, ZRL,
// a longer code or value, or no code); decode it through AcCodeTable.
struct AcSymbolEntry {
    int16_t value;    // the extended value (never 0)
    uint8_t length;   // code and value bits; 0 for the other symbols
    uint8_t advance;  // run + 1: positions from the last coefficient to this one
};
static_assert(sizeof(AcSymbolEntry) == 4, "AcSymbolEntry is 4 bytes");

// [the top 11 bits]
extern const std::array<AcSymbolEntry, 2048> AcSymbolTable;

// AcSymbolTable with EOB and ZRL in it too, for decoders that end a block by
// its position: ZRL has value 0 and advance 16, EOB value 0 and advance
// kEndOfBlockAdvance, which takes any position of a block past its last one.
// length 0: a longer code or value, or no code; decode it through
// AcCodeTable.
//
// The length comes first, so that the low bits of the entry read as one
// 32-bit word are the shift that consumes the symbol (the decoder's serial
// chain: cache, entry, shift, without a step to extract the length).
struct AcStepEntry {
    uint8_t length;   // code and value bits; 0 for the other symbols
    uint8_t advance;  // run + 1; 16 for ZRL, kEndOfBlockAdvance for EOB
    int16_t value;    // the extended value; 0 for ZRL and EOB
};
static_assert(sizeof(AcStepEntry) == 4, "AcStepEntry is 4 bytes");

inline constexpr uint8_t kEndOfBlockAdvance = 255;
extern const std::array<AcStepEntry, 2048> AcStepTable;

// A DC difference decided, value included, by the 11 bits at the top of the
// cache: every DC code whose code and value bits together are at most 11
// bits long. codeLength 0: a longer code or value, or no code; decode it
// through DcCodeTable.
struct DcSymbolEntry {
    int16_t difference;  // the extended difference (0 for category 0)
    uint8_t codeLength;  // the code's bits; 0 for the other patterns
    uint8_t length;      // code and value bits
};
static_assert(sizeof(DcSymbolEntry) == 4, "DcSymbolEntry is 4 bytes");

// [the top 11 bits]
extern const std::array<DcSymbolEntry, 2048> DcSymbolTable;

// The signed value of an AC entry whose code and value bits are the top
// entry.length bits of top32.
VANTORIX_INLINE int32_t acCodeValue(AcCodeEntry entry, uint32_t top32) {
    const unsigned s = entry.value & 15u;
    const unsigned bits = (top32 >> (32u - entry.length)) & kDcValueMasks[s];
    return AcValueTable[(entry.value >> 4) + bits];
}

}  // namespace vantorix::decoder
