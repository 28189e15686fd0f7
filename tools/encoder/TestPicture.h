// Synthetic test pictures in the decoder's output domain: Y unsigned 12-bit,
// C1 and C2 signed 12-bit, each plane tightly packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantorix::tools {

struct TestPicture {
    int width = 0;         // Y samples per row
    int height = 0;        // Y rows
    int chromaWidth = 0;   // C samples per row
    int chromaHeight = 0;  // C rows
    std::vector<uint16_t> y;
    std::vector<int16_t> c1;
    std::vector<int16_t> c2;
};

// Gradients, hard edges, a zone plate and fine texture; deterministic for a
// seed. Chroma planes are chromaWidth x chromaHeight.
TestPicture makeTestPicture(int width, int height, int chromaWidth, int chromaHeight, uint32_t seed = 1);

// Peak signal-to-noise ratio in dB of b against a over the 12-bit range
// (peak 4095); infinity for identical planes.
double psnr12(const uint16_t* a, const uint16_t* b, size_t count);
double psnr12(const int16_t* a, const int16_t* b, size_t count);

}  // namespace vantorix::tools
