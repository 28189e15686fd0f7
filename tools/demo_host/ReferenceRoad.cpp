/*
 * Computes the comparison picture in two steps, each spread over the pool by row. The cells are
 * first interpolated to one C1 and one C2 value per pixel, then the finishing chain runs over
 * those floats in blocks of 16 pixels. The second step only reads the source pixels, so one spread
 * serves several finished pictures.
 */
#include "ReferenceRoad.h"

#include <algorithm>
#include <cmath>

#include "tests/finishing/FinishReference.h"

namespace vantorix::demo {

SourcePixels spreadSourcePicture(const tools::TestPicture& picture, tools::WorkerPool& pool) {
    SourcePixels s;
    s.width = picture.width;
    s.height = picture.height;
    const size_t n = size_t(s.width) * s.height;
    s.y.resize(n);
    s.c1.resize(n);
    s.c2.resize(n);
    const int cw = picture.chromaWidth, ch = picture.chromaHeight;
    const double sx = double(cw) / s.width, sy = double(ch) / s.height;
    pool.run(size_t(s.height), [&](size_t row) {
        const int r = int(row);
        // Cell centres in pixel coordinates; clamped at the edges.
        const double v = (r + 0.5) * sy - 0.5;
        const int r0 = std::clamp(int(std::floor(v)), 0, ch - 1), r1 = std::min(r0 + 1, ch - 1);
        const double fv = std::clamp(v - r0, 0.0, 1.0);
        for (int c = 0; c < s.width; ++c) {
            // With 2048 cells across 4096 pixels, c = 1 gives u = 0.25, a blend of 3/4 cell 0 and
            // 1/4 cell 1; c = 0 gives -0.25, where the clamps leave cell 0 alone.
            const double u = (c + 0.5) * sx - 0.5;
            const int c0 = std::clamp(int(std::floor(u)), 0, cw - 1), c1 = std::min(c0 + 1, cw - 1);
            const double fu = std::clamp(u - c0, 0.0, 1.0);
            auto at = [&](const std::vector<int16_t>& plane) {
                const double top = plane[size_t(r0) * cw + c0] * (1 - fu) + plane[size_t(r0) * cw + c1] * fu;
                const double bottom = plane[size_t(r1) * cw + c0] * (1 - fu) + plane[size_t(r1) * cw + c1] * fu;
                return float(top * (1 - fv) + bottom * fv);
            };
            const size_t i = size_t(r) * s.width + c;
            s.y[i] = picture.y[i];
            s.c1[i] = at(picture.c1);
            s.c2[i] = at(picture.c2);
        }
    });
    return s;
}

void finishReference(FinishedPicture& out, const SourcePixels& source, const ProcessingState& state,
                     const float* lut3d, uint32_t lut3dSize, tools::WorkerPool& pool) {
    const int slot = pipelineFormatSlot(out.format);
    const FormatDescriptor d = describeFormat(out.format);
    // In a planar format the next pixel is one component further within its plane.
    const size_t pixelBytes = d.planar() ? d.bytesPerComponent() : d.bytesPerPixel();
    pool.run(size_t(out.height), [&](size_t r) {
        // Whole blocks only: a width of 40 gets blocks at 0 and 16, and its last 8 pixels are not
        // computed.
        for (int c = 0; c + 16 <= out.width; c += 16) {
            // One index serves both pictures, so source needs the same width as out and at least
            // its height, with unpadded rows.
            const size_t i = r * size_t(out.width) + c;
            test::reference::finishBlock(slot, state, lut3d, lut3dSize, out.planeSize(), &out.bytes[i * pixelBytes],
                                       &source.y[i], &source.c1[i], &source.c2[i]);
        }
    });
}

}  // namespace vantorix::demo
