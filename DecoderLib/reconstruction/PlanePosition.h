// Packed plane position of the luma-ratio reconstruction kernels: the column
// in bits 0-31 and the row in bits 32-63 of one 64-bit value, so a pipeline
// can hand a block's place to a kernel in a single register.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/Rows.h"

namespace vantorix::reconstruction {

using PlanePosition = uint64_t;

constexpr PlanePosition makePlanePosition(int32_t row, int32_t column) {
    return (PlanePosition(uint32_t(row)) << 32) | uint32_t(column);
}

// Steps add to their own half only: a column step never carries into the row
// and a row step never touches the column, whatever the signs.
constexpr PlanePosition offsetColumns(PlanePosition pos, int32_t columns) {
    return (pos & ~PlanePosition(0xffffffffu)) | uint32_t(uint32_t(pos) + uint32_t(columns));
}
constexpr PlanePosition offsetRows(PlanePosition pos, int32_t rows) {
    return (PlanePosition(uint32_t(uint32_t(pos >> 32) + uint32_t(rows))) << 32) | uint32_t(pos);
}

// row × stride + column of a packed position, its row and column read as
// signed 32-bit values and the index formed in 64 bits.
constexpr ptrdiff_t sampleIndex(PlanePosition pos, int32_t stride) {
    return ptrdiff_t(common::planeIndex(int32_t(uint32_t(pos >> 32)), stride, int32_t(uint32_t(pos))));
}

}  // namespace vantorix::reconstruction
