// Block coefficient decoding of the SingleStream profile: one stream, no
// frequency partition, every block closed by EOB.
//
// A block is one DC difference (added to the component's predictor chain)
// and run/size AC symbols with ZRL for sixteen zeros (the code lists of
// CodeTables.h), always ended by EOB. Blocks are decoded at their full coded
// size whatever the output scale: the position runs modulo the block's M
// positions (64 luma, 32 colour difference) instead of ending the block, so
// a block whose last coefficient sits at position M - 1 still needs its EOB
// (without it the next block's DC code is read as an AC symbol). A scan entry
// of 255 drops the coefficient of that position (ZP4Eighth).
//
// Stored values are the low 16 bits of (factor * value + 0x8000) >> 16
// (dequantise). The decoders write only block[0] and the indices of coded
// nonzero coefficients; everything else keeps the caller's noise fill.
//
// Failure: a code that ends past the stream's end, or a bit pattern that is
// no code, makes the decoder return StreamOverrun in place of the new DC
// value. An invalid code consumes nothing (the stream is corrupt from there
// on; the kernel reads no further code of the macroblock and reports false).
// DC value bits are not tested against the end; the next code's test is.
#pragma once

#include <cstdint>

#include "common/Attributes.h"
#include "decoder/BlockDecodingShared.h"
#include "decoder/CodeTables.h"
#include "decoder/SingleStreamReader.h"

namespace vantorix::decoder {

namespace single_stream_detail {

// The DC code and its value bits: false when the code is invalid or ends
// past the stream, else true with value = dcPredictor + the difference.
VANTORIX_INLINE bool decodeDc(SingleStreamReader& reader, int32_t dcPredictor, int32_t& value) {
    reader.refill();
    int32_t difference;
    const DcSymbolEntry symbol = DcSymbolTable[static_cast<uint32_t>(reader.window >> 53)];
    if (VANTORIX_LIKELY(symbol.codeLength != 0)) {
        // Most codes: the difference from one entry.
        reader.consume(symbol.codeLength);
        if (VANTORIX_UNLIKELY(reader.overran())) return false;
        reader.consume(symbol.length - symbol.codeLength);
        difference = symbol.difference;
    } else {
        const DcCodeEntry dc = lookupDcCode(static_cast<uint32_t>(reader.window >> 32), DcCodeTable.data());
        if (VANTORIX_UNLIKELY(dc.length == kInvalidCode)) return false;
        reader.consume(dc.length);
        if (VANTORIX_UNLIKELY(reader.overran())) return false;
        const unsigned firstBit = static_cast<unsigned>(reader.window >> 63);
        const uint32_t bits = reader.take(static_cast<uint8_t>(dc.valueBits));
        difference = dcCodeDifference(dc, bits, firstBit);
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(dcPredictor) + static_cast<uint32_t>(difference));
    return true;
}

}  // namespace single_stream_detail

// Luma (M = 64, Z8) and colour-difference (M = 32, ZP4 or ZP4Eighth) forms.
// scan has M entries; MayDrop says whether any of them is 255. Returns the
// new DC value (dcPredictor plus the coded difference, wrapping in 32 bits)
// or StreamOverrun; a block that fails on its DC code writes nothing. (A DC
// chain that reaches 0x7fffffff reads as StreamOverrun too, as in the
// multi-stream decoder.)
template <int M, bool MayDrop>
VANTORIX_INLINE int32_t decodeBlockSingleStream(int16_t* block, const uint32_t* dequant,
                                                      SingleStreamReader& reader, const uint8_t* scan,
                                                      int32_t dcPredictor) {
    static_assert(M == 64 || M == 32, "luma blocks have 64 positions, colour-difference blocks 32");
    int32_t dcValue;
    if (VANTORIX_UNLIKELY(!single_stream_detail::decodeDc(reader, dcPredictor, dcValue))) return StreamOverrun;
    block[0] = dequantise(dequant[0], dcValue);

    unsigned position = 0;
    for (;;) {
        reader.refill();
        const uint32_t top = static_cast<uint32_t>(reader.window >> 32);
        // Most symbols: code, run and value from one entry.
        const AcSymbolEntry symbol = AcSymbolTable[top >> 21];
        int32_t value;
        if (VANTORIX_LIKELY(symbol.length != 0)) {
            reader.consume(symbol.length);
            if (VANTORIX_UNLIKELY(reader.overran())) return StreamOverrun;
            position = (position + symbol.advance) & (M - 1);
            value = symbol.value;
        } else {
            // EOB, ZRL, longer codes and values, or no code at all.
            const AcCodeEntry ac = lookupAcCodeFast(top);
            if (ac.run < 0) {
                if (VANTORIX_UNLIKELY(ac.length == kInvalidCode)) return StreamOverrun;
                reader.consume(ac.length);
                return VANTORIX_UNLIKELY(reader.overran()) ? StreamOverrun : dcValue;
            }
            reader.consume(ac.length);
            if (VANTORIX_UNLIKELY(reader.overran())) return StreamOverrun;
            position = (position + static_cast<unsigned>(ac.run) + 1) & (M - 1);
            value = acCodeValue(ac, top);
        }
        const unsigned index = scan[position];
        if constexpr (MayDrop) {
            if (index == 255) continue;
        }
        if (value != 0) block[index] = dequantise(dequant[index], value);  // 0 only for ZRL
    }
}

// DC-only luma form (Eighth): the DC as above, then AC symbols read and
// dropped up to the EOB; nothing but block[0] is written.
VANTORIX_INLINE int32_t decodeDcOnlyBlockSingleStream(int16_t* block, const uint32_t* dequant,
                                                            SingleStreamReader& reader, int32_t dcPredictor) {
    int32_t dcValue;
    if (VANTORIX_UNLIKELY(!single_stream_detail::decodeDc(reader, dcPredictor, dcValue))) return StreamOverrun;
    block[0] = dequantise(dequant[0], dcValue);
    for (;;) {
        reader.refill();
        const AcCodeEntry ac = lookupAcCodeFast(static_cast<uint32_t>(reader.window >> 32));
        if (VANTORIX_UNLIKELY(ac.length == kInvalidCode)) return StreamOverrun;
        reader.consume(ac.length);
        if (VANTORIX_UNLIKELY(reader.overran())) return StreamOverrun;
        if (ac.run < 0) return dcValue;
    }
}

}  // namespace vantorix::decoder
