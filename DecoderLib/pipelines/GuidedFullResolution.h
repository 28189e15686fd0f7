// Full-resolution path of the Guided pipeline family: one source row at a
// time in chunks of 32 pixels, the colour differences of a chunk rebuilt by
// the guided reconstruction (per-cell planes) or taken as they are
// (full-resolution planes), then the chunk's two runs finished together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/Rows.h"
#include "pipelines/BandFrame.h"
#include "pipelines/Finisher.h"
#include "reconstruction/GuidedReconstruction.h"
#include "reconstruction/ReconstructionParams.h"

namespace vantorix::pipelines {

namespace detail {

template <uint32_t BytesPerPixel, bool PerCell, class Finisher>
void guidedRows(const BandFrame& frame, const BandArguments& args, const Finisher& finish) {
    const ProcessingState& state = *args.state;
    const SourceRect& rect = *args.sourceRect;
    const simd::Int256 floor = reconstruction::broadcastTruncated16(state.lumaFloor);
    const CellPhase phase = state.cellPhase;
    constexpr uint32_t d = PerCell ? 2 : 1;
    const int64_t chromaPitch = args.stride / d;
    const uint32_t advance0 = firstAdvance<32>(rect.width);
    const uint32_t columnEnd = rect.x + rect.width;
    // Source rows of the band's output rows that lie inside the image.
    const uint32_t rowEnd = rect.y + rowsEndInImage(args.bandStart, args.bandRows, rect.height);
    if constexpr (PerCell) {
        // Rows in pairs from an even row (the two share their cells' C row and
        // two of their Y rows), a row alone where the band starts on an odd
        // row or ends with one. Each chunk's colour differences are rebuilt
        // one chunk ahead of its finishing (two buffers in turn), so the
        // integer work of the next chunk and the float work of this one are
        // in flight together.
        alignas(32) int16_t c1Chunk[2][2][32];  // [buffer][row of the pair][column]
        alignas(32) int16_t c2Chunk[2][2][32];
        uint32_t s = rect.y + args.bandStart;
        while (s < rowEnd) {
            const bool pair = s % 2 == 0 && s + 1 < rowEnd;
            uint8_t* const outRow0 = frame.row(s - rect.y);
            uint8_t* const outRow1 = pair ? frame.row(s + 1 - rect.y) : nullptr;
            const uint16_t* const yRow = common::rowAddress(args.yPlane, s, args.stride);
            const int16_t* const c1Row = common::rowAddress(args.c1Plane, s / 2, chromaPitch);
            const int16_t* const c2Row = common::rowAddress(args.c2Plane, s / 2, chromaPitch);
            const auto rebuild = [&](uint32_t x, int b) {
                if (pair)
                    reconstruction::reconstructChromaChunkPair(c1Chunk[b][0], c2Chunk[b][0], c1Chunk[b][1],
                                                               c2Chunk[b][1], yRow + x, c1Row + x / 2, c2Row + x / 2,
                                                               args.stride, floor, phase);
                else
                    reconstruction::reconstructChromaChunk(c1Chunk[b][0], c2Chunk[b][0], yRow + x, c1Row + x / 2,
                                                           c2Row + x / 2, args.stride, int32_t(s), floor, phase);
            };
            const auto finishChunk = [&](uint8_t* outRow, const uint16_t* y, const int16_t* c1, const int16_t* c2,
                                         uint32_t x) {
                uint8_t* const out = outRow + size_t(x - rect.x) * BytesPerPixel;
                finishTwo(finish, frame.context(), out, y + x, c1, c2, out + 16 * BytesPerPixel, y + x + 16, c1 + 16,
                          c2 + 16);
            };
            uint32_t x = rect.x, advance = advance0;
            int b = 0;
            rebuild(x, b);
            for (;;) {
                const uint32_t next = x + advance;
                if (next < columnEnd) rebuild(next, b ^ 1);
                finishChunk(outRow0, yRow, c1Chunk[b][0], c2Chunk[b][0], x);
                if (pair) finishChunk(outRow1, yRow + args.stride, c1Chunk[b][1], c2Chunk[b][1], x);
                if (next >= columnEnd) break;
                x = next;
                advance = 32;
                b ^= 1;
            }
            s += pair ? 2 : 1;
        }
    } else {
        for (uint32_t s = rect.y + args.bandStart; s < rowEnd; ++s) {
            uint8_t* const outRow = frame.row(s - rect.y);
            const uint16_t* const yRow = common::rowAddress(args.yPlane, s, args.stride);
            const int16_t* const c1Row = common::rowAddress(args.c1Plane, s, chromaPitch);
            const int16_t* const c2Row = common::rowAddress(args.c2Plane, s, chromaPitch);
            uint32_t advance = advance0;
            for (uint32_t x = rect.x; x < columnEnd; x += advance, advance = 32) {
                uint8_t* const out = outRow + size_t(x - rect.x) * BytesPerPixel;
                const uint16_t* const y = yRow + x;
                // Full-resolution planes: the samples go to the finishing as
                // they are stored, at Y's index.
                finishTwo(finish, frame.context(), out, y, c1Row + x, c2Row + x, out + 16 * BytesPerPixel, y + 16,
                          c1Row + x + 16, c2Row + x + 16);
            }
        }
    }
}

}  // namespace detail

// The Guided full-resolution path of OutputPipeline (rows, reads and
// refusals stated there): the limits checked first, then one walk per chroma
// layout.
template <int Slot, class Finisher>
void guidedFullResolution(const BandFrame& frame, const BandArguments& args, const Finisher& finish) {
    const ProcessingState& state = *args.state;
    const SourceRect& rect = *args.sourceRect;
    // The first chunk is always written whole, and every chunk lies in the
    // plane's rows.
    if (rect.width < 32 || !columnsFitPitch(rect.x, rect.width, args.stride)) return;
    if (uint64_t(rect.y) + rect.height > INT32_MAX) return;  // rows are signed 32-bit
    constexpr uint32_t bpp = slotPixelStep(Slot);
    if (state.chromaLayout == ChromaLayout::FullResolution) {
        detail::guidedRows<bpp, false>(frame, args, finish);
    } else {
        // Chunks start on a cell's left column, and the reconstruction has a
        // siting for phases 0 … 3 only.
        if (static_cast<uint32_t>(state.cellPhase) > 3 || rect.x % 2 != 0 || rect.width % 2 != 0) return;
        detail::guidedRows<bpp, true>(frame, args, finish);
    }
}

}  // namespace vantorix::pipelines
