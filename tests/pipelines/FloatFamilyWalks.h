// Plain statements of the full-resolution walks of the LumaRatio and
// WeightedLumaRatio families: which reconstruction (or plain conversion) of
// which block lane each output pixel of a band gets, composed from the
// kernels' scalar statements.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "reconstruction/PlanePosition.h"
#include "tests/pipelines/PipelineHarness.h"
#include "tests/reconstruction/LumaRatioReference.h"
#include "tests/reconstruction/WeightedReference.h"

namespace vantorix::test {

// Planes and geometry of a float-family case. Y: rows and columns of border
// around the active area as the geometry's origins say (and as many below and
// right, at least 3); C: the chroma geometry's active area (width / stepX ×
// height / stepY cells) with its origins' borders, pitch activeWidth + 2 ×
// originX, a few rows of slack below.
struct FloatCase {
    FloatCase(uint32_t width, uint32_t height, int32_t ox, int32_t oy, int32_t cox, int32_t coy, int32_t stepX,
              int32_t stepY, bool perCell)
        : rect{0, 0, width, height}, perCell(perCell),
          yStride(ox + int32_t(width) + std::max(ox, 3)),
          cPitch(perCell ? int32_t(width) / std::max(stepX, 1) + 2 * cox : yStride),
          planes(oy + int32_t(height) + std::max(oy, 4), yStride,
                 perCell ? coy + int32_t(height) / std::max(stepY, 1) + std::max(coy, 2) + 2 : oy + int32_t(height) + std::max(oy, 4),
                 cPitch) {
        luma = {int32_t(width), int32_t(height), ox, oy};
        chroma = perCell ? PlaneGeometry{int32_t(width) / std::max(stepX, 1), int32_t(height) / std::max(stepY, 1), cox, coy}
                         : PlaneGeometry{int32_t(width), int32_t(height), 0, 0};
        this->stepX = stepX;
        this->stepY = stepY;
    }
    void apply(ProcessingState& s) const {
        s.lumaGeometry = luma;
        s.chromaGeometry = chroma;
        s.chromaStepX = stepX;
        s.chromaStepY = stepY;
    }
    SourceRect rect;
    bool perCell;
    int32_t yStride, cPitch;
    PipelinePlanes planes;
    PlaneGeometry luma{}, chroma{};
    int32_t stepX = 2, stepY = 2;
};

// The values of the two rows of a CellBlock statement: row[0] upper, row[1]
// lower, pixel p of each (0 … 15) with its Y, C1, C2.
struct BlockRows {
    PixelValues row[2][16];
};

inline BlockRows rowsOf(const BlockLanes& b) {
    // Upper row: pixel 2k from group 3 (upper-left), 2k + 1 from group 2;
    // lower row: 2k from group 0, 2k + 1 from group 1.
    const int groups[2][2] = {{3, 2}, {0, 1}};
    BlockRows out;
    for (int row = 0; row < 2; ++row)
        for (int p = 0; p < 16; ++p)
            for (int c = 0; c < 3; ++c) out.row[row][p].v[c] = b.v[3 * groups[row][p % 2] + c][p / 2];
    return out;
}

// The span of linear sample indices a walk's reads cover, per plane kind,
// from the kernels' stated read extents around each block position.
struct Reads {
    ptrdiff_t yFirst = PTRDIFF_MAX, yLast = PTRDIFF_MIN, cFirst = PTRDIFF_MAX, cLast = PTRDIFF_MIN;
    static void widen(ptrdiff_t& first, ptrdiff_t& last, int32_t stride, int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
        first = std::min(first, ptrdiff_t(r0) * stride + c0);
        last = std::max(last, ptrdiff_t(r1) * stride + c1);
    }
    void y(int32_t stride, int32_t r0, int32_t r1, int32_t c0, int32_t c1) { widen(yFirst, yLast, stride, r0, r1, c0, c1); }
    void c(int32_t stride, int32_t r0, int32_t r1, int32_t c0, int32_t c1) { widen(cFirst, cLast, stride, r0, r1, c0, c1); }
    ReadRange yRange() const { return {yFirst, yLast}; }
    ReadRange cRange() const { return {cFirst, cLast}; }
};

inline void setPixel(Expectation& want, uint32_t memoryRow, uint32_t column, const PixelValues& p) {
    want.set(memoryRow, column, p.v[0], p.v[1], p.v[2]);
}

namespace reference {

// LumaRatio: row pairs (r, r + 1) from bandStart below bandStart + bandRows;
// chunks at 0, then W mod 16 (16 if 0), then every 16 below activeWidth;
// full-resolution chroma straight from the planes at Y's index (bent by the
// knee forms with KneeCurveOnPlanes), per-cell the block statement at the
// chunk's Y and C positions.
inline void lumaRatioWalk(Expectation& want, const FloatCase& f, const ProcessingState& s, uint32_t bandStart,
                                uint32_t bandRows, Reads& reads) {
    const bool bottomUp = (s.flags & BottomUpRows) != 0, curve = (s.flags & KneeCurveOnPlanes) != 0;
    const uint32_t height = f.rect.height, width = f.rect.width;
    const uint32_t first = width % 16 == 0 ? 16 : width % 16;
    for (uint32_t r = bandStart; r < bandStart + bandRows; r += 2) {
        const uint32_t rows[2] = {memoryRow(r, height, bottomUp), memoryRow(r + 1, height, bottomUp)};
        int k = 0;
        for (uint32_t c = 0; c == 0 || int32_t(c) < s.lumaGeometry.activeWidth; c = (c == 0 ? first : c + 16), ++k) {
            BlockRows b;
            if (s.chromaLayout == ChromaLayout::FullResolution) {
                for (int row = 0; row < 2; ++row)
                    for (int j = 0; j < 16; ++j) {
                        const int32_t Y = s.lumaGeometry.originY + int32_t(r) + row, X = s.lumaGeometry.originX + int32_t(c) + j;
                        reads.y(f.yStride, Y, Y, X, X);
                        reads.c(f.cPitch, Y, Y, X, X);
                        float v[3] = {float(f.planes.y.at(Y, X)), float(f.planes.c1.at(Y, X)), float(f.planes.c2.at(Y, X))};
                        if (curve) {
                            v[0] = reference::kneeLuma(v[0], s.knee);
                            v[1] = reference::kneeChroma(v[1], s.knee);
                            v[2] = reference::kneeChroma(v[2], s.knee);
                        }
                        b.row[row][j] = {{v[0], v[1], v[2]}};
                    }
            } else {
                const int32_t cColumn = s.chromaGeometry.originX +
                                        (k == 0 ? 0 : int32_t(first) / s.chromaStepX + (k - 1) * (16 / s.chromaStepX));
                const BlockCall call{
                    reconstruction::makePlanePosition(s.lumaGeometry.originY + int32_t(r), s.lumaGeometry.originX + int32_t(c)),
                    reconstruction::makePlanePosition(s.chromaGeometry.originY + int32_t(r) / s.chromaStepY, cColumn),
                    f.planes.y.data(), f.planes.c1.data(), f.planes.c2.data(), f.yStride, f.cPitch};
                const int32_t R = positionRow(call.posY), X = positionColumn(call.posY);
                const int32_t cr = positionRow(call.posC), cx = positionColumn(call.posC);
                reads.y(f.yStride, R - 1, R + 2, X - 1, X + 17);
                reads.c(f.cPitch, cr - 1, cr + 1, cx - 1, cx + 15);
                b = rowsOf(curve ? reconstruction::reference::lumaRatioCurve(call, s.knee, s.blackLevel, s.lumaFloor)
                                 : reconstruction::reference::lumaRatioPlain(call, floor16(s.blackLevel), floor16(s.lumaFloor)));
            }
            for (int row = 0; row < 2; ++row)
                for (int j = 0; j < 16; ++j) setPixel(want, rows[row], c + j, b.row[row][j]);
        }
    }
}

}  // namespace reference

namespace reference {

// WeightedLumaRatio, one row and one column behind: steps r from bandStart
// below bandStart + bandRows (+ 2 when that is the height); step r's blocks
// have their upper row at output row r − 1 (not at r = 0) and their lower row
// at r (not at r = H). Chunks: the first at c = 0 writing block pixels 1 … 15
// and pixel 8 at columns 0 … 15; then c = f (W mod 16, or 16), every 16 while
// c < W − 16, and the last one, each at columns c − 1 … c + 14; the right
// edge at columns c … c + 15: the last chunk's pixels 1 … 15 and pixel 14 of
// the block at c + 2. Block of c: Y position (originY − 2 + r, originX − 2 +
// c), C position (originY' − 1 + r / stepY, originX' − 1 + offset).
inline void weightedWalk(Expectation& want, const FloatCase& f, const ProcessingState& s, uint32_t bandStart,
                               uint32_t bandRows, Reads& reads) {
    const bool bottomUp = (s.flags & BottomUpRows) != 0, curve = (s.flags & KneeCurveOnPlanes) != 0;
    const int32_t height = int32_t(f.rect.height), W = s.lumaGeometry.activeWidth;
    const int32_t first = int32_t(f.rect.width % 16 == 0 ? 16 : f.rect.width % 16);
    int32_t end = int32_t(bandStart + bandRows);
    if (end == height) end += 2;
    if (int32_t(bandStart) >= end) return;
    for (int32_t r = int32_t(bandStart); r < end; r += 2) {
        const auto block = [&](int32_t c, int32_t cOffset) {
            const BlockCall call{
                reconstruction::makePlanePosition(s.lumaGeometry.originY - 2 + r, s.lumaGeometry.originX - 2 + c),
                reconstruction::makePlanePosition(s.chromaGeometry.originY - 1 + r / s.chromaStepY,
                                                  s.chromaGeometry.originX - 1 + cOffset),
                f.planes.y.data(), f.planes.c1.data(), f.planes.c2.data(), f.yStride, f.cPitch};
            const int32_t R = positionRow(call.posY), X = positionColumn(call.posY);
            const int32_t cr = positionRow(call.posC), cx = positionColumn(call.posC);
            reads.y(f.yStride, R, R + 3, X, X + 17);
            reads.c(f.cPitch, cr, cr + 1, cx, cx + 15);
            return rowsOf(reconstruction::reference::weightedBlock(call, curve ? &s.knee : nullptr, s.blackLevel,
                                                                    s.lumaFloor, s.c1Weights, s.c2Weights));
        };
        const auto put = [&](int32_t column, const PixelValues (&upper)[16], const PixelValues (&lower)[16]) {
            for (int j = 0; j < 16; ++j) {
                if (r > 0) setPixel(want, memoryRow(uint32_t(r - 1), uint32_t(height), bottomUp), uint32_t(column + j), upper[j]);
                if (r < height) setPixel(want, memoryRow(uint32_t(r), uint32_t(height), bottomUp), uint32_t(column + j), lower[j]);
            }
        };
        PixelValues rows[2][16];
        const BlockRows firstBlock = block(0, 0);
        for (int row = 0; row < 2; ++row) {
            for (int j = 0; j < 15; ++j) rows[row][j] = firstBlock.row[row][j + 1];
            rows[row][15] = firstBlock.row[row][8];
        }
        put(0, rows[0], rows[1]);
        int32_t c = first, cOffset = first / s.chromaStepX;
        while (c < W - 16) {
            const BlockRows interior = block(c, cOffset);
            put(c - 1, interior.row[0], interior.row[1]);
            c += 16;
            cOffset += 16 / s.chromaStepX;
        }
        const BlockRows last = block(c, cOffset);
        put(c - 1, last.row[0], last.row[1]);
        const BlockRows edge = block(c + 2, cOffset + 1);
        for (int row = 0; row < 2; ++row) {
            for (int j = 0; j < 15; ++j) rows[row][j] = last.row[row][j + 1];
            rows[row][15] = edge.row[row][14];
        }
        put(c, rows[0], rows[1]);
    }
}

}  // namespace reference

}  // namespace vantorix::test
