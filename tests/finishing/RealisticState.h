// A plausible colour pipeline for the finishing chain, shared by its tests and
// its benchmark: RGB weights that undo Y = (R + G + B)/3, C1 = B − G,
// C2 = R − G exactly, a knee that bends smoothly above 3000,
// strong corner tables, gains with a black offset, highlight rebuild from the
// green channel, a highlight roll-off above 3000, and an output table fit for
// the format and route: a 1/2.2 gamma curve as codes in the format's range on
// the integer route of the 8- and 16-bit formats, as f32 values otherwise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "vantorix/ProcessingState.h"
#include "vantorix/ResourceFormat.h"

namespace vantorix::test {

// Every field of s (the whole record is cleared first) for format slot
// `slot` (0..9) and the flag word `flags`.
inline void fillRealisticState(ProcessingState& s, int slot, uint32_t flags) {
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.primaryCorners = {{{1.25f, -0.1f, -0.05f, 0}, {-0.08f, 1.15f, -0.02f, 0}, {-0.04f, -0.12f, 1.3f, 0},
                         {-0.05f, 1.05f, 1.1f, 0}, {1.1f, -0.06f, 1.05f, 0}, {1.08f, 1.02f, -0.1f, 0}}};
    s.secondaryCorners = {{{1.0f, 0.0f, 0.0f, 0}, {0.0f, 1.0f, 0.0f, 0}, {0.0f, 0.0f, 1.0f, 0},
                           {0.1f, 0.9f, 0.95f, 0}, {0.95f, 0.1f, 0.9f, 0}, {0.9f, 0.95f, 0.1f, 0}}};
    s.flags = flags;
    s.rgbOwnWeight = 2.0f / 3.0f;
    s.rgbCrossWeight = -1.0f / 3.0f;
    s.rgbCeiling = 4095.0f;
    s.knee = {1.0f, 0.0f, -1e-4f, 1.6f, -900.0f, 3000.0f, 0.0f};  // continuous with slope 1 at 3000
    s.kneeCeiling = 4095.0f;
    s.gainCeiling = 4095.0f;
    s.channelMix = 0.1f;
    s.lutShift = 0;
    s.lutScale = 8.0f;
    s.rolloffLumaOffset = 0.0f;
    s.blendBlackOffset = 16.0f;
    const float offsets[3] = {-16.0f, 0.0f, 8.0f}, gains[3] = {1.1f, 1.0f, 0.9f};
    for (int c = 0; c < 3; ++c) s.channelOffsets[c] = offsets[c], s.channelGains[c] = gains[c];
    s.clipScale = 1.0f / 500.0f;
    s.clipOffset = -7.0f;
    s.referenceChannel = 1;
    s.highlightSources[0] = {0, 2, 1.0f, 0.5f};
    s.highlightSources[1] = {2, 0, 1.0f, 0.5f};
    s.blend = {1.0f / 4095.0f, 0.0f, 0.5f, 0.2f, 0.7f, 0.3f};
    s.rolloff = {3000.0f, 1.0f / 1000.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    const FormatDescriptor format = describeFormat(kPipelineFormats[slot]);
    const bool floats = (flags & (MixAndExpandRange | ApplyLut3D)) != 0 || format.floatingPoint();
    const double top = format.bytesPerComponent() == 1 ? 255.0 : 65535.0;
    for (int k = 0; k < OutputLut::kEntries; ++k) {
        const double v = std::pow(std::min(1.0, double(k) / (floats ? 32767.0 : 4095.0)), 1.0 / 2.2);
        if (floats) s.outputLut.values[k] = float(v);
        else s.outputLut.codes[k] = uint32_t(v * top + 0.5);
    }
}

}  // namespace vantorix::test
