// The lookup tables, built at compile time from the code lists. A code list
// that is not prefix-free, or that needs more tables than provided, fails
// the build.
#include "decoder/CodeTables.h"

#include <array>
#include <cstddef>

#include "decoder/CodeLists.h"

namespace vantorix::decoder {

namespace {

constexpr DcCodeEntry kInvalidDcEntry = {-1, 255, 255, kInvalidCode};
constexpr AcCodeEntry kInvalidAcEntry = {-1, kInvalidCode, 0xffff};

// Writes entry into the 2^(8 - bitsInTable) slots of table t that start
// with the code's last bitsInTable bits.
template <typename Entry, std::size_t N>
constexpr void fillSlots(std::array<Entry, N>& table, int t, uint32_t tail, int bitsInTable, Entry entry,
                         Entry invalid) {
    const int spread = 8 - bitsInTable;
    for (uint32_t i = 0; i < (1u << spread); ++i) {
        Entry& slot = table[256 * t + ((tail << spread) | i)];
        if (slot.length != invalid.length) throw "code list is not prefix-free";
        slot = entry;
    }
}

constexpr std::array<DcCodeEntry, 3 * 256> buildDcCodeTable() {
    std::array<DcCodeEntry, 3 * 256> table{};
    for (DcCodeEntry& entry : table) entry = kInvalidDcEntry;
    // The two prefixes of the 12-bit codes and their fixed tables.
    table[0xff] = {1, 0, 0, kCodeLink};
    table[0xfe] = {2, 0, 0, kCodeLink};
    for (const DcCodeListEntry& item : kDcCodeList) {
        const int s = item.category;
        const DcCodeEntry entry = {static_cast<int8_t>(s), static_cast<uint8_t>(s == 0 ? 0 : s - 1),
                                   static_cast<uint8_t>(((s - 1) * 16) & 255), item.code.length};
        const int length = item.code.length;
        if (length <= 8) {
            fillSlots(table, 0, item.code.bits, length, entry, kInvalidDcEntry);
        } else {
            const uint32_t prefix = item.code.bits >> (length - 8);
            const int t = prefix == 0xff ? 1 : prefix == 0xfe ? 2 : 0;
            if (t == 0 || length > 16) throw "DC code outside the second-level tables";
            fillSlots(table, t, item.code.bits & ((1u << (length - 8)) - 1), length - 8, entry, kInvalidDcEntry);
        }
    }
    return table;
}

constexpr int kAcTables = 16;

constexpr std::array<AcCodeEntry, kAcTables * 256> buildAcCodeTable() {
    std::array<AcCodeEntry, kAcTables * 256> table{};
    for (AcCodeEntry& entry : table) entry = kInvalidAcEntry;
    int tablesUsed = 1;
    for (const AcCodeListEntry& item : kAcCodeList) {
        const int s = item.category;
        const bool eob = item.run == 0 && s == 0;
        const AcCodeEntry entry = {static_cast<int8_t>(eob ? -1 : item.run),
                                   static_cast<uint8_t>(item.code.length + s),
                                   static_cast<uint16_t>(s + 16 * ((1 << s) - 1))};
        // Follow (or make) the links of every full 8-bit chunk before the
        // code's last chunk.
        int t = 0;
        int remaining = item.code.length;
        while (remaining > 8) {
            remaining -= 8;
            const uint32_t chunk = (item.code.bits >> remaining) & 255u;
            AcCodeEntry& slot = table[256 * t + chunk];
            if (slot.length == kInvalidCode) {
                if (tablesUsed == kAcTables) throw "AC code list needs more tables";
                slot = {0, kCodeLink, static_cast<uint16_t>(16 * tablesUsed++)};
            } else if (slot.length != kCodeLink) {
                throw "code list is not prefix-free";
            }
            t = slot.value >> 4;
        }
        fillSlots(table, t, item.code.bits & ((1u << remaining) - 1), remaining, entry, kInvalidAcEntry);
    }
    if (tablesUsed != kAcTables) throw "AC table count mismatch";
    return table;
}

// The first level widened to 11 bits: entry i is the entry of every code
// that the 11 bits i start, where those bits decide it (the code and its
// entry are the same whatever follows), else a link back to the full walk.
constexpr std::array<AcCodeEntry, 2048> buildAcFastCodeTable(const std::array<AcCodeEntry, kAcTables * 256>& walk) {
    std::array<AcCodeEntry, 2048> fast{};
    for (uint32_t i = 0; i < 2048; ++i) {
        const AcCodeEntry first = walk[i >> 3];
        if (first.length != kCodeLink) {
            fast[i] = first;
            continue;
        }
        // The 32 second-level slots whose chunk starts with i's last 3 bits.
        const uint32_t slots = 16u * first.value + ((i & 7u) << 5);
        const AcCodeEntry e = walk[slots];
        bool decided = e.length != kCodeLink;
        for (uint32_t k = 1; k < 32; ++k) {
            const AcCodeEntry other = walk[slots + k];
            decided = decided && other.run == e.run && other.length == e.length && other.value == e.value;
        }
        fast[i] = decided ? e : AcCodeEntry{0, kCodeLink, 0};
    }
    return fast;
}

constexpr std::array<int16_t, 8192> buildAcValueTable() {
    std::array<int16_t, 8192> table{};
    for (int s = 1; s <= 12; ++s) {
        const int offset = (1 << s) - 1;
        for (int v = 0; v < (1 << s); ++v) {
            // T.81 EXTEND: a leading 0 bit marks a negative value.
            const int extended = (v >> (s - 1)) ? v : v - offset;
            table[offset + v] = static_cast<int16_t>(extended);
        }
    }
    return table;
}

}  // namespace

constexpr std::array<DcCodeEntry, 3 * 256> DcCodeTable = buildDcCodeTable();
constexpr std::array<AcCodeEntry, kAcTables * 256> AcCodeTable = buildAcCodeTable();
constexpr std::array<AcCodeEntry, 2048> AcFastCodeTable = buildAcFastCodeTable(AcCodeTable);
constexpr std::array<int16_t, 8192> AcValueTable = buildAcValueTable();

namespace {

// The symbols that 11 bits decide with their value: for index i, the entry
// that i's bits start (AcFastCodeTable), if it is neither EOB, ZRL, a link
// nor invalid and its code and value bits fit in the 11; the value from the
// value bits that end those length bits, as acCodeValue gives it.
constexpr std::array<AcSymbolEntry, 2048> buildAcSymbolTable() {
    std::array<AcSymbolEntry, 2048> symbols{};
    for (uint32_t i = 0; i < 2048; ++i) {
        const AcCodeEntry e = AcFastCodeTable[i];
        const unsigned s = e.value & 15u;
        const bool plain = e.length != kCodeLink && e.length != kInvalidCode && e.run >= 0 && s != 0;
        if (!plain || e.length > 11) {
            symbols[i] = {0, 0, 0};
            continue;
        }
        const unsigned bits = (i >> (11 - e.length)) & ((1u << s) - 1);
        const int16_t value = AcValueTable[(e.value >> 4) + bits];
        if (value == 0) throw "a coded AC value of 0";
        symbols[i] = {value, e.length, static_cast<uint8_t>(e.run + 1)};
    }
    return symbols;
}

// AcSymbolTable plus EOB and ZRL wherever their codes fit in the 11 bits.
constexpr std::array<AcStepEntry, 2048> buildAcStepTable(const std::array<AcSymbolEntry, 2048>& symbols) {
    std::array<AcStepEntry, 2048> steps{};
    for (uint32_t i = 0; i < 2048; ++i) {
        steps[i] = {symbols[i].length, symbols[i].advance, symbols[i].value};
        const AcCodeEntry e = AcFastCodeTable[i];
        if (e.length == kCodeLink || e.length == kInvalidCode || (e.value & 15u) != 0 || e.length > 11) continue;
        if (e.run < 0) {
            steps[i] = {e.length, kEndOfBlockAdvance, 0};
        } else {
            if (e.run != 15) throw "a category-0 AC symbol other than EOB and ZRL";
            steps[i] = {e.length, 16, 0};
        }
    }
    return steps;
}

// The DC codes that 11 bits decide with their value bits: for index i, the
// entry of DcCodeTable that i's bits start, if its code and value bits fit
// in the 11; the difference as dcCodeDifference gives it.
constexpr std::array<DcSymbolEntry, 2048> buildDcSymbolTable() {
    std::array<DcSymbolEntry, 2048> symbols{};
    for (uint32_t i = 0; i < 2048; ++i) {
        const DcCodeEntry e = DcCodeTable[i >> 3];
        const int s = e.valueBits;
        if (e.length == kCodeLink || e.length == kInvalidCode || e.length + s > 11) {
            symbols[i] = {0, 0, 0};
            continue;
        }
        const unsigned valueBits = static_cast<unsigned>(s);
        const uint32_t bits = valueBits == 0 ? 0u : (i >> (11 - e.length - valueBits)) & ((1u << valueBits) - 1);
        const unsigned firstBit = valueBits == 0 ? 0u : bits >> (valueBits - 1);
        const int32_t difference = dcCodeDifference(e, bits, firstBit);
        symbols[i] = {static_cast<int16_t>(difference), e.length, static_cast<uint8_t>(e.length + valueBits)};
    }
    return symbols;
}

}  // namespace

constexpr std::array<AcSymbolEntry, 2048> AcSymbolTable = buildAcSymbolTable();
constexpr std::array<DcSymbolEntry, 2048> DcSymbolTable = buildDcSymbolTable();
constexpr std::array<AcStepEntry, 2048> AcStepTable = buildAcStepTable(AcSymbolTable);

}  // namespace vantorix::decoder
