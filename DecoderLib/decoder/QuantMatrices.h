// Quantisation matrices of a frame: the six built-in tables of the
// multi-stream profiles (four levels each) and the header's own pair for
// SingleStream frames.
//
// A QuantMatrix is stored row by row (entry (r, c) at r * stride + c, row =
// vertical frequency), 16-bit entries read as signed.
#pragma once

#include <cstdint>

#include "vantorix/DecodeRecords.h"

namespace vantorix::decoder {

// Low byte: rows of the full-size block; high byte: width of a macroblock's
// row of that component in coefficients. Indexed by BlockShape (0..3; 3 has
// no matrices and reads 0).
inline constexpr uint16_t LumaMatrixDimsTable[4] = {0x1008, 0x180c, 0x1806, 0};
inline constexpr uint16_t ChromaMatrixDimsTable[4] = {0x0804, 0x0c06, 0x0c06, 0};

// Built-in tables per BlockShape: rows and row stride of one level, and the
// entries per level (levels are stored one after the other). The luma
// Shape12x6 table has 8 rows of which rows 6 and 7 are zero.
struct BuiltInMatrixTable {
    const int16_t* levels;  // four levels
    uint8_t rows;
    uint8_t stride;
    uint16_t entriesPerLevel;
};

extern const BuiltInMatrixTable kLumaMatrixTables[3];
extern const BuiltInMatrixTable kChromaMatrixTables[3];

// Built-in level of the luma (bits 0-2) or colour-difference (bits 4-6)
// field of FrameHeader::quantLevels: the field holds level + 1, and 0 also
// selects level 0. Fields of 5 to 7 (beyond the four stored levels) select
// level 3.
constexpr int lumaQuantLevel(uint8_t quantLevels) {
    const int field = quantLevels & 7;
    return field == 0 ? 0 : (field > 4 ? 3 : field - 1);
}
constexpr int chromaQuantLevel(uint8_t quantLevels) {
    return lumaQuantLevel(static_cast<uint8_t>(quantLevels >> 4));
}

// First entry of the frame's luma / colour-difference QuantMatrix: the
// header's own matrix for SingleStream, else the built-in table of the
// header's block shape at the header's level. Null for block shape 3.
const int16_t* lumaQuantMatrix(const FrameHeader* header);
const int16_t* chromaQuantMatrix(const FrameHeader* header);

// The LumaMatrixDimsTable / ChromaMatrixDimsTable word of the header's
// block shape.
const uint16_t* lumaMatrixDims(const FrameHeader* header);
const uint16_t* chromaMatrixDims(const FrameHeader* header);

}  // namespace vantorix::decoder
