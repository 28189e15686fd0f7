// selectDecodeKernel and its two tables.
#include "decoder/DecodeServices.h"
#include "decoder/MultiStreamKernels.h"
#include "decoder/RefusingKernel.h"
#include "decoder/SingleStreamKernels.h"

namespace vantorix::decoder {

namespace {

// Row = scale + 4 * codingProfile. Each cell names the slot of its kernel in
// the family's own table (SingleStreamKernels.h, MultiStreamKernels.h): the
// addresses are link-time constants, so both tables are constant-initialised
// although the kernels of each family are defined in its own source.
//
// PixelKernelTable: column = side-information bytes per macroblock (0, 1, 2);
// rows whose output blocks are smoothed hold three members that differ only
// in the smoothing member, the others one member in all three columns.
#define VANTORIX_SINGLE_PIXEL_ROW(s) \
    {&kSingleStreamPixelKernels[s][0], &kSingleStreamPixelKernels[s][1], &kSingleStreamPixelKernels[s][2]}
#define VANTORIX_MULTI_PIXEL_ROW(p, s)                                             \
    {&kMultiStreamPixelKernels[p - 1][s][0], &kMultiStreamPixelKernels[p - 1][s][1], \
     &kMultiStreamPixelKernels[p - 1][s][2]}
constexpr const DecodeKernel* PixelKernelTable[16][3] = {
    VANTORIX_SINGLE_PIXEL_ROW(0),    VANTORIX_SINGLE_PIXEL_ROW(1),    VANTORIX_SINGLE_PIXEL_ROW(2),
    VANTORIX_SINGLE_PIXEL_ROW(3),    VANTORIX_MULTI_PIXEL_ROW(1, 0),  VANTORIX_MULTI_PIXEL_ROW(1, 1),
    VANTORIX_MULTI_PIXEL_ROW(1, 2),  VANTORIX_MULTI_PIXEL_ROW(1, 3),  VANTORIX_MULTI_PIXEL_ROW(2, 0),
    VANTORIX_MULTI_PIXEL_ROW(2, 1),  VANTORIX_MULTI_PIXEL_ROW(2, 2),  VANTORIX_MULTI_PIXEL_ROW(2, 3),
    VANTORIX_MULTI_PIXEL_ROW(3, 0),  VANTORIX_MULTI_PIXEL_ROW(3, 1),  VANTORIX_MULTI_PIXEL_ROW(3, 2),
    VANTORIX_MULTI_PIXEL_ROW(3, 3),
};
#undef VANTORIX_SINGLE_PIXEL_ROW
#undef VANTORIX_MULTI_PIXEL_ROW

// CoefficientKernelTable: one member per (profile, scale).
constexpr const DecodeKernel* CoefficientKernelTable[16] = {
    &kSingleStreamCoefficientKernels[0],   &kSingleStreamCoefficientKernels[1],
    &kSingleStreamCoefficientKernels[2],   &kSingleStreamCoefficientKernels[3],
    &kMultiStreamCoefficientKernels[0][0], &kMultiStreamCoefficientKernels[0][1],
    &kMultiStreamCoefficientKernels[0][2], &kMultiStreamCoefficientKernels[0][3],
    &kMultiStreamCoefficientKernels[1][0], &kMultiStreamCoefficientKernels[1][1],
    &kMultiStreamCoefficientKernels[1][2], &kMultiStreamCoefficientKernels[1][3],
    &kMultiStreamCoefficientKernels[2][0], &kMultiStreamCoefficientKernels[2][1],
    &kMultiStreamCoefficientKernels[2][2], &kMultiStreamCoefficientKernels[2][3],
};

}  // namespace

// The profile is file data and the scale a host value: a row outside the
// tables, and the column 3 that Shape12x12 with sideInfoLevel 3 would name
// (24 bits, which no smoothing member reads), give the refusing kernel.
DecodeKernel selectDecodeKernel(uint8_t flags, DecodeScale scale, const FrameHeader* header) {
    const int32_t s = static_cast<int32_t>(scale);
    const unsigned profile = static_cast<uint8_t>(header->codingProfile);
    if (s < 0 || s > 3 || profile > 3) return refuseDecode;
    const unsigned row = static_cast<unsigned>(s) + 4 * profile;
    if ((flags & kDecodePixelOutput) == 0) return *CoefficientKernelTable[row];

    const unsigned level = sideInfoLevel(header->codingFlags);
    const unsigned shape = blockShapeBits(header->codingFlags);
    unsigned bits = 4 * level;
    if (shape == static_cast<unsigned>(BlockShape::Shape12x12)) bits *= 2;
    const unsigned column = (bits + 7) >> 3;
    if (column > 2) return refuseDecode;
    return *PixelKernelTable[row][column];
}

}  // namespace vantorix::decoder
