// Bit reader of the multi-stream profiles: up to four big-endian streams per
// job, read from the top bit down through a 64-bit cache, each stream keeping
// its own position.
//
// Bit positions count from bit 7 of byte 0 of base: position p is bit
// 7 - (p mod 8) of byte p / 8, so s bytes starting at byte o are the
// positions [8o, 8o + 8s). Between blocks the reader rests on stream 0; the
// other streams are read only inside a block and resume where they stopped.
//
// Memory read: every load takes the 8 bytes at the byte holding the load
// position, and a position past the current stream's end is loaded as the
// end. So the reader touches at most the 8 bytes after each stream's end and
// the first 8 bytes at base (a stream of size 0), whatever the streams hold;
// the host keeps those readable.
#pragma once

#include <cstdint>

#include "common/Attributes.h"
#include "decoder/BlockDecodingShared.h"

namespace vantorix::decoder {

struct BitReader {
    uint64_t cache;          // next bits of the current stream, next unread bit in bit 63
    uint64_t cacheBitPos;    // position (multiple of 8) of the byte the cache was loaded from
    uint64_t currentEndBit;  // end of the current stream: codes may end here, not past it
    const uint8_t* base;     // start of the job's bitstream
    uint32_t cacheUsed;      // bits consumed since that load: next unread bit at cacheBitPos + cacheUsed
    int32_t streams;         // number of streams, 0 to 4
    uint32_t currentStream;  // stream being read: 0 between blocks (a block decoder tracks its own)
    uint64_t startBit[4];    // first bit at set-up; while another stream is current, where it resumes
    uint64_t endBit[4];      // first bit past the stream's end
};

// The current stream's part of a BitReader as plain values, so that a block
// decoder keeps it in registers and writes it back once (a reader that
// lives in memory, or whose per-stream arrays are indexed at run time,
// would otherwise be stored and reloaded at every code).
struct StreamCursor {
    uint64_t cache;
    uint64_t cacheBitPos;
    uint64_t endBit;  // the reader's currentEndBit
    uint32_t cacheUsed;

    uint64_t position() const { return cacheBitPos + cacheUsed; }

    // Loads the cache so that position p is the next unread bit. A position
    // past the end (a stream that overran) reads the bytes at the end
    // instead: every code read from there fails the end test anyway.
    VANTORIX_INLINE void loadAt(const uint8_t* base, uint64_t p) {
        const uint64_t source = p < endBit ? p : endBit;
        cacheBitPos = p & ~uint64_t{7};
        cacheUsed = static_cast<uint32_t>(p & 7);
        cache = loadBigEndian64(base + (source >> 3)) << (p & 7);
    }

    // Before each code: afterwards at least 32 bits of the cache are unread.
    VANTORIX_INLINE void refill(const uint8_t* base) {
        if (cacheUsed > 32) loadAt(base, position());
    }

    // refill where the next unread bit is known to be at or before the
    // stream's end (so the load needs no clamp to stay within the 8 bytes
    // after it).
    VANTORIX_INLINE void refillInside(const uint8_t* base) {
        if (cacheUsed > 32) {
            const uint64_t p = position();
            cacheBitPos = p & ~uint64_t{7};
            cacheUsed = static_cast<uint32_t>(p & 7);
            cache = loadBigEndian64(base + (p >> 3)) << (p & 7);
        }
    }

    VANTORIX_INLINE void consume(unsigned count) {
        cache <<= count;
        cacheUsed += count;
    }

    // True when the last code ended past the stream's end.
    bool overran() const { return position() > endBit; }
};

VANTORIX_INLINE StreamCursor takeCursor(const BitReader& reader) {
    return {reader.cache, reader.cacheBitPos, reader.currentEndBit, reader.cacheUsed};
}

VANTORIX_INLINE void putCursor(BitReader& reader, const StreamCursor& cursor) {
    reader.cache = cursor.cache;
    reader.cacheBitPos = cursor.cacheBitPos;
    reader.currentEndBit = cursor.endBit;
    reader.cacheUsed = cursor.cacheUsed;
}

// Makes stream t current, saving where stream `current` stopped.
VANTORIX_INLINE void switchStream(BitReader& reader, StreamCursor& cursor, unsigned current, unsigned t) {
    reader.startBit[current] = cursor.position();
    cursor.endBit = reader.endBit[t];
    cursor.loadAt(reader.base, reader.startBit[t]);
}

// Sets up the streams (byte offsets from base and byte sizes; size 0 = the
// stream is absent) and primes the cache at stream 0. streams above 4 count
// as 4; streams from `streams` to 3 are absent.
inline void initBitReader(BitReader& reader, const uint8_t* base, int32_t streams, const uint32_t offsets[4],
                          const uint32_t sizes[4]) {
    const int32_t count = streams < 0 ? 0 : streams > 4 ? 4 : streams;
    reader.base = base;
    reader.streams = count;
    reader.cache = 0;
    reader.cacheBitPos = 0;
    reader.currentEndBit = 0;
    reader.cacheUsed = 0;
    reader.currentStream = 0;
    for (int k = 0; k < 4; ++k) {
        const bool present = k < count && sizes[k] != 0;
        reader.startBit[k] = present ? 8 * uint64_t{offsets[k]} : 0;
        reader.endBit[k] = present ? 8 * (uint64_t{offsets[k]} + sizes[k]) : 0;
    }
    StreamCursor cursor = takeCursor(reader);
    cursor.endBit = reader.endBit[0];
    cursor.loadAt(base, reader.startBit[0]);
    putCursor(reader, cursor);
}

// The next count bits (0 to 32) of the current stream as an unsigned value,
// first bit most significant. No end test: bits read past the end are
// whatever follows it (the decoders' side information is not checked).
VANTORIX_INLINE uint32_t readBits(BitReader& reader, unsigned count) {
    StreamCursor cursor = takeCursor(reader);
    if (cursor.cacheUsed + count > 64) cursor.loadAt(reader.base, cursor.position());
    const uint64_t value = (cursor.cache >> 1) >> (63 - count);
    cursor.consume(count);
    putCursor(reader, cursor);
    return static_cast<uint32_t>(value);
}

}  // namespace vantorix::decoder
