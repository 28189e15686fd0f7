// The frame that every output pipeline member shares: its call's arguments
// in one record, the values prepared once per call before any pixel is
// converted (the FinishContext, the knee-curve broadcasts, the output height,
// pitch and plane size), and the addressing of output rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "colour/KneeCurve.h"
#include "common/Attributes.h"
#include "common/Rows.h"
#include "finishing/FinishContext.h"
#include "finishing/FormatTraits.h"
#include "simd/VectorLayer.h"
#include "vantorix/Vantorix.h"

namespace vantorix::pipelines {

// Output bytes per pixel of a format slot, the advance of the output address
// per pixel (for the planar formats the bytes of one pixel in one plane).
constexpr uint32_t slotPixelStep(int slot) { return finishing::formatTraits(slot).pixelStep; }

// The eleven arguments of an OutputPipeline call (vantorix/Vantorix.h).
struct BandArguments {
    uint8_t* dst;
    const ProcessingState* state;
    const uint16_t* yPlane;
    const int16_t* c1Plane;
    const int16_t* c2Plane;
    const SourceRect* sourceRect;
    uint16_t stride;
    uint16_t bandStart;
    uint16_t bandRows;
    const float* lut3d;
    uint32_t lut3dSize;
};

// Everything a member prepares once per call, on the stack of its call.
class BandFrame {
public:
    // bytesPerPixel: slotPixelStep of the member's slot.
    BandFrame(const BandArguments& args, uint32_t bytesPerPixel) {
        const ProcessingState& state = *args.state;
        const SourceRect& rect = *args.sourceRect;
        flags_ = state.flags;
        curve_ = colour::makeKneeCurveParams(state.knee);
        // A mode outside 1..6 converts at full resolution: the resampler has
        // no filter for it, and its ratio is 1:1.
        const uint32_t mode = static_cast<uint32_t>(state.desqueeze);
        desqueeze_ = mode >= 1 && mode <= 6 ? state.desqueeze : DesqueezeMode::Disabled;
        const uint64_t ratio = desqueezeRatio(desqueeze_);
        den_ = desqueezeDenominator(ratio);
        num_ = desqueezeNumerator(ratio);
        height_ = desqueeze_ == DesqueezeMode::Disabled ? rect.height : rect.height / den_ * num_;
        planeSize_ = rect.width * height_;
        pitch_ = rect.width * bytesPerPixel;
        context_ = finishing::makeFinishContext(state, args.lut3d, args.lut3dSize, planeSize_);
        dst_ = args.dst;
    }

    const finishing::FinishContext* context() const { return &context_; }
    const colour::KneeCurveParams& curve() const { return curve_; }
    uint32_t flags() const { return flags_; }
    bool kneeOnPlanes() const { return (flags_ & KneeCurveOnPlanes) != 0; }

    // The de-squeeze mode the call converts with (Disabled for every value
    // outside 1..6) and its ratio: den source rows give num output rows.
    DesqueezeMode desqueeze() const { return desqueeze_; }
    bool desqueezing() const { return desqueeze_ != DesqueezeMode::Disabled; }
    uint32_t den() const { return den_; }
    uint32_t num() const { return num_; }

    // Output rows H, output row pitch in bytes (of one plane for the planar
    // formats), pixels per output plane.
    uint32_t height() const { return height_; }
    uint32_t pitch() const { return pitch_; }
    uint32_t planeSize() const { return planeSize_; }

    // First byte of output row r (0 ≤ r < H): memory row r, or H − 1 − r
    // with BottomUpRows, as a signed 32-bit row whose byte offset is formed
    // in 64 bits.
    VANTORIX_INLINE uint8_t* row(uint32_t r) const {
        const int32_t m = static_cast<int32_t>((flags_ & BottomUpRows) ? height_ - 1 - r : r);
        return common::rowAddress(dst_, m, pitch_);
    }

private:
    uint32_t flags_;
    uint32_t planeSize_;
    colour::KneeCurveParams curve_;
    DesqueezeMode desqueeze_;
    uint32_t den_, num_;
    uint32_t height_;
    uint32_t pitch_;
    uint8_t* dst_;
    finishing::FinishContext context_;
};

// How far the second block of a row starts after the first: width % Block,
// or Block for a multiple of it; below Block the first two blocks overlap.
template <uint32_t Block>
constexpr uint32_t firstAdvance(uint32_t width) {
    return width % Block == 0 ? Block : width % Block;
}

// End of the rows [first, first + count) that lie inside an image of
// `height` rows: first + count, cut back to height (and never below first).
constexpr uint32_t rowsEndInImage(uint32_t first, uint32_t count, uint32_t height) {
    const uint64_t end = uint64_t(first) + count;
    return first >= height ? first : end < height ? uint32_t(end) : height;
}

// Whether columns [first, first + count) of a plane lie inside its rows of
// `pitch` samples.
constexpr bool columnsFitPitch(int64_t first, int64_t count, uint32_t pitch) {
    return first >= 0 && count >= 0 && first + count <= int64_t(pitch);
}

// Whether every sample a walk may touch, rows firstRow … lastRow and columns
// firstColumn … lastColumn of a plane of `pitch` samples, has its row, its
// column and its index row × pitch + column inside the signed 32-bit range
// the reconstruction kernels and the walks form them in.
constexpr bool indicesFit32(int64_t firstRow, int64_t lastRow, int64_t firstColumn, int64_t lastColumn,
                            int64_t pitch) {
    constexpr int64_t lo = INT32_MIN, hi = INT32_MAX;
    return pitch >= 0 && pitch <= hi && firstRow >= lo && lastRow <= hi && firstColumn >= lo && lastColumn <= hi &&
           firstRow * pitch + firstColumn >= lo && lastRow * pitch + lastColumn <= hi;
}

// Pitch of the per-cell C planes of the luma-ratio families, formed in 64 bits.
constexpr int64_t chromaPitchOf(const PlaneGeometry& chroma) {
    return int64_t(chroma.activeWidth) + 2 * int64_t(chroma.originX);
}

}  // namespace vantorix::pipelines
