#include "decoder/SingleStreamKernels.h"

#include "decoder/RefusingKernel.h"

namespace vantorix::decoder {

// The SingleStream kernels are not built yet.
const DecodeKernel kSingleStreamPixelKernels[4][3] = {
    {refuseDecode, refuseDecode, refuseDecode},
    {refuseDecode, refuseDecode, refuseDecode},
    {refuseDecode, refuseDecode, refuseDecode},
    {refuseDecode, refuseDecode, refuseDecode},
};
const DecodeKernel kSingleStreamCoefficientKernels[4] = {refuseDecode, refuseDecode, refuseDecode, refuseDecode};

}  // namespace vantorix::decoder
