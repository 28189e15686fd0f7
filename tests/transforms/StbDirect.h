// Direct calls of stb_image_resize2, compiled into the test program by
// StbDirect.cpp with a copy of the library of its own (internal linkage,
// independent of the module's copy): what the resizer must give, plane by
// plane, is what these calls give.
#pragma once

#include <stb_image_resize2.h>

namespace vantorix::test {

// One plane resized in one call: the whole input (tightly packed) onto the
// whole output (tightly packed), one layout and data type for both, both
// filters Catmull-Rom, both edges clamped.
void directResize(const void* input, int inputWidth, int inputHeight, void* output, int outputWidth,
                  int outputHeight, stbir_pixel_layout layout, stbir_datatype type);

}  // namespace vantorix::test
