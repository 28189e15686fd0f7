// The choice behind makeOrientedCopy (TransformServices.h).
//
// RgbaU8 and BgraU8 take one of the four 4-byte-pixel kernels
// (Pixel32Kernels.h) by selectPixel32Kernel, or an empty OrientedCopy where it
// gives none. Every other code, known or not, takes copyOrientedPlanar (planar
// formats) or copyOrientedInterleaved (all others) bound to the format, the
// rotation and the flip of the request (OrientedCopiers.h); such a callable is
// never empty, and for a code outside the fourteen it writes nothing. The
// callable holds the kernel's address or one small trivially copyable binding
// inside the function object: making, copying and calling it allocate nothing.
#pragma once

#include "transforms/Pixel32Kernels.h"
#include "vantorix/Geometry.h"

namespace vantorix::transforms {

// The 4-byte-pixel kernel of a request, the flip tested first:
//   NoFlip with Rotate90, Rotate180, Rotate270: rotate90Pixel32,
//     rotate180Pixel32, rotate270Pixel32; with NoRotation or a rotation
//     above 3: none.
//   Horizontal, whatever the rotation: mirrorPixel32 (the rotation is not
//     applied).
//   Vertical, Both, or a flip above 3: none.
// None is null.
Pixel32Kernel selectPixel32Kernel(KestRotation rotation, KestFlip flip);

}  // namespace vantorix::transforms
