#include "decoder/RefusingKernel.h"

namespace vantorix::decoder {

bool refuseDecode(DecodeJob* /*job*/, const DecodeConstants* /*constants*/, const uint8_t* /*bitstream*/) {
    return false;
}

}  // namespace vantorix::decoder
