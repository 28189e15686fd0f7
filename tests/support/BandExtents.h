// The memory a reconstruction band function may read and write, as its
// declaration states it, for tests and fuzz targets that place the planes
// exactly there: input planes whose readable samples are exactly a band's
// read extent, against an inaccessible page at either end, and the rows and
// columns of the outputs the band writes.
//
// Every extent is given for a band within its limits (chroma steps of 2).
// Samples are counted from sample 0 of row 0 of their plane, rows `pitch`
// samples apart, so a rectangle of rows and columns is the run of linear
// indices from its first to its last sample.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "tests/support/GuardedBuffer.h"
#include "vantorix/Vantorix.h"

namespace vantorix::test {

// Linear sample indices first … last of a plane; empty when last < first.
struct SampleSpan {
    ptrdiff_t first = 0;
    ptrdiff_t last = -1;
    bool empty() const { return last < first; }
    size_t count() const { return empty() ? 0 : size_t(last - first + 1); }
};

// Rows rowFirst … rowLast × columns columnFirst … columnLast as a span.
inline SampleSpan spanOf(int64_t rowFirst, int64_t rowLast, int64_t columnFirst, int64_t columnLast, int64_t pitch) {
    if (rowLast < rowFirst || columnLast < columnFirst) return {};
    return {ptrdiff_t(rowFirst * pitch + columnFirst), ptrdiff_t(rowLast * pitch + columnLast)};
}

// A rectangle of output samples; empty when either range is.
struct SampleRect {
    int64_t rowFirst = 0, rowLast = -1, columnFirst = 0, columnLast = -1;
    bool empty() const { return rowLast < rowFirst || columnLast < columnFirst; }
    bool contains(int64_t row, int64_t column) const {
        return row >= rowFirst && row <= rowLast && column >= columnFirst && column <= columnLast;
    }
};

// What one call of a band function within its limits reads and writes.
struct BandExtents {
    SampleSpan yReads;   // of yPlane
    SampleSpan cReads;   // of c1Plane and of c2Plane
    SampleRect cWrites;  // of c1Out and c2Out
    SampleRect yWrites;  // of yOut (empty for the guided band)
};

// The step rows of the weighted band: r = firstRow, firstRow + 2, … below
// the loop end, which is firstRow + rowCount, 2 more for the band that ends
// the active area.
inline int64_t weightedLoopEnd(const ProcessingState& s, int32_t firstRow, int32_t rowCount) {
    const int64_t bandEnd = int64_t(firstRow) + rowCount;
    const int64_t areaEnd = int64_t(s.lumaGeometry.originY) + s.lumaGeometry.activeHeight;
    return bandEnd == areaEnd ? bandEnd + 2 : bandEnd;
}

// The extents each band function's declaration states, for method Guided,
// LumaRatio or WeightedLumaRatio.
inline BandExtents bandExtents(ReconstructionMethod method, const ProcessingState& s, int32_t width, int32_t firstRow,
                               int32_t rowCount) {
    BandExtents e;
    const int64_t end = int64_t(firstRow) + rowCount;
    const int64_t chromaPitch = width / 2;
    switch (method) {
        case Guided:
        case LumaRatio: {
            if (rowCount == 0) return e;
            // Y rows firstRow − 1 … end, columns −1 … width (+ 1 for luma
            // ratio); C rows firstRow / 2 − 1 … end / 2, columns −1 …
            // width / 2 (+ 7 for luma ratio).
            const bool guided = method == Guided;
            e.yReads = spanOf(firstRow - 1, end, -1, guided ? width : width + 1, width);
            e.cReads = spanOf(firstRow / 2 - 1, end / 2, -1, guided ? chromaPitch : chromaPitch + 7, chromaPitch);
            e.cWrites = {firstRow, end - 1, 0, width - 1};
            if (!guided) e.yWrites = e.cWrites;
            return e;
        }
        case WeightedLumaRatio: {
            const PlaneGeometry& g = s.lumaGeometry;
            const int64_t loopEnd = weightedLoopEnd(s, firstRow, rowCount);
            if (loopEnd <= firstRow) return e;
            // Y rows firstRow − 2 … loopEnd − 1, columns ox − 2 … ox + aw + 1;
            // C rows firstRow / 2 − 1 … loopEnd / 2 − 1, columns cx − 1 …
            // cx + aw / 2 + 7.
            const int64_t ox = g.originX, aw = g.activeWidth, cx = s.chromaGeometry.originX;
            e.yReads = spanOf(firstRow - 2, loopEnd - 1, ox - 2, ox + aw + 1, width);
            e.cReads = spanOf(firstRow / 2 - 1, loopEnd / 2 - 1, cx - 1, cx + aw / 2 + 7, chromaPitch);
            // Rows firstRow − 1 … loopEnd − 2 and columns ox − 1 … ox + aw,
            // except what lies outside the planes: row −1, the row below the
            // area when oy is 0, columns −1 and width.
            const int64_t areaEnd = int64_t(g.originY) + g.activeHeight;
            int64_t lastRow = loopEnd - 2;
            if (g.originY == 0 && lastRow == areaEnd) --lastRow;
            e.cWrites = {std::max<int64_t>(firstRow - 1, 0), lastRow, std::max<int64_t>(ox - 1, 0),
                         std::min<int64_t>(ox + aw, width - 1)};
            e.yWrites = e.cWrites;
            return e;
        }
        default: return e;
    }
}

// A plane whose readable samples are exactly `readable`, placed against an
// inaccessible page at its end or its start; origin() addresses sample 0 of
// row 0 (which need not lie inside the readable samples). An empty span
// leaves nothing readable: origin() then points into the guard pages.
//
// The plane maps memory of its own, or, for callers that place many planes
// one after another (fuzz targets), lies in a caller's buffer of at least
// readable.count() samples that sits against its guard page in the same
// placement: at the buffer's end for AgainstEnd, at its start for
// AgainstStart.
template <class T>
class GuardedPlane {
public:
    GuardedPlane(SampleSpan readable, GuardedBuffer::Placement placement)
        : owned_(std::in_place, readable.count() * sizeof(T), placement),
          samples_(owned_->as<T>()),
          count_(readable.count()),
          first_(readable.empty() ? 0 : readable.first) {}

    // In `memory`; an empty span points at the buffer's guard page.
    GuardedPlane(SampleSpan readable, GuardedBuffer& memory, GuardedBuffer::Placement placement)
        : samples_(placement == GuardedBuffer::Placement::AgainstEnd
                       ? memory.as<T>() + (memory.size() / sizeof(T) - readable.count())
                   : readable.empty() ? memory.as<T>() - 1
                                      : memory.as<T>()),
          count_(readable.count()),
          first_(readable.empty() ? 0 : readable.first) {}

    const T* origin() const { return samples_ - first_; }
    // The readable samples, first to last.
    T* samples() { return samples_; }
    size_t count() const { return count_; }

private:
    std::optional<GuardedBuffer> owned_;  // empty when the plane lies in the caller's buffer
    T* samples_;
    size_t count_;
    ptrdiff_t first_;
};

}  // namespace vantorix::test
