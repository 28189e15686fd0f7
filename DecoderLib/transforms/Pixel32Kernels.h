// The oriented copies of 4-byte pixels (RgbaU8, BgraU8): quarter turns by
// 8 x 8 blocks transposed in registers, half turn and mirror by 32-pixel
// blocks with reversed lanes. The pixels are moved as 32-bit lanes and never
// interpreted.
//
// Every kernel copies source rows [firstRow, firstRow + rowCount) of a
// width x height image of 4-byte pixels. src and dst point at the images'
// first rows, whatever band is copied; both tightly packed, of the
// same byte size (width * height * 4) and not overlapping; byte offsets are
// formed in 64 bits. Rows of the band outside 0 … height − 1 are left out
// (bandInImage); rowCount <= 0 or width <= 0 copies nothing. Any width and
// height of at least 1 is served. A call writes exactly the destination
// pixels of its own source rows, each once, and reads only those rows, so
// bands of disjoint rows may run concurrently into one destination. No
// state, no allocation.
#pragma once

#include <cstdint>

namespace vantorix::transforms {

// The signature of an oriented copy call; the four kernels have it.
using Pixel32Kernel = void (*)(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width,
                               int height);

// Quarter turn clockwise: source (x, y) to destination row x, column
// height-1-y; the destination has width rows of height pixels. Groups of 8
// rows go in 8 x 8 blocks (the pixel of row y+7 first in each stored run);
// the columns past the last whole block and the rows past the last whole
// group go pixel by pixel.
void rotate90Pixel32(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height);

// Quarter turn counter-clockwise: source (x, y) to destination row
// width-1-x, column y; the destination has width rows of height pixels.
// Blocks and edges as rotate90Pixel32.
void rotate270Pixel32(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height);

// Half turn: source (x, y) to destination (width-1-x, height-1-y); the
// destination has height rows of width pixels. Rows go in 32-pixel blocks,
// the last block overlapping its neighbour when width is not a multiple of
// 32; rows narrower than 32 pixels go pixel by pixel.
void rotate180Pixel32(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height);

// Mirror: source (x, y) to destination (width-1-x, y). Blocks as
// rotate180Pixel32.
void mirrorPixel32(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height);

}  // namespace vantorix::transforms
