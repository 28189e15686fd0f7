// The naive composition a user can build from public parts, as the
// end-to-end benchmark's second peer: libjpeg-turbo's 4:2:0 planes turned
// into RGBA by a plain per-pixel loop. Compiled apart with -O2 (and the
// project's -mavx), as a user's own loop would be; nothing of the module.
#pragma once

#include <cstdint>

namespace vantorix::bench {

// The loop's settings: rgb = matrix · (y, c1, c2) on the samples brought to
// 12 bits (y = Y·16, c1 = (Cb − 128)·16, c2 = (Cr − 128)·16), clamped to
// 0..4095 and mapped through a 4096-entry table of 8-bit codes.
struct NaiveFinish {
    float matrix[3][3];
    uint8_t table[4096];
};

// Pixel (x, r) of a width x height picture takes Y at (x, r) and the chroma
// of its 2x2 cell; rgba is tightly packed, alpha 255. width and height even.
void naiveToRgba(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, int height,
                 const NaiveFinish& finish, uint8_t* rgba);

}  // namespace vantorix::bench
