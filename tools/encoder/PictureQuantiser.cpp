/*
 * Turns picture samples into quantised integer blocks ready for a stream layer. quantisePicture
 * checks the geometry, has emptyQuantisedPicture size the result, then fills it macroblock by
 * macroblock, with quantiseBlock sampling, transforming and dividing one block at a time. DC
 * values are stored whole, so predicting them is left to the stream layer.
 */
#include "encoder/PictureQuantiser.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "encoder/ForwardDct.h"

namespace vantorix::tools {

namespace {

// Two DC values within this limit differ by at most 8190, inside the 8191 that DC category 13
// reaches.
constexpr int32_t kLargestValue = 4095;

int clampIndex(int i, int size) { return i < 0 ? 0 : i >= size ? size - 1 : i; }

template <typename Sample>
void quantiseBlock(const Sample* plane, int planeWidth, int planeHeight, int top, int left, int rows, int columns,
                   double offset, const std::vector<double>& gainH, const std::vector<double>& gainV,
                   const float* factors, int32_t* out) {
    double samples[144] = {}, dct[144];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            samples[r * columns + c] =
                double(plane[size_t(clampIndex(top + r, planeHeight)) * planeWidth + clampIndex(left + c, planeWidth)]) -
                offset;
    forwardDct(samples, rows, columns, dct);
    for (int u = 0; u < columns; ++u)
        for (int v = 0; v < rows; ++v) {
            // Samples go in row by row, but coefficients are read and stored column by column:
            // with 8 rows, u = 1 and v = 2 is entry 10.
            const int k = u * rows + v;
            const double step = double(factors[k]) * gainH[u] * gainV[v];
            // A zero step must not reach the division. Ties go to even in the default rounding
            // mode, so 2.5 becomes 2.
            const double q = step > 0 ? std::nearbyint(dct[k] / step) : 0.0;
            out[k] = int32_t(std::clamp(q, double(-kLargestValue), double(kLargestValue)));
        }
}

}  // namespace

QuantisedPicture emptyQuantisedPicture(const CodingGeometry& geometry, int macroblocksPerRow, int macroblockRows) {
    QuantisedPicture out;
    out.macroblocksPerRow = macroblocksPerRow;
    out.macroblockRows = macroblockRows;
    out.lumaCount = geometry.lumaCount();
    out.chromaCount = geometry.chromaCount();
    out.coefficients.assign(size_t(macroblocksPerRow) * macroblockRows * out.macroblockEntries(), 0);
    return out;
}

QuantisedPicture quantisePicture(const TestPicture& picture, const CodingGeometry& g, const float* lumaFactors,
                                 const float* chromaFactors) {
    // quantiseBlock works in fixed arrays of 144 doubles, which a larger block would overrun.
    if (g.lumaCount() > 144 || g.chromaCount() > 144 || g.lumaCount() < 1 || g.chromaCount() < 1)
        throw std::invalid_argument("block geometry");
    if (int(g.lumaGainH.size()) < g.lumaColumns || int(g.lumaGainV.size()) < g.lumaRows ||
        int(g.chromaGainH.size()) < g.chromaColumns || int(g.chromaGainV.size()) < g.chromaRows)
        throw std::invalid_argument("gains");
    const int macroblockWidth = 2 * g.lumaColumns;
    // Counts round up: at 16 columns per macroblock a width of 100 gives 115 / 16 = 7, and the
    // last 12 columns repeat the edge sample. Only the Y size counts here; chroma positions beyond
    // their plane are clamped likewise.
    QuantisedPicture out = emptyQuantisedPicture(g, (picture.width + macroblockWidth - 1) / macroblockWidth,
                                                 (picture.height + g.lumaRows - 1) / g.lumaRows);
    for (int j = 0; j < out.macroblockRows; ++j)
        for (int m = 0; m < out.macroblocksPerRow; ++m) {
            int32_t* blocks = out.macroblock(j, m);
            for (int b = 0; b < 2; ++b)
                quantiseBlock(picture.y.data(), picture.width, picture.height, j * g.lumaRows,
                              m * macroblockWidth + b * g.lumaColumns, g.lumaRows, g.lumaColumns, 2048.0, g.lumaGainH,
                              g.lumaGainV, lumaFactors, blocks + b * out.lumaCount);
            const std::vector<int16_t>* planes[2] = {&picture.c1, &picture.c2};
            for (int p = 0; p < 2; ++p)
                quantiseBlock(planes[p]->data(), picture.chromaWidth, picture.chromaHeight, j * g.chromaRows,
                              m * g.chromaColumns, g.chromaRows, g.chromaColumns, 0.0, g.chromaGainH, g.chromaGainV,
                              chromaFactors, blocks + 2 * out.lumaCount + p * out.chromaCount);
        }
    return out;
}

}  // namespace vantorix::tools
