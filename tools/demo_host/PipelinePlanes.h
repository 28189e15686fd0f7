// Decoded planes as a host hands them to the output pipelines: Y and the
// per-cell colour-difference planes copied into buffers with borders on
// every side (edge samples repeated), which the pipelines' reconstruction
// reads around each block. One set of planes serves all three families:
// the Guided family finds the cells at stride / 2 from sourceRect, the two
// luma-ratio families through the state's plane geometries.
#pragma once

#include <cstdint>
#include <vector>

#include "vantorix/Vantorix.h"

namespace vantorix::demo {

struct PipelinePlanes {
    // Border width in Y samples on every side (even, so the cell planes get
    // half of it).
    static constexpr int kBorder = 16;

    int width = 0, height = 0;  // Y samples of the picture
    int pitch = 0;              // Y row pitch in samples; the cell planes have pitch / 2
    std::vector<uint16_t> y;
    std::vector<int16_t> c1, c2;

    // The rectangle of the picture in the planes (Guided family).
    SourceRect sourceRect() const {
        return {uint32_t(kBorder), uint32_t(kBorder), uint32_t(width), uint32_t(height)};
    }
    // The plane geometries of the two luma-ratio families.
    PlaneGeometry lumaGeometry() const { return {width, height, kBorder, kBorder}; }
    PlaneGeometry chromaGeometry() const { return {width / 2, height / 2, kBorder / 2, kBorder / 2}; }
};

// Copies a width x height Y plane and its (width / 2) x (height / 2) cells
// into bordered planes.
PipelinePlanes makePipelinePlanes(const uint16_t* y, int yStride, const int16_t* c1, const int16_t* c2, int cStride,
                                  int width, int height);

}  // namespace vantorix::demo
