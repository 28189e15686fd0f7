#include "decoder/DecodeServices.h"

namespace vantorix::decoder {

// The constants are not built yet: the block is left as the caller gave it.
void prepareDecodeConstants(DecodeConstants* /*out*/, DecodeScale /*scale*/, const FrameHeader* /*header*/,
                            const DecodeOptions* /*options*/) {}

}  // namespace vantorix::decoder
