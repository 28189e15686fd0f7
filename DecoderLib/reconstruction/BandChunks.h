// Chunk placement of the band functions. A run of columns is covered by
// kernel calls of a fixed width only, never by a narrower tail: the first
// chunk is placed at the start of the run and the remainder w0 = columns mod
// width (the whole width when that is 0) decides where the next one starts,
// so where w0 is below the chunk width the first two chunks overlap and the
// overlapping columns are computed twice with the same values.
//
//   chunk 0 at 0, chunk k ≥ 1 at w0 + width·(k − 1), while below `columns`.
#pragma once

#include <cstdint>

namespace vantorix::reconstruction {

template <int32_t Width>
struct ChunkRun {
    int32_t firstWidth;  // w0, 1 … Width
    int32_t count;       // number of chunks

    // Column of chunk k, counted from the start of the run.
    int32_t start(int32_t k) const { return k == 0 ? 0 : firstWidth + Width * (k - 1); }

    // C column of chunk k for the 16-column chunks of the luma-ratio bands:
    // 0, then w0 / stepX (signed division) and 8 more per chunk of 16.
    int32_t chromaStart(int32_t k, int32_t stepX) const {
        static_assert(Width == 16, "C columns advance by 8 per chunk of 16 columns");
        return k == 0 ? 0 : firstWidth / stepX + 8 * (k - 1);
    }
};

// The chunks of a run of `columns` (> 0) columns; w0 is the remainder of a
// signed division.
template <int32_t Width>
constexpr ChunkRun<Width> chunkRun(int32_t columns) {
    const int32_t rest = columns % Width;
    const int32_t first = rest == 0 ? Width : rest;
    return {first, 1 + (columns - first) / Width};
}

}  // namespace vantorix::reconstruction
