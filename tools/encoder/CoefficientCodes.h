// The code lists of the coefficient streams, for writing test streams.
//
// Stated here on their own (not taken from the module), so that streams
// written with them check the decoder's tables independently.
#pragma once

#include <cstdint>
#include <vector>

namespace vantorix::tools {

// A code word, right-aligned (first bit = bit length - 1).
struct HuffmanCode {
    uint32_t bits = 0;
    int length = 0;
};

struct DcCodeItem {
    int category;
    HuffmanCode code;
};

// (run, category) with its code; EOB is (0, 0), ZRL (15, 0).
struct AcCodeItem {
    int run;
    int category;
    HuffmanCode code;
};

// The 14 DC codes (categories 0..13).
const std::vector<DcCodeItem>& dcCodeList();
// The 194 AC codes.
const std::vector<AcCodeItem>& acCodeList();

HuffmanCode dcCode(int category);          // category 0..13
HuffmanCode acCode(int run, int category); // run 0..15, category 1..12; (0, 0) EOB, (15, 0) ZRL
HuffmanCode eobCode();
HuffmanCode zrlCode();

// The code ITU-T T.81 Table K.5 gives a luminance AC symbol (category 0..10);
// length 0 for a symbol K.5 does not have.
HuffmanCode t81LuminanceAcCode(int run, int category);

// Size category of a value: 0 for 0, else the bit count of |value|.
int magnitudeCategory(int32_t value);
// The category's value bits of a value: value itself when positive, value +
// 2^category - 1 when negative (the T.81 convention).
uint32_t magnitudeBits(int32_t value, int category);

}  // namespace vantorix::tools
