// Reader of the one coefficient stream of a SingleStream job, most
// significant bit first, through a 64-bit window that a refill tops up by OR.
//
// Bit positions count from the stream's first bit: position p is bit
// 7 - (p mod 8) of byte p / 8 after streamBase. The window holds the next
// unread bits from bit 63 down; its top `available` bits are valid, and every
// bit below them is 0 or already the stream bit of its place, so a refill can
// merge a fresh 8-byte load by OR without clearing first. The next unread bit
// is at fillBit - available.
//
// Memory read: a refill happens only while fewer than 32 bits are valid and
// loads the 8 bytes at streamBase + fillBit / 8, fillBit being less than 32
// bits ahead of the next unread bit. Nothing is read before the first refill.
// A kernel refills before every code, and a code that ends past the stream
// is the last one it reads, so the loads stay inside the SingleStream slack
// of DecodeKernel (vantorix/Vantorix.h).
#pragma once

#include <cassert>
#include <cstdint>

#include "common/Attributes.h"
#include "decoder/BlockDecodingShared.h"

namespace vantorix::decoder {

struct SingleStreamReader {
    uint64_t window;             // next unread bits, the first in bit 63
    uint64_t fillBit;            // position just past the last bit loaded into window
    uint64_t limitBit;           // end of the stream: 8 * its byte size
    const uint8_t* streamBase;   // first byte of the stream
    int32_t available;           // valid bits at the top of window, 0 to 64

    // Next unread bit.
    VANTORIX_INLINE uint64_t position() const { return fillBit - uint64_t(int64_t{available}); }

    // Before every code lookup: tops the window up to 57 or more valid bits
    // when fewer than 32 are left. The next unread bit does not move.
    VANTORIX_INLINE void refill() {
        if (available < 32) {
            const unsigned k = static_cast<unsigned>(fillBit & 7);
            const uint64_t loaded = loadBigEndian64(streamBase + (fillBit >> 3)) << k;
            window |= loaded >> available;
            fillBit += (64 - k) - static_cast<unsigned>(available);
            available = static_cast<int32_t>(64 - k);
        }
    }

    // Drops the next count bits, count at most available. (The callers keep
    // to that: a refill leaves at least 32 valid bits before every code, no
    // code with its value bits is longer than 30, and an invalid code is
    // never consumed; so available never has to stop at 0.)
    VANTORIX_INLINE void consume(unsigned count) {
        assert(static_cast<int32_t>(count) <= available);
        window <<= count;
        available -= static_cast<int32_t>(count);
    }

    // The next count bits (0 to 32, at most available) as an unsigned value,
    // first bit most significant, consumed.
    VANTORIX_INLINE uint32_t take(unsigned count) {
        const uint32_t value = static_cast<uint32_t>((window >> 1) >> (63 - count));
        consume(count);
        return value;
    }

    // After each consumed code: true when the code ended past the stream,
    // fillBit - available > limitBit (both positions are far below 2^63, so
    // the difference is exact as a signed value).
    VANTORIX_INLINE bool overran() const {
        return static_cast<int64_t>(fillBit - limitBit) > static_cast<int64_t>(available);
    }
};

// A reader at the start of the stream of `size` bytes at bitstream + offset.
// The end is formed in 64 bits, so any 32-bit size is a valid stream.
VANTORIX_INLINE SingleStreamReader startSingleStreamReader(const uint8_t* bitstream, uint32_t offset,
                                                                 uint32_t size) {
    return {0, 0, 8 * uint64_t{size}, bitstream + offset, 0};
}

}  // namespace vantorix::decoder
