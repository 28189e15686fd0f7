#include "PipelinePlanes.h"

#include <algorithm>

namespace vantorix::demo {

namespace {

// Copies rows x columns samples into a plane of `pitch` with `border`
// samples around them, repeating the edge samples into the border.
template <typename T>
std::vector<T> bordered(const T* source, int stride, int columns, int rows, int border, int pitch) {
    std::vector<T> out(size_t(pitch) * (rows + 2 * border));
    for (int r = -border; r < rows + border; ++r) {
        const T* from = source + size_t(std::clamp(r, 0, rows - 1)) * stride;
        T* to = &out[size_t(r + border) * pitch];
        for (int c = -border; c < columns + border; ++c) to[c + border] = from[std::clamp(c, 0, columns - 1)];
    }
    return out;
}

}  // namespace

PipelinePlanes makePipelinePlanes(const uint16_t* y, int yStride, const int16_t* c1, const int16_t* c2, int cStride,
                                  int width, int height) {
    PipelinePlanes p;
    p.width = width;
    p.height = height;
    p.pitch = width + 2 * PipelinePlanes::kBorder;
    constexpr int b = PipelinePlanes::kBorder;
    p.y = bordered(y, yStride, width, height, b, p.pitch);
    p.c1 = bordered(c1, cStride, width / 2, height / 2, b / 2, p.pitch / 2);
    p.c2 = bordered(c2, cStride, width / 2, height / 2, b / 2, p.pitch / 2);
    return p;
}

}  // namespace vantorix::demo
