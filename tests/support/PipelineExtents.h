// The memory an output pipeline call may read and the output rows it may
// write, as the declaration of OutputPipeline states them, for tests and fuzz
// targets that place the planes exactly there (against guard pages) and check
// that nothing else of the destination changes. Also the limits of the call,
// restated from the declaration: a call outside them reads and writes nothing.
//
// The read extents are the kernels' stated reads around every block the walk
// converts, collected over the walk; they are spans of linear sample indices
// from sample 0 of row 0 of each plane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/support/BandExtents.h"
#include "vantorix/Vantorix.h"

namespace vantorix::test {

enum class PipelinePath { Guided, LumaRatio, Weighted, Desqueeze };

// The three families as selectOutputPipeline names them.
enum class Family { Guided, LumaRatio, WeightedLumaRatio };

struct PipelineCall {
    Family family;
    const ProcessingState* state;
    SourceRect rect;
    uint16_t stride;
    uint16_t bandStart, bandRows;
};

// What a call within its limits may touch.
struct PipelineExtents {
    bool refused = false;       // outside the limits: reads and writes nothing
    SampleSpan y, c;            // of yPlane, and of c1Plane and c2Plane alike
    int64_t cPitch = 0;         // pitch of the C planes in samples
    uint32_t height = 0;        // output rows H
    std::vector<bool> rows;     // output rows the call writes (before BottomUpRows)
};

inline bool desqueezing(const ProcessingState& s) {
    const uint32_t mode = uint32_t(s.desqueeze);
    return mode >= 1 && mode <= 6;
}

inline PipelinePath pathOf(const PipelineCall& call) {
    if (desqueezing(*call.state)) return PipelinePath::Desqueeze;
    switch (call.family) {
        case Family::Guided: return PipelinePath::Guided;
        case Family::LumaRatio: return PipelinePath::LumaRatio;
        default: return PipelinePath::Weighted;
    }
}

inline uint32_t outputRows(const ProcessingState& s, const SourceRect& rect) {
    static constexpr uint32_t den[7] = {1, 4, 3, 8, 5, 9, 2}, num[7] = {1, 3, 2, 5, 3, 5, 1};
    const uint32_t mode = uint32_t(s.desqueeze);
    return desqueezing(s) ? rect.height / den[mode] * num[mode] : rect.height;
}

// The limits of OutputPipeline, per path.
inline bool withinPipelineLimits(const PipelineCall& call) {
    const ProcessingState& s = *call.state;
    const SourceRect& r = call.rect;
    const PlaneGeometry& luma = s.lumaGeometry;
    const PlaneGeometry& chroma = s.chromaGeometry;
    const bool perCell = s.chromaLayout != ChromaLayout::FullResolution;
    const bool rectFits = int64_t(r.x) + r.width <= call.stride && int64_t(r.y) + r.height <= INT32_MAX;
    const bool areaFits = luma.originX >= 0 && luma.originY >= 0 && luma.activeWidth >= 0 &&
                          int64_t(luma.originX) + luma.activeWidth <= call.stride && luma.activeWidth <= int64_t(r.width);
    const bool chromaWalks = s.chromaStepX >= 1 && s.chromaStepY >= 1 && chroma.originX >= 0 && chroma.originY >= 0;
    // Every sample index (row × pitch + column) inside 32 signed bits, over
    // rows from `before` above the image to two below and columns from
    // `before` left of it to `after` right of it.
    const auto fits = [&](int64_t oy, int64_t ox, int64_t before, int64_t after, int64_t pitch) {
        const int64_t firstRow = oy - before, lastRow = oy + r.height + 1;
        const int64_t firstColumn = ox - before, lastColumn = ox + r.width + after;
        return pitch >= 0 && pitch <= INT32_MAX && firstRow >= INT32_MIN && lastRow <= INT32_MAX &&
               firstRow * pitch + firstColumn >= INT32_MIN && lastRow * pitch + lastColumn <= INT32_MAX;
    };
    const int64_t chromaPitch = int64_t(chroma.activeWidth) + 2 * int64_t(chroma.originX);
    switch (pathOf(call)) {
        case PipelinePath::Desqueeze: return r.width >= 16 && rectFits;
        case PipelinePath::Guided:
            return r.width >= 32 && rectFits &&
                   (!perCell || (uint32_t(s.cellPhase) <= 3 && r.x % 2 == 0 && r.width % 2 == 0));
        case PipelinePath::LumaRatio:
            return r.width >= 16 && areaFits && fits(luma.originY, luma.originX, 1, 1, call.stride) &&
                   (!perCell || (chromaWalks && r.width % 2 == 0 && call.bandStart % 2 == 0 &&
                                 fits(chroma.originY, chroma.originX, 1, 16, chromaPitch)));
        case PipelinePath::Weighted:
            return r.width > 16 && r.width % 2 == 0 && r.height % 2 == 0 && call.bandStart % 2 == 0 &&
                   call.bandRows % 2 == 0 && areaFits && chromaWalks &&
                   fits(luma.originY, luma.originX, 2, 1, call.stride) &&
                   fits(chroma.originY, chroma.originX, 1, 16, chromaPitch);
    }
    return false;
}

namespace detail {

inline void widen(SampleSpan& span, int64_t pitch, int64_t row0, int64_t row1, int64_t column0, int64_t column1) {
    const SampleSpan more = spanOf(row0, row1, column0, column1, pitch);
    if (more.empty()) return;
    if (span.empty()) {
        span = more;
        return;
    }
    span.first = std::min(span.first, more.first);
    span.last = std::max(span.last, more.last);
}

// Chunk starts of a row of `width` pixels in blocks of 16: 0, then width mod
// 16 (16 when 0), then every 16 while below `bound`.
inline std::vector<int64_t> chunkStarts16(uint32_t width, int64_t bound) {
    std::vector<int64_t> starts{0};
    const int64_t first = width % 16 == 0 ? 16 : width % 16;
    for (int64_t c = first; c < bound; c += 16) starts.push_back(c);
    return starts;
}

}  // namespace detail

// Extents of a call, the refusal included.
inline PipelineExtents pipelineExtents(const PipelineCall& call) {
    PipelineExtents e;
    const ProcessingState& s = *call.state;
    const SourceRect& r = call.rect;
    e.height = outputRows(s, r);
    e.rows.assign(e.height, false);
    e.cPitch = call.stride;
    if (!withinPipelineLimits(call)) {
        e.refused = true;
        return e;
    }
    const int64_t H = r.height, stride = call.stride;
    const int64_t bandStart = call.bandStart, bandEnd = bandStart + call.bandRows;
    const bool perCell = s.chromaLayout != ChromaLayout::FullResolution;
    const auto mark = [&](int64_t row) {
        if (row >= 0 && row < int64_t(e.height)) e.rows[size_t(row)] = true;
    };
    switch (pathOf(call)) {
        case PipelinePath::Desqueeze: {
            static constexpr uint32_t den[7] = {1, 4, 3, 8, 5, 9, 2}, num[7] = {1, 3, 2, 5, 3, 5, 1};
            const int64_t d = den[uint32_t(s.desqueeze)], n = num[uint32_t(s.desqueeze)];
            int64_t o = bandStart / d * n;
            bool any = false;
            for (int64_t row = bandStart; row < bandEnd && o < int64_t(e.height); row += d, o += n) {
                any = true;
                for (int64_t i = 0; i < n; ++i) mark(o + i);
            }
            // The resampler reads only inside the rectangle.
            if (any) detail::widen(e.y, stride, r.y, int64_t(r.y) + H - 1, r.x, int64_t(r.x) + r.width - 1);
            e.c = e.y;
            return e;
        }
        case PipelinePath::Guided: {
            const int64_t end = std::min(bandEnd, H);
            if (bandStart >= end) return e;
            for (int64_t row = bandStart; row < end; ++row) mark(row);
            const int64_t s0 = int64_t(r.y) + bandStart, s1 = int64_t(r.y) + end;  // source rows [s0, s1)
            const int64_t x0 = r.x, x1 = int64_t(r.x) + r.width;                 // columns [x0, x1)
            if (!perCell) {
                detail::widen(e.y, stride, s0, s1 - 1, x0, x1 - 1);
                e.c = e.y;
                return e;
            }
            // Y one row and column around, C one cell around.
            e.cPitch = stride / 2;
            detail::widen(e.y, stride, s0 - 1, s1, x0 - 1, x1);
            detail::widen(e.c, e.cPitch, s0 / 2 - 1, s1 / 2, x0 / 2 - 1, x1 / 2);
            return e;
        }
        case PipelinePath::LumaRatio: {
            const PlaneGeometry& luma = s.lumaGeometry;
            const PlaneGeometry& chroma = s.chromaGeometry;
            const int64_t end = std::min(bandEnd, H);
            const std::vector<int64_t> starts = detail::chunkStarts16(r.width, luma.activeWidth);
            if (perCell) e.cPitch = int64_t(chroma.activeWidth) + 2 * int64_t(chroma.originX);
            const int64_t first = r.width % 16 == 0 ? 16 : r.width % 16;
            for (int64_t pair = bandStart; pair < end; pair += 2) {
                const bool lower = pair + 1 < H;
                mark(pair);
                if (lower) mark(pair + 1);
                const int64_t Y = luma.originY + pair;
                for (size_t k = 0; k < starts.size(); ++k) {
                    const int64_t X = luma.originX + starts[k];
                    if (!perCell) {
                        detail::widen(e.y, stride, Y, lower ? Y + 1 : Y, X, X + 15);
                        continue;
                    }
                    const int64_t cr = chroma.originY + pair / s.chromaStepY;
                    const int64_t cx = chroma.originX + (k == 0 ? 0
                                                                : first / s.chromaStepX +
                                                                      int64_t(k - 1) * (16 / s.chromaStepX));
                    detail::widen(e.y, stride, Y - 1, Y + 2, X - 1, X + 17);
                    detail::widen(e.c, e.cPitch, cr - 1, cr + 1, cx - 1, cx + 15);
                }
            }
            if (!perCell) e.c = e.y;
            return e;
        }
        case PipelinePath::Weighted: {
            const PlaneGeometry& luma = s.lumaGeometry;
            const PlaneGeometry& chroma = s.chromaGeometry;
            e.cPitch = int64_t(chroma.activeWidth) + 2 * int64_t(chroma.originX);
            int64_t end = bandEnd == H ? bandEnd + 2 : bandEnd;
            end = std::min(end, H + 2);
            const int64_t W = luma.activeWidth;
            const int64_t first = r.width % 16 == 0 ? 16 : r.width % 16;
            for (int64_t step = bandStart; step < end; step += 2) {
                if (step > 0) mark(step - 1);
                if (step < H) mark(step);
                const int64_t Y = luma.originY - 2 + step;
                const int64_t cr = chroma.originY - 1 + step / s.chromaStepY;
                const auto block = [&](int64_t c, int64_t cOffset) {
                    const int64_t X = luma.originX - 2 + c, cx = chroma.originX - 1 + cOffset;
                    detail::widen(e.y, stride, Y, Y + 3, X, X + 17);
                    detail::widen(e.c, e.cPitch, cr, cr + 1, cx, cx + 15);
                };
                block(0, 0);
                int64_t c = first, cOffset = first / s.chromaStepX;
                for (;; c += 16, cOffset += 16 / s.chromaStepX) {
                    block(c, cOffset);
                    if (!(c < W - 16)) break;
                }
                block(c + 2, cOffset + 1);
            }
            return e;
        }
    }
    return e;
}

}  // namespace vantorix::test
