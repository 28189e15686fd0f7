#include "decoder/NoiseAmplitudeTable.h"

namespace vantorix::decoder {

namespace {

// What each lane of each vector holds, as the low 16 bits of: 'D' 2a, 'A' a,
// 'b' b. Vector 5 is left out of the table.
constexpr const char* kLanePatterns[12] = {
    "DDDDAAAA", "DDDDAAAA", "DDDAAAAD", "AAAAADAD", "bbbbbbbb", nullptr,
    "DDDDDDAA", "ADDDDDDD", "DDDDAAAA", "DDDDDDAA", "DDAADDDD", "AAAAAAAA",
};

int16_t low16(uint32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

}  // namespace

void setNoiseAmplitudes(NoiseAmplitudes* out, int32_t lumaAmplitude, int32_t chromaAmplitude) {
    const uint32_t a = static_cast<uint32_t>(lumaAmplitude);
    const int16_t lanes[3] = {low16(2u * a), low16(a), low16(static_cast<uint32_t>(chromaAmplitude))};
    for (int v = 0; v < 12; ++v) {
        if (!kLanePatterns[v]) continue;
        for (int lane = 0; lane < 8; ++lane) {
            const char kind = kLanePatterns[v][lane];
            out->lanes[v][lane] = lanes[kind == 'D' ? 0 : kind == 'A' ? 1 : 2];
        }
    }
}

}  // namespace vantorix::decoder
