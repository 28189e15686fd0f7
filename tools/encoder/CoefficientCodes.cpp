/*
 * Turns code words spelled as strings of 0s and 1s, and the count and symbol tables of T.81 Table
 * K.5, into lookup tables, and splits values into a size category and value bits. The tables are
 * built by the first call that needs them: K.5 is expanded, then the changed AC words are laid
 * over one copy while a second copy stays as K.5 has it. To write a value, a caller takes its
 * category, fetches the code for that category and appends that many value bits.
 */
#include "encoder/CoefficientCodes.h"

#include <cstdlib>
#include <stdexcept>

namespace vantorix::tools {

namespace {

// Counting the length apart from the bits keeps leading zeros: "00" gives bits 0 with length 2,
// and "1110 0" gives bits 28 with length 5. Spaces are skipped.
HuffmanCode parseCode(const char* text) {
    HuffmanCode code;
    for (const char* c = text; *c; ++c) {
        if (*c == ' ') continue;
        code.bits = (code.bits << 1) | static_cast<uint32_t>(*c == '1');
        ++code.length;
    }
    return code;
}

struct WrittenCode {
    int run;  // unused for DC
    int category;
    const char* code;
};

// The DC list, as the format defines it.
const WrittenCode kDcCodes[] = {
    {0, 0, "00"},          {0, 1, "010"},          {0, 2, "011"},          {0, 3, "100"},
    {0, 4, "101"},         {0, 5, "110"},          {0, 6, "1110 0"},       {0, 7, "1110 1"},
    {0, 13, "1111 0"},     {0, 8, "1111 10"},      {0, 12, "1111 1110 1101"}, {0, 9, "1111 1111 0100"},
    {0, 10, "1111 1111 0101"}, {0, 11, "1111 1111 0111"},
};

// The AC symbols that differ from T.81: 17 recoded, then the 32 of
// categories 11 and 12.
const WrittenCode kChangedAcCodes[] = {
    {0, 9, "1111 1111 0100"},
    {0, 10, "1111 1111 0101"},
    {1, 5, "1111 1110 1100"},
    {2, 4, "1111 1110 1110 0"},
    {3, 3, "1111 1110 1110 1"},
    {5, 2, "1111 1110 1111 0"},
    {6, 10, "1111 1111 1010 1101 00"},
    {7, 2, "1111 1110 1111 1"},
    {7, 10, "1111 1111 1011 0101 00"},
    {8, 10, "1111 1111 1011 1101 00"},
    {9, 10, "1111 1111 1100 0110 00"},
    {10, 10, "1111 1111 1100 1111 00"},
    {11, 10, "1111 1111 1101 1000 00"},
    {12, 10, "1111 1111 1110 0001 00"},
    {13, 10, "1111 1111 1110 1010 00"},
    {14, 10, "1111 1111 1111 0100 00"},
    {15, 10, "1111 1111 1111 1110 00"},
    {0, 11, "1111 1111 0111"},
    {0, 12, "1111 1110 1101"},
    {1, 11, "1111 1111 1010 1101 01"},
    {1, 12, "1111 1111 1010 1101 10"},
    {2, 11, "1111 1111 1010 1101 11"},
    {2, 12, "1111 1111 1011 0101 01"},
    {3, 11, "1111 1111 1011 0101 10"},
    {3, 12, "1111 1111 1011 0101 11"},
    {4, 11, "1111 1111 1011 1101 01"},
    {4, 12, "1111 1111 1011 1101 10"},
    {5, 11, "1111 1111 1011 1101 11"},
    {5, 12, "1111 1111 1100 0110 01"},
    {6, 11, "1111 1111 1100 0110 10"},
    {6, 12, "1111 1111 1100 0110 11"},
    {7, 11, "1111 1111 1100 1111 01"},
    {7, 12, "1111 1111 1100 1111 10"},
    {8, 11, "1111 1111 1100 1111 11"},
    {8, 12, "1111 1111 1101 1000 01"},
    {9, 11, "1111 1111 1101 1000 10"},
    {9, 12, "1111 1111 1101 1000 11"},
    {10, 11, "1111 1111 1110 0001 01"},
    {10, 12, "1111 1111 1110 0001 10"},
    {11, 11, "1111 1111 1110 0001 11"},
    {11, 12, "1111 1111 1110 1010 01"},
    {12, 11, "1111 1111 1110 1010 10"},
    {12, 12, "1111 1111 1110 1010 11"},
    {13, 11, "1111 1111 1111 0100 01"},
    {13, 12, "1111 1111 1111 0100 10"},
    {14, 11, "1111 1111 1111 0100 11"},
    {14, 12, "1111 1111 1111 1110 01"},
    {15, 11, "1111 1111 1111 1110 10"},
    {15, 12, "1111 1111 1111 1110 11"},
};

// ITU-T T.81 Table K.5: code counts per length 1..16 and symbols in order.
const uint8_t kK5Bits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
const uint8_t kK5Values[162] = {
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

// T.81 Annex C: code sizes in symbol order, then the codes.
std::vector<HuffmanCode> k5Codes() {
    std::vector<int> sizes;
    for (int length = 1; length <= 16; ++length)
        for (int i = 0; i < kK5Bits[length - 1]; ++i) sizes.push_back(length);
    std::vector<HuffmanCode> codes(sizes.size());
    // Words of one length count upwards, and a step to a longer length appends a zero. The two
    // 2-bit words are 00 and 01, leaving code at 2, so the first 3-bit word is 2 << 1, or 100.
    uint32_t code = 0;
    int size = sizes.empty() ? 0 : sizes[0];
    for (size_t k = 0; k < sizes.size(); ++k) {
        // A loop, because lengths can be missing: K.5 has no words of 13 or 14 bits, so the step
        // from 12 to 15 shifts three times.
        while (sizes[k] != size) {
            code <<= 1;
            ++size;
        }
        codes[k] = {code++, size};
    }
    return codes;
}

// The vectors serve iteration and the arrays direct lookup, where length 0 marks a symbol without
// a code.
struct Lists {
    std::vector<DcCodeItem> dc;
    std::vector<AcCodeItem> ac;
    HuffmanCode dcByCategory[14];
    HuffmanCode acBySymbol[16][13];
    HuffmanCode t81BySymbol[16][13];
};

Lists makeLists() {
    Lists lists{};
    for (const WrittenCode& written : kDcCodes) {
        lists.dc.push_back({written.category, parseCode(written.code)});
        lists.dcByCategory[written.category] = lists.dc.back().code;
    }
    const std::vector<HuffmanCode> t81 = k5Codes();
    for (size_t k = 0; k < t81.size(); ++k) {
        const int run = kK5Values[k] >> 4, category = kK5Values[k] & 15;
        lists.t81BySymbol[run][category] = t81[k];
        lists.acBySymbol[run][category] = t81[k];
    }
    // Must follow the K.5 loop, since 17 of these replace entries which that loop has filled; the
    // other 32 fill categories 11 and 12.
    for (const WrittenCode& written : kChangedAcCodes) lists.acBySymbol[written.run][written.category] = parseCode(written.code);
    // Of the 16 x 13 = 208 pairs, the 14 with category 0 and runs 1 to 14 have no code, which
    // leaves 194 entries ordered by run, then category.
    for (int run = 0; run < 16; ++run)
        for (int category = 0; category <= 12; ++category)
            if (lists.acBySymbol[run][category].length) lists.ac.push_back({run, category, lists.acBySymbol[run][category]});
    return lists;
}

// The local static is built once, even with several threads calling, and lives until the program
// ends, so references into it can be kept.
const Lists& lists() {
    static const Lists instance = makeLists();
    return instance;
}

}  // namespace

const std::vector<DcCodeItem>& dcCodeList() { return lists().dc; }

const std::vector<AcCodeItem>& acCodeList() { return lists().ac; }

HuffmanCode dcCode(int category) {
    if (category < 0 || category > 13) throw std::out_of_range("DC category");
    return lists().dcByCategory[category];
}

HuffmanCode acCode(int run, int category) {
    if (run < 0 || run > 15 || category < 0 || category > 12) throw std::out_of_range("AC symbol");
    const HuffmanCode code = lists().acBySymbol[run][category];
    // Pairs such as (3, 0) pass the range test but have no code; returning the empty one would
    // silently lose the symbol.
    if (code.length == 0) throw std::out_of_range("AC symbol not in the list");
    return code;
}

HuffmanCode eobCode() { return acCode(0, 0); }

HuffmanCode zrlCode() { return acCode(15, 0); }

// Answers with length 0 where acCode throws, so a caller can probe any pair.
HuffmanCode t81LuminanceAcCode(int run, int category) {
    if (run < 0 || run > 15 || category < 0 || category > 12) return {};
    return lists().t81BySymbol[run][category];
}

// Negating as unsigned keeps the most negative int32_t defined: its magnitude is 2^31 and its
// category 32. For -5 the magnitude 101 takes three shifts, so the category is 3.
int magnitudeCategory(int32_t value) {
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    int category = 0;
    while (magnitude) {
        ++category;
        magnitude >>= 1;
    }
    return category;
}

// With category 3 the mask is 7: 5 gives 101, and -5 gives -5 + 7 = 2, or 010, so a leading 0
// marks a negative value. Category 32 has its own mask because shifting a 32-bit 1 by 32 is
// undefined. A category smaller than magnitudeCategory(value) cuts off high bits.
uint32_t magnitudeBits(int32_t value, int category) {
    const uint32_t mask = category >= 32 ? ~0u : (1u << category) - 1;
    return (value < 0 ? static_cast<uint32_t>(value) + mask : static_cast<uint32_t>(value)) & mask;
}

}  // namespace vantorix::tools
