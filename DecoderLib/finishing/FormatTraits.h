// One record per pipeline format: what the finishing chain, its packers and
// the pipelines need to know of the layout, derived from the format's
// descriptor, plus the one helper that builds every per-format table (the
// finishBlock members, the pipelines of each family) from the slots.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "vantorix/ResourceFormat.h"

namespace vantorix::finishing {

struct FormatTraits {
    ResourceFormat format;
    uint32_t componentBytes;  // 1, 2 or 4
    uint32_t pixelStep;       // bytes from one pixel to the next (in one plane for the planar formats)
    bool planar;              // three planes R, G, B
    bool floating;            // f32 components
    bool eightBit;            // u8 components
    bool packsSixteen;        // packLut stores all 16 pixels of a run in one call (RgbU16, RgbU16Planar)
    bool packDirect8;         // packDirect stores each 8-pixel half with packDirect8 (8-bit, 4-channel 16-bit)
};

constexpr FormatTraits makeFormatTraits(ResourceFormat format) {
    const FormatDescriptor d = describeFormat(format);
    const uint32_t componentBytes = d.bytesPerComponent();
    const bool sixteenBit = componentBytes == 2 && !d.floatingPoint();
    return {format,
            componentBytes,
            d.planar() ? componentBytes : d.bytesPerPixel(),
            d.planar(),
            d.floatingPoint(),
            componentBytes == 1,
            sixteenBit && d.channelCount() == 3,
            componentBytes == 1 || (sixteenBit && d.channelCount() == 4)};
}

// The traits of slot 0 … 9.
constexpr FormatTraits formatTraits(int slot) { return makeFormatTraits(kPipelineFormats[slot]); }

// X(slot) for every slot 0 … 9, for what must be written per slot (explicit
// instantiations).
#define VANTORIX_FOR_EACH_FORMAT_SLOT(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9)
static_assert(kPipelineFormatCount == 10, "VANTORIX_FOR_EACH_FORMAT_SLOT lists every slot");

// A per-format table: entry s is make(std::integral_constant<int, s>{}), so
// that make can name the member of slot s as a template argument.
template <class Entry, class Make, int... Slots>
constexpr std::array<Entry, kPipelineFormatCount> slotTableOf(Make make, std::integer_sequence<int, Slots...>) {
    return {{make(std::integral_constant<int, Slots>{})...}};
}
template <class Entry, class Make>
constexpr std::array<Entry, kPipelineFormatCount> slotTable(Make make) {
    return slotTableOf<Entry>(make, std::make_integer_sequence<int, kPipelineFormatCount>{});
}

}  // namespace vantorix::finishing
