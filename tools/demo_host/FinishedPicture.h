// A finished image in one of the pipeline formats, tightly packed as the
// module writes it, and what the demo reads back from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "threads/WorkerPool.h"
#include "vantorix/Vantorix.h"

namespace vantorix::demo {

struct FinishedPicture {
    ResourceFormat format = ResourceFormat::RgbaU8;
    int width = 0, height = 0;
    std::string label;  // e.g. "guided-rgba"
    std::vector<uint8_t> bytes;

    FinishedPicture() = default;
    FinishedPicture(ResourceFormat f, int w, int h, std::string name);

    // Pixels per plane, and bytes of one row (of one plane when planar).
    uint32_t planeSize() const { return uint32_t(width) * uint32_t(height); }
    size_t pitch() const;

    // Pixel i's R, G, B scaled to 0..1 (8-bit and 16-bit components by
    // their maximum, floats as stored), and its alpha (1 when none).
    void rgb(size_t i, double out[3]) const;
    double alpha(size_t i) const;
};

// PSNR in dB of b's R, G, B against a's over all pixels, peak 1.
double picturePsnr(const FinishedPicture& a, const FinishedPicture& b, tools::WorkerPool& pool);

// Every pixel's alpha holds the format's maximum (true without alpha).
bool alphaIsOpaque(const FinishedPicture& p, tools::WorkerPool& pool);

}  // namespace vantorix::demo
