/*
 * Converts planar 4:2:0 samples to RGBA one pixel at a time: matrix product, clamp, then a table
 * lookup for each colour channel.
 */
#include "peers/NaiveComposition.h"

#include <algorithm>

namespace vantorix::bench {

void naiveToRgba(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, int height,
                 const NaiveFinish& f, uint8_t* rgba) {
    const int chromaWidth = width / 2;
    for (int r = 0; r < height; ++r) {
        const uint8_t* yRow = y + r * width;
        const uint8_t* cbRow = cb + (r / 2) * chromaWidth;
        const uint8_t* crRow = cr + (r / 2) * chromaWidth;
        uint8_t* out = rgba + size_t(r) * width * 4;
        for (int x = 0; x < width; ++x) {
            const float luma = float(yRow[x] * 16);
            const float c1 = float((cbRow[x / 2] - 128) * 16);
            const float c2 = float((crRow[x / 2] - 128) * 16);
            for (int ch = 0; ch < 3; ++ch) {
                const float v = f.matrix[ch][0] * luma + f.matrix[ch][1] * c1 + f.matrix[ch][2] * c2;
                // The clamp keeps the table index in range, and the cast truncates instead of
                // rounding: 100.9 reads entry 100, -3 reads entry 0 and 5000 reads entry 4095.
                out[4 * x + ch] = f.table[int(std::clamp(v, 0.0f, 4095.0f))];
            }
            out[4 * x + 3] = 255;
        }
    }
}

}  // namespace vantorix::bench
