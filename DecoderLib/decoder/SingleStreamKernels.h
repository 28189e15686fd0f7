// The SingleStream decode kernels: rows 0 to 3 of the pixel and coefficient
// kernel tables, indexed by scale (and, for pixel output, by the
// side-information column 0..2).
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::decoder {

extern const DecodeKernel kSingleStreamPixelKernels[4][3];
extern const DecodeKernel kSingleStreamCoefficientKernels[4];

}  // namespace vantorix::decoder
