// The two code lists of the coefficient streams.
//
// DC: a difference category s (0..13) followed by s value bits. AC: a (run,
// category) symbol followed by category value bits; EOB ends a block and ZRL
// (run 15, category 0) skips sixteen positions. The AC list starts from
// JPEG's example luma AC code (ITU-T T.81, Table K.5): 17 symbols get other
// codes and categories 11 and 12 bring 32 more. Codes are at most 18 bits long
// and are read most significant bit first.
#pragma once

#include <array>
#include <cstdint>

namespace vantorix::decoder {

// A code word, right-aligned: its first bit is bit (length - 1).
struct CodeWord {
    uint32_t bits;
    uint8_t length;
};

struct DcCodeListEntry {
    uint8_t category;
    CodeWord code;
};

// Every other bit pattern is invalid: codes starting 1111 1100 or 1111 1101,
// and the 12-bit codes starting 1111 1110 or 1111 1111 other than these.
inline constexpr DcCodeListEntry kDcCodeList[14] = {
    {0, {0b00, 2}},
    {1, {0b010, 3}},
    {2, {0b011, 3}},
    {3, {0b100, 3}},
    {4, {0b101, 3}},
    {5, {0b110, 3}},
    {6, {0b1110'0, 5}},
    {7, {0b1110'1, 5}},
    {13, {0b1111'0, 5}},
    {8, {0b1111'10, 6}},
    {12, {0b1111'1110'1101, 12}},
    {9, {0b1111'1111'0100, 12}},
    {10, {0b1111'1111'0101, 12}},
    {11, {0b1111'1111'0111, 12}},
};

// ITU-T T.81 Table K.5 (luminance AC): the number of codes of each length
// 1..16 and the symbols in code order (run in the high nibble, category in
// the low nibble; 0x00 is EOB, 0xf0 ZRL).
inline constexpr uint8_t kT81LuminanceAcCounts[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
inline constexpr uint8_t kT81LuminanceAcSymbols[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06,
    0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08,
    0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9,
    0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4,
    0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

// One AC symbol with its code. EOB is run 0, category 0; ZRL run 15,
// category 0.
struct AcCodeListEntry {
    uint8_t run;
    uint8_t category;
    CodeWord code;
};

// The T.81 codes of kT81LuminanceAcSymbols, assigned as T.81 Annex C does:
// consecutive values within a length, doubled from one length to the next.
constexpr std::array<CodeWord, 162> t81LuminanceAcCodes() {
    std::array<CodeWord, 162> codes{};
    uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < kT81LuminanceAcCounts[length - 1]; ++i) codes[k++] = {code++, static_cast<uint8_t>(length)};
        code <<= 1;
    }
    return codes;
}

// The symbols whose T.81 code is replaced, with both codes.
struct RecodedAcSymbol {
    uint8_t run;
    uint8_t category;
    CodeWord code;
    CodeWord t81Code;
};

inline constexpr RecodedAcSymbol kRecodedAcSymbols[17] = {
    {0, 9, {0b1111'1111'0100, 12}, {0b1111'1111'1000'0010, 16}},
    {0, 10, {0b1111'1111'0101, 12}, {0b1111'1111'1000'0011, 16}},
    {1, 5, {0b1111'1110'1100, 12}, {0b1111'1110'110, 11}},
    {2, 4, {0b1111'1110'1110'0, 13}, {0b1111'1111'0100, 12}},
    {3, 3, {0b1111'1110'1110'1, 13}, {0b1111'1111'0101, 12}},
    {5, 2, {0b1111'1110'1111'0, 13}, {0b1111'1110'111, 11}},
    {6, 10, {0b1111'1111'1010'1101'00, 18}, {0b1111'1111'1010'1101, 16}},
    {7, 2, {0b1111'1110'1111'1, 13}, {0b1111'1111'0111, 12}},
    {7, 10, {0b1111'1111'1011'0101'00, 18}, {0b1111'1111'1011'0101, 16}},
    {8, 10, {0b1111'1111'1011'1101'00, 18}, {0b1111'1111'1011'1101, 16}},
    {9, 10, {0b1111'1111'1100'0110'00, 18}, {0b1111'1111'1100'0110, 16}},
    {10, 10, {0b1111'1111'1100'1111'00, 18}, {0b1111'1111'1100'1111, 16}},
    {11, 10, {0b1111'1111'1101'1000'00, 18}, {0b1111'1111'1101'1000, 16}},
    {12, 10, {0b1111'1111'1110'0001'00, 18}, {0b1111'1111'1110'0001, 16}},
    {13, 10, {0b1111'1111'1110'1010'00, 18}, {0b1111'1111'1110'1010, 16}},
    {14, 10, {0b1111'1111'1111'0100'00, 18}, {0b1111'1111'1111'0100, 16}},
    {15, 10, {0b1111'1111'1111'1110'00, 18}, {0b1111'1111'1111'1110, 16}},
};

// The symbols of categories 11 and 12, which T.81 does not have.
inline constexpr AcCodeListEntry kAddedAcSymbols[32] = {
    {0, 11, {0b1111'1111'0111, 12}},
    {0, 12, {0b1111'1110'1101, 12}},
    {1, 11, {0b1111'1111'1010'1101'01, 18}},
    {1, 12, {0b1111'1111'1010'1101'10, 18}},
    {2, 11, {0b1111'1111'1010'1101'11, 18}},
    {2, 12, {0b1111'1111'1011'0101'01, 18}},
    {3, 11, {0b1111'1111'1011'0101'10, 18}},
    {3, 12, {0b1111'1111'1011'0101'11, 18}},
    {4, 11, {0b1111'1111'1011'1101'01, 18}},
    {4, 12, {0b1111'1111'1011'1101'10, 18}},
    {5, 11, {0b1111'1111'1011'1101'11, 18}},
    {5, 12, {0b1111'1111'1100'0110'01, 18}},
    {6, 11, {0b1111'1111'1100'0110'10, 18}},
    {6, 12, {0b1111'1111'1100'0110'11, 18}},
    {7, 11, {0b1111'1111'1100'1111'01, 18}},
    {7, 12, {0b1111'1111'1100'1111'10, 18}},
    {8, 11, {0b1111'1111'1100'1111'11, 18}},
    {8, 12, {0b1111'1111'1101'1000'01, 18}},
    {9, 11, {0b1111'1111'1101'1000'10, 18}},
    {9, 12, {0b1111'1111'1101'1000'11, 18}},
    {10, 11, {0b1111'1111'1110'0001'01, 18}},
    {10, 12, {0b1111'1111'1110'0001'10, 18}},
    {11, 11, {0b1111'1111'1110'0001'11, 18}},
    {11, 12, {0b1111'1111'1110'1010'01, 18}},
    {12, 11, {0b1111'1111'1110'1010'10, 18}},
    {12, 12, {0b1111'1111'1110'1010'11, 18}},
    {13, 11, {0b1111'1111'1111'0100'01, 18}},
    {13, 12, {0b1111'1111'1111'0100'10, 18}},
    {14, 11, {0b1111'1111'1111'0100'11, 18}},
    {14, 12, {0b1111'1111'1111'1110'01, 18}},
    {15, 11, {0b1111'1111'1111'1110'10, 18}},
    {15, 12, {0b1111'1111'1111'1110'11, 18}},
};

// The AC list: the T.81 symbols in T.81 order with the recoded ones
// replaced, then the added ones.
constexpr std::array<AcCodeListEntry, 194> buildAcCodeList() {
    std::array<AcCodeListEntry, 194> list{};
    const std::array<CodeWord, 162> t81 = t81LuminanceAcCodes();
    for (int k = 0; k < 162; ++k) {
        const uint8_t symbol = kT81LuminanceAcSymbols[k];
        list[k] = {static_cast<uint8_t>(symbol >> 4), static_cast<uint8_t>(symbol & 15), t81[k]};
        for (const RecodedAcSymbol& recoded : kRecodedAcSymbols) {
            if (recoded.run != list[k].run || recoded.category != list[k].category) continue;
            // The quoted T.81 code must be the one that K.5 assigns.
            if (recoded.t81Code.bits != t81[k].bits || recoded.t81Code.length != t81[k].length)
                throw "recoded symbol does not match its T.81 code";
            list[k].code = recoded.code;
        }
    }
    for (int k = 0; k < 32; ++k) list[162 + k] = kAddedAcSymbols[k];
    return list;
}

inline constexpr std::array<AcCodeListEntry, 194> kAcCodeList = buildAcCodeList();

}  // namespace vantorix::decoder
