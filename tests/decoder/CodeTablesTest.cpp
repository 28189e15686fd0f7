// The lookup tables against the code lists: every code through the lookups,
// every bit pattern that starts no code, the value extension, and the T.81
// data behind the AC list.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decoder/CodeLists.h"
#include "decoder/CodeTables.h"
#include "encoder/CoefficientCodes.h"

namespace vantorix::decoder {
namespace {

// The T.81 EXTEND rule.
int32_t extend(uint32_t v, int s) { return s == 0 ? 0 : ((v >> (s - 1)) ? int32_t(v) : int32_t(v) - ((1 << s) - 1)); }

// The DC difference that the tables give for a DC entry and its value bits.
int32_t dcDifference(const DcCodeEntry& e, uint32_t valueBits) {
    const unsigned s = static_cast<uint8_t>(e.valueBits);
    const unsigned firstBit = s ? (valueBits >> (s - 1)) & 1u : 0u;
    return static_cast<int32_t>(valueBits & kDcValueMasks[e.maskIndex]) +
           kDcValueExtend[(e.extendBase >> 4) + 16 * firstBit];
}

TEST(CodeTables, EveryDcCodeDecodesWithItsCategoryAndLength) {
    // The code list as the format defines it, independent of both the module's and the encoder's.
    struct Listed {
        int category;
        uint32_t code;
        int length;
    };
    const Listed listed[] = {{0, 0b00, 2},      {1, 0b010, 3},     {2, 0b011, 3},     {3, 0b100, 3},
                               {4, 0b101, 3},     {5, 0b110, 3},     {6, 0b11100, 5},   {7, 0b11101, 5},
                               {13, 0b11110, 5},  {8, 0b111110, 6},  {12, 0xfed, 12},   {9, 0xff4, 12},
                               {10, 0xff5, 12},   {11, 0xff7, 12}};
    ASSERT_EQ(tools::dcCodeList().size(), 14u);
    for (const Listed& p : listed) {
        const tools::HuffmanCode encoder = tools::dcCode(p.category);
        EXPECT_EQ(encoder.bits, p.code);
        EXPECT_EQ(encoder.length, p.length);
        // Any bits after the code.
        for (uint32_t tail : {0u, 0xffffffffu, 0x5a5a5a5au}) {
            const uint32_t top = (p.code << (32 - p.length)) | (tail >> p.length);
            const DcCodeEntry e = lookupDcCode(top, DcCodeTable.data());
            EXPECT_EQ(e.length, p.length) << p.category;
            EXPECT_EQ(e.valueBits, p.category);
            EXPECT_EQ(e.maskIndex, p.category ? p.category - 1 : 0);
            EXPECT_EQ(e.extendBase, ((p.category - 1) * 16) & 255);
        }
    }
}

TEST(CodeTables, DcPatternsOutsideTheListAreInvalid) {
    // Every 12-bit pattern: valid exactly when a listed code is its prefix.
    for (uint32_t pattern = 0; pattern < 4096; ++pattern) {
        int expectedLength = 255;
        for (const tools::DcCodeItem& item : tools::dcCodeList())
            if ((pattern >> (12 - item.code.length)) == item.code.bits) expectedLength = item.code.length;
        const DcCodeEntry e = lookupDcCode(pattern << 20, DcCodeTable.data());
        ASSERT_EQ(e.length, expectedLength) << std::hex << pattern;
        if (expectedLength == 255) {
            EXPECT_EQ(e.valueBits, -1);
            EXPECT_EQ(e.maskIndex, 255);
            EXPECT_EQ(e.extendBase, 255);
        }
    }
    EXPECT_EQ(lookupDcCode(0xfc000000u, DcCodeTable.data()).length, 255);  // 1111 1100
    EXPECT_EQ(lookupDcCode(0xfd000000u, DcCodeTable.data()).length, 255);  // 1111 1101
    EXPECT_EQ(lookupDcCode(0xff000000u, DcCodeTable.data()).length, 255);  // 1111 1111 0000
}

TEST(CodeTables, DcValueExtension) {
    for (int s = 0; s <= 13; ++s)
        for (uint32_t v = 0; v < (1u << s); ++v) {
            DcCodeEntry e{};
            e.valueBits = static_cast<int8_t>(s);
            e.maskIndex = static_cast<uint8_t>(s ? s - 1 : 0);
            e.extendBase = static_cast<uint8_t>(((s - 1) * 16) & 255);
            ASSERT_EQ(dcDifference(e, v), extend(v, s)) << s << " " << v;
        }
    // The worked cases: 010 then 0 gives -1, then 1 gives +1; category 13
    // with thirteen zeros gives -8191.
    const DcCodeEntry one = lookupDcCode(0b0100u << 28, DcCodeTable.data());
    EXPECT_EQ(dcDifference(one, 0), -1);
    EXPECT_EQ(dcDifference(one, 1), 1);
    const DcCodeEntry thirteen = lookupDcCode(0b11110u << 27, DcCodeTable.data());
    EXPECT_EQ(dcDifference(thirteen, 0), -8191);
    EXPECT_EQ(dcDifference(thirteen, 0x1fff), 8191);
    const DcCodeEntry zero = lookupDcCode(0, DcCodeTable.data());
    EXPECT_EQ(dcDifference(zero, 0), 0);
}

TEST(CodeTables, EveryAcCodeDecodesWithItsSymbolLengthAndValue) {
    const std::vector<tools::AcCodeItem>& list = tools::acCodeList();
    ASSERT_EQ(list.size(), 194u);
    for (const tools::AcCodeItem& item : list) {
        const bool eob = item.run == 0 && item.category == 0;
        const int s = item.category;
        for (uint32_t v : {0u, (1u << s) - 1, 0x555u & ((1u << s) - 1)}) {
            const int length = item.code.length + s;
            const uint32_t symbol = (item.code.bits << s) | v;
            const uint32_t top = (symbol << (32 - length)) | (0xa5a5a5a5u >> length);
            const AcCodeEntry e = lookupAcCode(top, AcCodeTable.data());
            ASSERT_EQ(e.length, length) << item.run << "/" << item.category;
            EXPECT_EQ(e.run, eob ? -1 : item.run);
            EXPECT_EQ(e.value & 15, s);
            EXPECT_EQ(e.value >> 4, (1 << s) - 1);
            EXPECT_EQ(acCodeValue(e, top), extend(v, s));
        }
    }
    // The longest symbol: category 12 with an 18-bit code and 12 value bits.
    const tools::HuffmanCode longest = tools::acCode(15, 12);
    EXPECT_EQ(longest.length, 18);
    const AcCodeEntry e = lookupAcCode((longest.bits << 14) | 0x3ffc, AcCodeTable.data());
    EXPECT_EQ(e.length, 30);
}

TEST(CodeTables, AcPatternsOutsideTheListAreInvalid) {
    // Every 18-bit pattern: the listed code that prefixes it, or invalid.
    std::vector<int> expected(1 << 18, 255);
    for (const tools::AcCodeItem& item : tools::acCodeList()) {
        const int spread = 18 - item.code.length;
        for (uint32_t i = 0; i < (1u << spread); ++i) {
            ASSERT_EQ(expected[(item.code.bits << spread) | i], 255) << "prefix clash in the list";
            expected[(item.code.bits << spread) | i] = item.code.length + item.category;
        }
    }
    int invalid = 0;
    for (uint32_t pattern = 0; pattern < (1u << 18); ++pattern) {
        const AcCodeEntry e = lookupAcCode(pattern << 14, AcCodeTable.data());
        ASSERT_EQ(e.length, expected[pattern]) << std::hex << pattern;
        if (e.length == 255) {
            EXPECT_EQ(e.run, -1);
            ++invalid;
        }
    }
    // Exactly three 16-bit patterns are no code.
    EXPECT_EQ(invalid, 3 * 4);
    for (uint32_t pattern : {0xff82u, 0xff83u, 0xffffu})
        EXPECT_EQ(lookupAcCode(pattern << 16, AcCodeTable.data()).length, 255) << std::hex << pattern;
}

TEST(CodeTables, AcValueTableHoldsTheExtendedValues) {
    EXPECT_EQ(AcValueTable[0], 0);
    EXPECT_EQ(AcValueTable[8191], 0);
    for (int s = 1; s <= 12; ++s)
        for (uint32_t v = 0; v < (1u << s); ++v) ASSERT_EQ(AcValueTable[(1u << s) - 1 + v], extend(v, s));
}

TEST(CodeTables, RecodedSymbolsQuoteTheirT81Codes) {
    // The 17 T.81 codes that the list quotes beside its recoded symbols,
    // against the codes that Table K.5 assigns; through the
    // module's transcription and the encoder's.
    struct Quote {
        int run, category;
        uint32_t code;
        int length;
    };
    const Quote quotes[] = {
        {0, 9, 0xff82, 16},  {0, 10, 0xff83, 16}, {1, 5, 0x7f6, 11},   {2, 4, 0xff4, 12},  {3, 3, 0xff5, 12},
        {5, 2, 0x7f7, 11},   {6, 10, 0xffad, 16}, {7, 2, 0xff7, 12},   {7, 10, 0xffb5, 16}, {8, 10, 0xffbd, 16},
        {9, 10, 0xffc6, 16}, {10, 10, 0xffcf, 16}, {11, 10, 0xffd8, 16}, {12, 10, 0xffe1, 16}, {13, 10, 0xffea, 16},
        {14, 10, 0xfff4, 16}, {15, 10, 0xfffe, 16},
    };
    const std::array<CodeWord, 162> t81 = t81LuminanceAcCodes();
    for (const Quote& q : quotes) {
        const tools::HuffmanCode encoder = tools::t81LuminanceAcCode(q.run, q.category);
        EXPECT_EQ(encoder.bits, q.code) << q.run << "/" << q.category;
        EXPECT_EQ(encoder.length, q.length);
        bool found = false;
        for (int k = 0; k < 162; ++k)
            if (kT81LuminanceAcSymbols[k] == ((q.run << 4) | q.category)) {
                found = true;
                EXPECT_EQ(t81[k].bits, q.code);
                EXPECT_EQ(t81[k].length, q.length);
            }
        EXPECT_TRUE(found);
    }
    // Both transcriptions of Table K.5 agree on every symbol, and the list
    // keeps T.81's code for the 145 symbols it does not recode.
    int unchanged = 0;
    for (int k = 0; k < 162; ++k) {
        const int run = kT81LuminanceAcSymbols[k] >> 4, category = kT81LuminanceAcSymbols[k] & 15;
        const tools::HuffmanCode encoder = tools::t81LuminanceAcCode(run, category);
        EXPECT_EQ(encoder.bits, t81[k].bits);
        EXPECT_EQ(encoder.length, t81[k].length);
        const tools::HuffmanCode listed = tools::acCode(run, category);
        unchanged += listed.bits == t81[k].bits && listed.length == t81[k].length;
    }
    EXPECT_EQ(unchanged, 145);
    // EOB and ZRL as the format defines them.
    EXPECT_EQ(tools::eobCode().bits, 0b1010u);
    EXPECT_EQ(tools::eobCode().length, 4);
    EXPECT_EQ(tools::zrlCode().bits, 0b11111111001u);
    EXPECT_EQ(tools::zrlCode().length, 11);
}

TEST(CodeTables, ModuleAndEncoderListsAgree) {
    ASSERT_EQ(kAcCodeList.size(), tools::acCodeList().size());
    for (const AcCodeListEntry& entry : kAcCodeList) {
        const tools::HuffmanCode encoder = tools::acCode(entry.run, entry.category);
        EXPECT_EQ(entry.code.bits, encoder.bits) << int(entry.run) << "/" << int(entry.category);
        EXPECT_EQ(entry.code.length, encoder.length);
    }
    for (const DcCodeListEntry& entry : kDcCodeList) {
        EXPECT_EQ(entry.code.bits, tools::dcCode(entry.category).bits);
        EXPECT_EQ(entry.code.length, tools::dcCode(entry.category).length);
    }
}

// The 11-bit first level gives the full walk's entry for every bit pattern:
// all 2^24 patterns of the top 24 bits (codes end within 18), each with
// random bits after them; and it decides every code of up to 11 bits.
TEST(CodeTables, ElevenBitFirstLevelAgreesWithTheWalk) {
    std::mt19937 random(11);
    for (uint32_t prefix = 0; prefix < (1u << 24); ++prefix) {
        const uint32_t top = prefix << 8 | (random() & 255u);
        const AcCodeEntry fast = lookupAcCodeFast(top), walked = lookupAcCode(top, AcCodeTable.data());
        ASSERT_TRUE(fast.run == walked.run && fast.length == walked.length && fast.value == walked.value)
            << std::hex << top;
    }
    for (const AcCodeListEntry& entry : kAcCodeList) {
        if (entry.code.length > 11) continue;
        EXPECT_NE(AcFastCodeTable[entry.code.bits << (11 - entry.code.length)].length, kCodeLink)
            << int(entry.run) << "/" << int(entry.category);
    }
}

// The one-entry symbols give what the walk and the value extension give:
// for every 11-bit pattern they decide, the same length, run and value (AC)
// or code length, length and difference (DC).
TEST(CodeTables, OneEntrySymbolsAgreeWithTheWalkAndTheExtension) {
    int acSymbols = 0, dcSymbols = 0;
    for (uint32_t i = 0; i < 2048; ++i) {
        const uint32_t top = i << 21 | 0x155555u;  // any bits after the 11
        const AcSymbolEntry ac = AcSymbolTable[i];
        if (ac.length != 0) {
            ++acSymbols;
            const AcCodeEntry walked = lookupAcCode(top, AcCodeTable.data());
            EXPECT_EQ(ac.length, walked.length) << i;
            EXPECT_EQ(ac.advance, walked.run + 1) << i;
            EXPECT_EQ(ac.value, acCodeValue(walked, top)) << i;
            EXPECT_NE(ac.value, 0) << i;
        }
        const DcSymbolEntry dc = DcSymbolTable[i];
        if (dc.codeLength != 0) {
            ++dcSymbols;
            const DcCodeEntry walked = lookupDcCode(top, DcCodeTable.data());
            const unsigned s = static_cast<uint8_t>(walked.valueBits);
            EXPECT_EQ(dc.codeLength, walked.length) << i;
            EXPECT_EQ(dc.length, walked.length + s) << i;
            const uint32_t bits = s == 0 ? 0u : (top << walked.length) >> (32 - s);
            EXPECT_EQ(dc.difference, dcCodeDifference(walked, bits, s == 0 ? 0u : bits >> (s - 1))) << i;
        }
    }
    // Every pattern that starts such a code: 2^(11 - code length) per code
    // (EOB and ZRL are left to the walk).
    int wantAc = 0, wantDc = 0;
    for (const AcCodeListEntry& entry : kAcCodeList)
        if (entry.category != 0 && entry.code.length + entry.category <= 11) wantAc += 1 << (11 - entry.code.length);
    for (const DcCodeListEntry& entry : kDcCodeList)
        if (entry.code.length + entry.category <= 11) wantDc += 1 << (11 - entry.code.length);
    EXPECT_EQ(acSymbols, wantAc);
    EXPECT_EQ(dcSymbols, wantDc);
}

// The step table is the one-entry symbol table plus EOB (advance past any
// block) and ZRL (value 0, sixteen positions) for every 11-bit pattern that
// starts their codes, found here from the code list itself.
TEST(CodeTables, StepTableAddsEobAndZrlToTheOneEntrySymbols) {
    for (uint32_t i = 0; i < 2048; ++i) {
        const AcSymbolEntry symbol = AcSymbolTable[i];
        const AcStepEntry step = AcStepTable[i];
        const AcCodeListEntry* end = nullptr;
        for (const AcCodeListEntry& entry : kAcCodeList) {
            const int length = entry.code.length;
            if (entry.category == 0 && length <= 11 && (i >> (11 - length)) == entry.code.bits) end = &entry;
        }
        if (end == nullptr) {
            EXPECT_EQ(step.length, symbol.length) << i;
            EXPECT_EQ(step.value, symbol.value) << i;
            EXPECT_EQ(step.advance, symbol.advance) << i;
            continue;
        }
        ASSERT_TRUE(end->run == 0 || end->run == 15) << i;
        EXPECT_EQ(symbol.length, 0) << i;
        EXPECT_EQ(step.length, end->code.length) << i;
        EXPECT_EQ(step.value, 0) << i;
        EXPECT_EQ(step.advance, end->run == 0 ? kEndOfBlockAdvance : 16) << i;
    }
    // The advance of EOB takes every position of every block past its end.
    EXPECT_GE(int{kEndOfBlockAdvance}, 144);
}

}  // namespace
}  // namespace vantorix::decoder
