// prepareDecodeConstants: the per-frame block that every decode kernel of the
// frame reads.
#include "decoder/DecodeServices.h"
#include "decoder/DequantTables.h"
#include "decoder/NoiseAmplitudeTable.h"

namespace vantorix::decoder {

void prepareDecodeConstants(DecodeConstants* out, DecodeScale scale, const FrameHeader* header,
                            const DecodeOptions* options) {
    buildDequantTables(out, scale, header);
    const bool noise = options->noiseFillEnabled != 0;
    setNoiseAmplitudes(&out->noiseAmplitudes, noise ? lumaNoiseAmplitude(header->lumaNoise) : 0,
                       noise ? chromaNoiseAmplitude(header->chromaNoise) : 0);
}

}  // namespace vantorix::decoder
