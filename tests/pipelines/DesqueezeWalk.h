// Plain statement of the de-squeeze path: groups of den source rows, 16-column
// strips, num resampled rows per group, composed from the resampler's scalar
// statement.
#pragma once

#include <cstdint>

#include "tests/pipelines/PipelineHarness.h"
#include "tests/reconstruction/DesqueezeReference.h"

namespace vantorix::test {

inline constexpr uint32_t kDen[7] = {1, 4, 3, 8, 5, 9, 2};
inline constexpr uint32_t kNum[7] = {1, 3, 2, 5, 3, 5, 1};

// Planes at Y's resolution and pitch, with `border` rows and columns around
// the rectangle that the path must never read.
struct DesqueezeCase {
    static constexpr int32_t kBorder = 3;
    explicit DesqueezeCase(const SourceRect& r)
        : rect(r), stride(int32_t(kBorder + r.x + r.width + kBorder)), rows(int32_t(kBorder + r.y + r.height + kBorder)),
          planes(rows, stride, rows, stride) {}
    template <class T>
    const T* at(const T* base) const {
        return base + ptrdiff_t(kBorder) * stride + kBorder;
    }
    // Exactly the rectangle.
    ReadRange range() const {
        return rowsAndColumns(stride, int32_t(kBorder + rect.y), int32_t(kBorder + rect.y + rect.height - 1),
                              int32_t(kBorder + rect.x), int32_t(kBorder + rect.x + rect.width - 1));
    }
    SourceRect rect;
    int32_t stride, rows;
    PipelinePlanes planes;
};

namespace reference {

// The band [bandStart, bandStart + bandRows) of source rows (from rect.y):
// group k from source row rect.y + bandStart + k·den writes output rows
// bandStart / den · num + k·num + i (i < num, below H); each strip's rows
// are the resampler's rows of Y, C1 and C2 at the strip's columns, the knee
// curve in the resampler for the float families with full-resolution layout
// and KneeCurveOnPlanes.
inline void desqueezeWalk(Expectation& want, const DesqueezeCase& d, const ProcessingState& state,
                                PipelineFamily family, uint32_t bandStart, uint32_t bandRows) {
    using reconstruction::ResampledRows;
    using reconstruction::reference::resample;
    const SourceRect& rect = d.rect;
    const uint32_t mode = uint32_t(state.desqueeze);
    const uint32_t den = kDen[mode], num = kNum[mode], height = outputHeight(rect, mode);
    const bool bottomUp = (state.flags & BottomUpRows) != 0;
    const bool curve = family != PipelineFamily::Guided && state.chromaLayout == ChromaLayout::FullResolution &&
                       (state.flags & KneeCurveOnPlanes) != 0;
    const KneeCurve* knee = curve ? &state.knee : nullptr;
    const int minRow = int(rect.y), maxRow = int(rect.y + rect.height) - 1;
    for (uint32_t k = 0;; ++k) {
        const uint32_t s = rect.y + bandStart + k * den;
        if (s >= rect.y + bandStart + bandRows) break;
        const uint32_t o = bandStart / den * num + k * num;
        if (o >= height) break;
        for (uint32_t x : blockStarts(rect.x, rect.width, 16)) {
            const ResampledRows none{};
            const auto y = resample(none, d.at(d.planes.y.data()) + x, d.stride, int(s), minRow, maxRow,
                                             int(mode), knee);
            const auto c1 = resample(none, d.at(d.planes.c1.data()) + x, d.stride, int(s), minRow, maxRow,
                                              int(mode), knee);
            const auto c2 = resample(none, d.at(d.planes.c2.data()) + x, d.stride, int(s), minRow, maxRow,
                                              int(mode), knee);
            for (uint32_t i = 0; i < num && o + i < height; ++i)
                for (uint32_t j = 0; j < 16; ++j)
                    want.set(memoryRow(o + i, height, bottomUp), x - rect.x + j, float(y.rows.unsignedRow(int(i))[j]),
                             float(c1.rows.signedRow(int(i))[j]), float(c2.rows.signedRow(int(i))[j]));
        }
    }
}

}  // namespace reference

}  // namespace vantorix::test
