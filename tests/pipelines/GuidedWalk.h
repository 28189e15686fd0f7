// Plain statement of the Guided family's full-resolution walk: which Y, C1,
// C2 values each output pixel of a band gets, and the planes a case needs.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/pipelines/PipelineHarness.h"
#include "tests/reconstruction/GuidedReference.h"

namespace vantorix::test {

// Planes of a Guided case: Y with two rows and two columns of border before
// the rectangle's plane coordinates and two after, C planes of half the pitch
// (per-cell) or Y's geometry (full resolution). The pointers handed to the
// pipeline address plane coordinate (0, 0) inside the borders.
struct GuidedCase {
    static constexpr int32_t kBorder = 2;
    GuidedCase(const SourceRect& r, bool perCell)
        : rect(r), perCell(perCell), yStride(int32_t((kBorder + r.x + r.width + kBorder + 1) & ~1u)),
          yRows(int32_t(kBorder + r.y + r.height + kBorder)),
          planes(yRows, yStride, perCell ? yRows / 2 + 1 : yRows, perCell ? yStride / 2 : yStride) {}

    int32_t cBorder() const { return perCell ? kBorder / 2 : kBorder; }
    const uint16_t* yAt(const uint16_t* base) const { return base + ptrdiff_t(kBorder) * yStride + kBorder; }
    const int16_t* cAt(const int16_t* base) const { return base + ptrdiff_t(cBorder()) * planes.c1.stride + cBorder(); }
    uint16_t yOf(uint32_t row, uint32_t column) const { return planes.y.at(int32_t(row) + kBorder, int32_t(column) + kBorder); }
    int16_t cOf(const Plane<int16_t>& c, uint32_t row, uint32_t column) const {
        return c.at(int32_t(row) + cBorder(), int32_t(column) + cBorder());
    }

    // What a band [first, first + count) of source rows (from rect.y) reads:
    // the rows and columns of the rectangle and, per-cell, a row above and
    // below, a column left and right and the cells around them.
    ReadRange yRange(uint32_t first, uint32_t count) const {
        const int32_t extra = perCell ? 1 : 0;
        const int32_t r0 = int32_t(kBorder + rect.y + first) - extra, r1 = int32_t(kBorder + rect.y + first + count - 1) + extra;
        return rowsAndColumns(yStride, r0, r1, int32_t(kBorder + rect.x) - extra,
                              int32_t(kBorder + rect.x + rect.width - 1) + extra);
    }
    ReadRange cRange(uint32_t first, uint32_t count) const {
        if (!perCell) return yRange(first, count);
        const int32_t r0 = cBorder() + int32_t((rect.y + first) / 2) - 1;
        const int32_t r1 = cBorder() + int32_t((rect.y + first + count - 1) / 2) + 1;
        return rowsAndColumns(planes.c1.stride, r0, r1, cBorder() + int32_t(rect.x / 2) - 1,
                              cBorder() + int32_t(rect.x / 2 + rect.width / 2));
    }

    SourceRect rect;
    bool perCell;
    int32_t yStride, yRows;
    PipelinePlanes planes;
};

namespace reference {

// Output rows bandStart … bandStart + bandRows − 1 of the Guided walk: source
// row s = rect.y + bandStart + i goes to output row s − rect.y (mirrored under
// BottomUpRows); 32-pixel chunks from rect.x, the second one width mod 32 on,
// each chunk's 32 pixels replacing what an earlier chunk wrote. Y straight
// from the plane; C1, C2 from the planes at Y's index, or per cell the values
// the guided reconstruction of the chunk may give.
inline void guidedWalk(Expectation& want, const GuidedCase& g, const ProcessingState& state,
                             uint32_t bandStart, uint32_t bandRows) {
    const SourceRect& rect = g.rect;
    const bool bottomUp = (state.flags & BottomUpRows) != 0;
    const int16_t floor = floor16(state.lumaFloor);
    for (uint32_t i = 0; i < bandRows; ++i) {
        const uint32_t s = rect.y + bandStart + i;
        const uint32_t m = memoryRow(s - rect.y, rect.height, bottomUp);
        for (uint32_t x : blockStarts(rect.x, rect.width, 32)) {
            std::vector<reconstruction::reference::Output> routes[2];
            if (g.perCell) {
                const uint32_t cRow = s / 2, cColumn = x / 2;
                const reconstruction::reference::Chunk k{
                    &g.planes.y.samples[size_t(s + GuidedCase::kBorder) * g.yStride + x + GuidedCase::kBorder],
                    &g.planes.c1.samples[size_t(cRow + g.cBorder()) * g.planes.c1.stride + cColumn + g.cBorder()],
                    &g.planes.c2.samples[size_t(cRow + g.cBorder()) * g.planes.c2.stride + cColumn + g.cBorder()],
                    g.yStride, int32_t(s)};
                routes[0] = reconstruction::reference::route(k, 1, uint32_t(state.cellPhase));
                routes[1] = reconstruction::reference::route(k, 2, uint32_t(state.cellPhase));
            }
            for (uint32_t j = 0; j < 32; ++j) {
                ExpectedPixel p;
                p.y = float(g.yOf(s, x + j));
                if (!g.perCell) {
                    p.c1 = {float(g.cOf(g.planes.c1, s, x + j))};
                    p.c2 = {float(g.cOf(g.planes.c2, s, x + j))};
                } else {
                    for (int plane = 0; plane < 2; ++plane) {
                        std::vector<float>& values = plane == 0 ? p.c1 : p.c2;
                        for (int16_t v : reconstruction::reference::guidedValues(routes[plane][j], floor))
                            values.push_back(float(v));
                    }
                }
                want.set(m, x - rect.x + j, std::move(p));
            }
        }
    }
}

}  // namespace reference

}  // namespace vantorix::test
