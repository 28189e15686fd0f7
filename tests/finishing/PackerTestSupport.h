// Helpers of the packer and chain tests: blocks from plain arrays, an output
// area for one run of any format with sentinel padding around each plane, and
// the slot names for messages.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "colour/PixelBlock.h"
#include "simd/VectorLayer.h"
#include "tests/finishing/FinishReference.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::test {

inline const char* const kSlotNames[10] = {"RgbaU8",       "BgraU8", "RgbU16",  "RgbaU16", "BgraU16",
                                            "RgbU16Planar", "RgbF32", "RgbaF32", "BgraF32", "RgbF32Planar"};

// A block whose lane i of channel c is values[c][first + i].
inline colour::PixelBlock blockOf(const float (&values)[3][16], int first) {
    colour::PixelBlock b;
    for (int c = 0; c < 3; ++c) b.channel[c] = simd::load<simd::Float8>(&values[c][first]);
    return b;
}

// The output of one run: one padded row per plane (three for the planar
// formats), the planes planeSize() values apart; sentinel bytes around each
// plane's 16 values and an inaccessible page after the last.
class RunOutput {
public:
    explicit RunOutput(int slot, uint8_t sentinel = 0xa5)
        : slot_(slot),
          output_(reference::kLayouts[slot].planar ? 3 : 1, reference::runBytesPerPlane(slot), sentinel, 64, 2) {}

    uint8_t* data() { return output_.data(); }
    // Values between planes: one padded row.
    uint32_t planeSize() const {
        return reference::kLayouts[slot_].planar ? uint32_t(output_.pitch() / size_t(reference::kLayouts[slot_].bytesPerComponent))
                                         : 0u;
    }
    PaddedOutput& padded() { return output_; }
    const PaddedOutput& padded() const { return output_; }

private:
    int slot_;
    PaddedOutput output_;
};

// Whole outputs equal and both paddings intact. For the f32 formats every
// stored NaN is compared as the one quiet NaN (which payload survives an
// operation with two NaN operands depends on operand order, which the scalar
// statement does not fix); every other bit must match.
inline ::testing::AssertionResult sameRunOutput(int slot, const RunOutput& got, const RunOutput& want) {
    if (!reference::kLayouts[slot].isFloat) return samePaddedOutput(got.padded(), want.padded());
    const std::string a = got.padded().image(), b = want.padded().image();
    for (size_t i = 0; i + 4 <= a.size(); i += 4) {
        float x, y;
        std::memcpy(&x, &a[i], 4);
        std::memcpy(&y, &b[i], 4);
        if (reference::canonicalBits(x) != reference::canonicalBits(y)) {
            char text[128];
            std::snprintf(text, sizeof text, "first difference at byte %zu of the image: got %.9g (0x%08x), want %.9g (0x%08x)",
                          i, double(x), reference::canonicalBits(x), double(y), reference::canonicalBits(y));
            return ::testing::AssertionFailure() << text;
        }
    }
    if (auto intact = got.padded().paddingIntact(); !intact) return intact;
    return want.padded().paddingIntact();
}

}  // namespace vantorix::test
