// Block coefficient decoding of the multi-stream profiles.
//
// A block is one DC difference (through a per-component predictor chain) and
// run/size AC symbols, ended by EOB, with ZRL for sixteen zeros (codes of
// CodeTables.h). The symbols of one block are split over the streams by
// frequency: after the DC, each AC symbol is read from the stream that the
// partition table names for the position of the coefficient placed last.
// A member of the decoder is fixed by its coefficient count N, its stream
// limit K (it reads only streams 0 to K - 1, K = 4 - scale), its partition
// table and its scan; blockDecoderMember gives them for every multi-stream
// (profile, scale) and component, and decodeBlock runs a member with all of
// them as compile-time constants.
//
// A kernel calls initBitReader once per job (FrameHeader::streamCount, the
// job's streamOffset and streamSize), then per macroblock decodeBlock for
// luma block 0 and 1 (luma chain, DecodeConstants::lumaDequantFixed), C1 and
// C2 (their chains, chromaDequantFixed), and readBits(reader, sideInfoBits)
// when sideInfoBits is not 0. The blocks hold the noise fill (or zeros)
// beforehand; a block of the DC-only form needs one entry.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/Attributes.h"
#include "decoder/BitReader.h"
#include "decoder/BlockDecodingShared.h"
#include "decoder/CodeTables.h"
#include "decoder/ScanOrders.h"
#include "decoder/StreamPartition.h"
#include "vantorix/DecodeRecords.h"

