// De-squeeze path of every output pipeline member: the band's source rows in
// groups of den, each group shrunk to num output rows by the vertical
// resampler, 16 columns at a time, every resampled row of 16 pixels handed to
// the finishing in its 16-bit form. One walk for the three families; they
// differ only in the resampler variants (the float families bend
// full-resolution planes by the knee curve while resampling).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipelines/BandFrame.h"
#include "pipelines/Finisher.h"
#include "pipelines/PipelineFamily.h"
#include "reconstruction/DesqueezeResampler.h"

namespace vantorix::pipelines {

namespace detail {

template <uint32_t BytesPerPixel, bool Curve, class Finisher>
void desqueezeGroups(const BandFrame& frame, const BandArguments& args, const Finisher& finish) {
    using namespace reconstruction;
    constexpr ResampleRowsU16Fn resampleY = Curve ? resampleRowsU16Curve : resampleRowsU16;
    constexpr ResampleRowsS16Fn resampleC = Curve ? resampleRowsS16Curve : resampleRowsS16;
    const SourceRect& rect = *args.sourceRect;
    const uint32_t den = frame.den(), num = frame.num(), height = frame.height();
    const DesqueezeMode mode = frame.desqueeze();
    const int32_t minRow = int32_t(rect.y);
    const int32_t maxRow = int32_t(rect.y + rect.height - 1);
    const uint32_t advance0 = firstAdvance<16>(rect.width);
    const uint32_t columnEnd = rect.x + rect.width;
    const uint32_t rowEnd = rect.y + args.bandStart + args.bandRows;
    ResampledRows y, c1, c2;
    uint32_t o = args.bandStart / den * num;
    for (uint32_t s = rect.y + args.bandStart; s < rowEnd; s += den, o += num) {
        if (o >= height) return;
        const uint32_t rows = height - o < num ? height - o : num;
        uint32_t advance = advance0;
        for (uint32_t x = rect.x; x < columnEnd; x += advance, advance = 16) {
            resampleY(&y, args.yPlane + x, args.stride, int32_t(s), minRow, maxRow, mode, &frame.curve());
            resampleC(&c1, args.c1Plane + x, args.stride, int32_t(s), minRow, maxRow, mode, &frame.curve());
            resampleC(&c2, args.c2Plane + x, args.stride, int32_t(s), minRow, maxRow, mode, &frame.curve());
            const size_t column = size_t(x - rect.x) * BytesPerPixel;
            // Output rows in pairs, finished together; an odd last row alone.
            // Every family hands over the resampled 16-bit rows as they are:
            // the float form on their exact conversion gives the same bytes.
            for (uint32_t i = 0; i < rows; i += 2) {
                uint8_t* const out = frame.row(o + i) + column;
                const int r0 = int(i), r1 = int(i) + 1;
                if (i + 1 < rows)
                    finishTwo(finish, frame.context(), out, y.unsignedRow(r0), c1.signedRow(r0), c2.signedRow(r0),
                              frame.row(o + i + 1) + column, y.unsignedRow(r1), c1.signedRow(r1), c2.signedRow(r1));
                else
                    finish(frame.context(), out, y.unsignedRow(r0), c1.signedRow(r0), c2.signedRow(r0));
            }
        }
    }
}

}  // namespace detail

// The de-squeeze path of OutputPipeline (rows, reads and refusals stated
// there): the limits checked first, then the curve resamplers chosen once for
// the float families with full-resolution chroma and KneeCurveOnPlanes
// (other layouts come from a band function that bent the planes already).
template <PipelineFamily Family, int Slot, class Finisher>
void desqueezeBand(const BandFrame& frame, const BandArguments& args, const Finisher& finish) {
    const SourceRect& rect = *args.sourceRect;
    // The first strip is written whole, and every strip lies in the planes'
    // rows.
    if (rect.width < 16 || !columnsFitPitch(rect.x, rect.width, args.stride)) return;
    if (uint64_t(rect.y) + rect.height > INT32_MAX) return;  // rows are signed 32-bit
    constexpr uint32_t bpp = slotPixelStep(Slot);
    if constexpr (Family != PipelineFamily::Guided) {
        if (args.state->chromaLayout == ChromaLayout::FullResolution && frame.kneeOnPlanes()) {
            detail::desqueezeGroups<bpp, true>(frame, args, finish);
            return;
        }
    }
    detail::desqueezeGroups<bpp, false>(frame, args, finish);
}

}  // namespace vantorix::pipelines
