// The general oriented copiers: any pixel size, any (rotation, flip) request,
// each source row placed by orientedRowOffset and orientedPixelStep
// (OrientedPlacement.h). makeOrientedCopy binds one of them, with the format,
// the rotation and the flip of the request, for every format other than
// RgbaU8 and BgraU8.
//
// Both copy source rows [firstRow, firstRow + rowCount) of a width x height
// image. src and dst are row 0 of the whole source and destination images,
// tightly packed (each row directly behind the one before), of the same byte
// size and not overlapping. The destination holds width rows of height pixels
// when the request is a quarter turn, a transpose or an anti-transpose, and
// height rows of width pixels otherwise. The caller keeps
// 0 <= firstRow <= firstRow + rowCount <= height; rowCount <= 0 or width <= 0
// copies nothing. A call writes exactly the destination pixels of its own
// source rows and reads only those rows, so bands of disjoint rows may run
// concurrently into one destination. No state, no allocation.
#pragma once

#include <cstdint>

#include "vantorix/Geometry.h"
#include "vantorix/ResourceFormat.h"

namespace vantorix::transforms {

// Interleaved formats: pixels of bytesPerPixel bytes (describeFormat). A
// format code outside the fourteen has no pixel size: nothing is written.
void copyOrientedInterleaved(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height,
                             ResourceFormat format, KestRotation rotation, KestFlip flip);

// Planar formats: three back-to-back planes R, G, B of width x height x
// bytesPerComponent bytes, the same order on both sides, each placed like an
// interleaved image whose pixels are bytesPerComponent bytes. A format code outside the fourteen writes nothing.
void copyOrientedPlanar(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height,
                        ResourceFormat format, KestRotation rotation, KestFlip flip);

}  // namespace vantorix::transforms
