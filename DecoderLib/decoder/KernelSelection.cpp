#include "decoder/DecodeServices.h"

namespace vantorix::decoder {

// No decode kernel is built yet.
DecodeKernel selectDecodeKernel(uint8_t /*flags*/, DecodeScale /*scale*/, const FrameHeader* /*header*/) {
    return nullptr;
}

}  // namespace vantorix::decoder