namespace vantorix::decoder {

// Decodes one block into block (signed 16-bit, transposed order), writing
// block[0] and the coefficients that the stream codes as nonzero at
// positions below N; every other entry keeps what the caller put there (the
// noise fill). dequant holds the 16.16 factors by coefficient index; scan
// maps positions below N to indices; partition has an entry for every
// position below N. Returns the new DC value (dcPredictor plus the coded
// difference, wrapping in 32 bits), or StreamOverrun when a code ended past
// its stream's end or was invalid (nothing after an invalid code is
// consumed). The reader rests on stream 0 afterwards in every case.
//
// StoresAc = false is the DC-only form: it has no position limit, stores
// nothing after the DC, and reads AC symbols only until one lands at a
// position whose stream is K or above (or EOB), which leaves stream 0 at the
// next block's DC. N then only bounds the partition table: no position it
// reaches lies 16 or more past the first entry of K or above.
template <int N, int K, bool StoresAc = true>
VANTORIX_INLINE int32_t decodeBlockCoefficients(int16_t* block, const uint32_t* dequant, BitReader& reader,
                                                      const uint8_t* scan, const int8_t* partition,
                                                      int32_t dcPredictor) {
    static_assert(N > 0 && K >= 1 && K <= 4, "a member reads stream 0 and at most streams 1 to 3");
    // Blocks start and end on stream 0.
    StreamCursor cursor = takeCursor(reader);
    const uint8_t* const base = reader.base;

    // DC: the category code, tested against the end, then its value bits.
    cursor.refill(base);
    int32_t difference;
    const DcSymbolEntry symbol = DcSymbolTable[static_cast<uint32_t>(cursor.cache >> 53)];
    if (VANTORIX_LIKELY(symbol.codeLength != 0)) {
        // Most codes: the difference from one entry.
        cursor.consume(symbol.codeLength);
        if (VANTORIX_UNLIKELY(cursor.overran())) {
            putCursor(reader, cursor);
            return StreamOverrun;
        }
        cursor.consume(symbol.length - symbol.codeLength);
        difference = symbol.difference;
    } else {
        const DcCodeEntry dc = lookupDcCode(static_cast<uint32_t>(cursor.cache >> 32), DcCodeTable.data());
        if (VANTORIX_UNLIKELY(dc.length == kInvalidCode)) return StreamOverrun;
        cursor.consume(dc.length);
        if (VANTORIX_UNLIKELY(cursor.overran())) {
            putCursor(reader, cursor);
            return StreamOverrun;
        }
        const unsigned valueBits = static_cast<uint8_t>(dc.valueBits);
        const unsigned firstBit = static_cast<unsigned>(cursor.cache >> 63);
        const uint32_t bits = static_cast<uint32_t>((cursor.cache >> 1) >> (63 - valueBits));
        cursor.consume(valueBits);
        difference = dcCodeDifference(dc, bits, firstBit);
    }
    const int32_t dcValue = static_cast<int32_t>(static_cast<uint32_t>(dcPredictor) + static_cast<uint32_t>(difference));
    block[0] = dequantise(dequant[0], dcValue);
    // Value bits that end past the stream: the next code would end past it
    // too and report the overrun, having stored nothing more; reporting it
    // here keeps every position the loop below loads from inside the stream.
    if (VANTORIX_UNLIKELY(cursor.overran())) {
        putCursor(reader, cursor);
        return StreamOverrun;
    }

    int32_t result = dcValue;
    unsigned stream = 0;
    int position = 0;
    for (;;) {
        // The next unread bit is inside the current stream here (every code
        // so far ended inside it), so the refill needs no clamp.
        cursor.refillInside(base);
        const uint32_t top = static_cast<uint32_t>(cursor.cache >> 32);
        // Most symbols, EOB and ZRL: code, run and value from one entry
        // (EOB as an advance past every position of the block).
        const AcStepEntry symbol = AcStepTable[top >> 21];
        int32_t value;
        if (VANTORIX_LIKELY(symbol.length != 0)) {
            // The entry's word as the shift count: its low 6 bits are the
            // length (at most 11).
            uint32_t word;
            std::memcpy(&word, &symbol, sizeof word);
            cursor.cache <<= word & 63u;
            cursor.cacheUsed += symbol.length;
            if (VANTORIX_UNLIKELY(cursor.overran())) {
                result = StreamOverrun;
                break;
            }
            value = symbol.value;
            position += symbol.advance;
        } else {
            // Longer codes and values (EOB and ZRL too, were their codes
            // longer than 11 bits), or no code at all.
            const AcCodeEntry ac = lookupAcCodeFast(top);
            if (ac.run < 0) {
                if (VANTORIX_UNLIKELY(ac.length == kInvalidCode)) {
                    result = StreamOverrun;
                } else {
                    cursor.consume(ac.length);
                    if (VANTORIX_UNLIKELY(cursor.overran())) result = StreamOverrun;
                }
                break;
            }
            cursor.consume(ac.length);
            if (VANTORIX_UNLIKELY(cursor.overran())) {
                result = StreamOverrun;
                break;
            }
            value = acCodeValue(ac, top);
            position += ac.run + 1;
        }
        // EOB from the one entry, and with StoresAc a symbol past the last
        // position (its bits stay consumed, its value is dropped). Without
        // StoresAc only EOB gets here: that form stops within 16 positions
        // of its first partition entry of K or above, before N.
        if (position >= N) break;
        if constexpr (StoresAc) {
            if (value != 0) {  // ZRL only
                const unsigned index = scan[position];
                block[index] = dequantise(dequant[index], value);
            }
        }
        const unsigned t = static_cast<unsigned>(partition[position]);
        // At K = 4 every partition entry names a stream below K.
        if constexpr (K < 4) {
            if (t >= static_cast<unsigned>(K)) break;
        }
        if (t != stream) {
            switchStream(reader, cursor, stream, t);
            stream = t;
        }
    }
    if (stream != 0) switchStream(reader, cursor, stream, 0);
    putCursor(reader, cursor);
    return result;
}

enum class BlockComponent { Luma, Chroma };

// One member of the block decoder.
struct BlockDecoderMember {
    int count;             // N: positions decoded
    int streamLimit;       // K: streams 0 to K - 1 are read
    bool dcOnly;           // the DC-only luma form (MultiStream8x8 at Eighth)
    const int8_t* partition;
    const uint8_t* scan;   // null for the DC-only form
};

// The member for a multi-stream (profile, scale) and component; count 0 for
// SingleStream, for MultiStream12x6 at Full and for values outside the tables.
constexpr BlockDecoderMember blockDecoderMember(CodingProfile profile, DecodeScale scale, BlockComponent component) {
    const int s = static_cast<int>(scale);
    if (s < 0 || s > 3) return {0, 0, false, nullptr, nullptr};
    const int k = 4 - s;
    const bool luma = component == BlockComponent::Luma;
    switch (profile) {
        case CodingProfile::MultiStream8x8: {
            if (luma) {
                const uint8_t* scans[4] = {kScanH8.data(), kScanH4.data(), kScanH2.data(), nullptr};
                const int counts[4] = {64, 16, 4, 64};
                return {counts[s], k, s == 3, StreamPartitionTable8x8.data(), scans[s]};
            }
            const uint8_t* scans[4] = {kScanP4.data(), kScanP2.data(), kScanP1.data(), kScanP1.data()};
            const int counts[4] = {32, 8, 2, 2};
            return {counts[s], k, false, StreamPartitionTable8x4.data(), scans[s]};
        }
        case CodingProfile::MultiStream12x12: {
            if (luma) {
                const uint8_t* scans[4] = {kScanH12.data(), kScanH8.data(), kScanH4.data(), kScanH2.data()};
                const int counts[4] = {144, 64, 16, 4};
                return {counts[s], k, false, StreamPartitionTable12x12.data(), scans[s]};
            }
            const uint8_t* scans[4] = {kScanP6.data(), kScanP4.data(), kScanP2.data(), kScanP1.data()};
            const int counts[4] = {72, 32, 8, 2};
            return {counts[s], k, false, StreamPartitionTable12x6.data(), scans[s]};
        }
        case CodingProfile::MultiStream12x6: {
            // Full: the module has no scan or partition for it, and its
            // kernel cells refuse.
            if (s == 0) return {0, 0, false, nullptr, nullptr};
            if (luma) {
                const uint8_t* scans[4] = {nullptr, kScanH8RowsSixSevenLast.data(), kScanH4.data(), kScanH2.data()};
                const int counts[4] = {0, 64, 16, 4};
                return {counts[s], k, false, StreamPartitionTable12x6Luma.data(), scans[s]};
            }
            const uint8_t* scans[4] = {nullptr, kScanP4.data(), kScanP2.data(), kScanP1.data()};
            const int counts[4] = {0, 32, 8, 2};
            return {counts[s], k, false, StreamPartitionTable12x6Chroma.data(), scans[s]};
        }
        default:
            return {0, 0, false, nullptr, nullptr};
    }
}

// True when no position that the member can reach leaves its tables: at
// K = 4 every partition entry names a stream below 4 (the loop has no limit
// test there), and the DC-only form stops within 16 positions of the first
// entry of K or above.
constexpr bool memberStaysInTables(const BlockDecoderMember& member) {
    if (member.count <= 0) return false;
    if (member.dcOnly) {
        for (int p = 0; p < member.count; ++p)
            if (member.partition[p] >= member.streamLimit) return p + 16 < member.count;
        return false;
    }
    for (int p = 0; p < member.count; ++p)
        if (member.partition[p] < 0 || member.partition[p] > 3) return false;
    return true;
}

// decodeBlockCoefficients with the member of (Profile, Scale, Component).
template <CodingProfile Profile, DecodeScale Scale, BlockComponent Component>
VANTORIX_INLINE int32_t decodeBlock(int16_t* block, const uint32_t* dequant, BitReader& reader,
                                          int32_t dcPredictor) {
    constexpr BlockDecoderMember member = blockDecoderMember(Profile, Scale, Component);
    static_assert(member.count > 0, "no multi-stream block decoder for this profile and scale");
    static_assert(memberStaysInTables(member), "member reads past its tables");
    return decodeBlockCoefficients<member.count, member.streamLimit, !member.dcOnly>(
        block, dequant, reader, member.scan, member.partition, dcPredictor);
}

}  // namespace vantorix::decoder
