// Scan orders and stream partitions against the format's orders and the
// prefix property of the reduced scales; the encoder's independently
// generated scans must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "decoder/ScanOrders.h"
#include "decoder/StreamPartition.h"
#include "encoder/StreamLayouts.h"

namespace vantorix::decoder {
namespace {

// Pins the decoder's constant tables at three levels: literal values, equality with the encoder's
// scans, and relations between the tables themselves. The asVector overloads turn byte arrays and
// byte vectors into int vectors, so that tables held in different containers compare by length and
// content and print as numbers. The partition test rebuilds each table from its band starts
// instead of listing it. The tests share only the constant tables, so they can run in any order.
template <size_t N>
std::vector<int> asVector(const std::array<uint8_t, N>& scan) {
    return std::vector<int>(scan.begin(), scan.end());
}

std::vector<int> asVector(const std::vector<uint8_t>& scan) { return std::vector<int>(scan.begin(), scan.end()); }

TEST(ScanOrders, MatchTheFormatOrders) {
    // An entry is column * rows + row. Here position 1 holds 2, which with two rows is row 0,
    // column 1.
    EXPECT_EQ(asVector(kScanH2), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(asVector(kScanH4), (std::vector<int>{0, 4, 1, 5, 2, 8, 12, 9, 6, 3, 7, 10, 13, 14, 11, 15}));
    EXPECT_EQ(asVector(kScanH8),
              (std::vector<int>{0,  8,  1,  9,  2,  16, 24, 17, 10, 3,  11, 18, 25, 26, 19, 27, 4,  32, 40, 33, 12, 5,
                                6,  13, 20, 34, 41, 48, 56, 49, 42, 35, 28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58,
                                51, 44, 37, 30, 23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63}));
    // The walk of kScanH8 with rows 6 and 7 taken out and appended whole: the first 22 entries
    // agree, then 6 is skipped and 13 follows. The last sixteen entries are row 6 (6, 14, ... 62),
    // then row 7.
    EXPECT_EQ(asVector(kScanH8RowsSixSevenLast),
              (std::vector<int>{0,  8,  1,  9,  2,  16, 24, 17, 10, 3,  11, 18, 25, 26, 19, 27, 4,  32, 40, 33, 12, 5,
                                13, 20, 34, 41, 48, 56, 49, 42, 35, 28, 21, 29, 36, 43, 50, 57, 58, 51, 44, 37, 45, 52,
                                59, 60, 53, 61, 6,  14, 22, 30, 38, 46, 54, 62, 7,  15, 23, 31, 39, 47, 55, 63}));
    // Only the start is spelled out. The prefix test ties the first 64 positions to kScanH8; the
    // rest depends on the permutation check and the encoder's scan.
    EXPECT_EQ(std::vector<int>(kScanH12.begin(), kScanH12.begin() + 8), (std::vector<int>{0, 12, 1, 13, 2, 24, 36, 25}));
    EXPECT_EQ(asVector(kScanP1), (std::vector<int>{0, 1}));
    EXPECT_EQ(asVector(kScanP2), (std::vector<int>{0, 2, 4, 6, 1, 3, 5, 7}));
    EXPECT_EQ(asVector(kScanP4), (std::vector<int>{0,  4,  8,  12, 1,  5,  9,  13, 2,  6,  16, 20, 24, 28, 17, 21,
                                                   10, 14, 3,  7,  11, 15, 18, 22, 25, 29, 26, 30, 19, 23, 27, 31}));
    EXPECT_EQ(std::vector<int>(kScanP6.begin(), kScanP6.begin() + 8), (std::vector<int>{0, 6, 12, 18, 1, 7, 13, 19}));
    EXPECT_EQ(asVector(kScanZ8),
              (std::vector<int>{0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40, 33, 26, 19, 12, 5,  6,
                                13, 20, 27, 34, 41, 48, 56, 49, 42, 35, 28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58,
                                51, 44, 37, 30, 23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63}));
    // Differs from kScanP4 only at positions 6 to 9, which hold 2, 6, 9, 13 instead of 9, 13, 2,
    // 6.
    EXPECT_EQ(asVector(kScanZP4), (std::vector<int>{0,  4,  8,  12, 1,  5,  2,  6,  9,  13, 16, 20, 24, 28, 17, 21,
                                                    10, 14, 3,  7,  11, 15, 18, 22, 25, 29, 26, 30, 19, 23, 27, 31}));
}

TEST(ScanOrders, EveryScanIsAPermutationAndAgreesWithTheEncoder) {
    // Takes the scan by value because it sorts it. Sorted, a permutation reads 0, 1, 2 and so on,
    // so a duplicate or a gap shows as a mismatch: 0, 1, 1, 3 fails at i = 2.
    const auto isPermutation = [](std::vector<int> scan) {
        std::sort(scan.begin(), scan.end());
        for (size_t i = 0; i < scan.size(); ++i)
            if (scan[i] != static_cast<int>(i)) return false;
        return true;
    };
    EXPECT_TRUE(isPermutation(asVector(kScanH12)));
    EXPECT_TRUE(isPermutation(asVector(kScanP6)));
    EXPECT_TRUE(isPermutation(asVector(kScanH8RowsSixSevenLast)));
    EXPECT_EQ(asVector(kScanH2), asVector(tools::squareScan(2)));
    EXPECT_EQ(asVector(kScanH4), asVector(tools::squareScan(4)));
    EXPECT_EQ(asVector(kScanH8), asVector(tools::squareScan(8)));
    EXPECT_EQ(asVector(kScanH12), asVector(tools::squareScan(12)));
    EXPECT_EQ(asVector(kScanP1), asVector(tools::pairScan(1)));
    EXPECT_EQ(asVector(kScanP2), asVector(tools::pairScan(2)));
    EXPECT_EQ(asVector(kScanP4), asVector(tools::pairScan(4)));
    EXPECT_EQ(asVector(kScanP6), asVector(tools::pairScan(6)));
    EXPECT_EQ(asVector(kScanH8RowsSixSevenLast), asVector(tools::squareScanRowsSixSevenLast()));
    EXPECT_EQ(asVector(kScanZ8), asVector(tools::zigzagScan8()));
    EXPECT_EQ(asVector(kScanZP4), asVector(tools::zigzagPairScan4()));
}

// A reduced block decodes a prefix of the larger scan: position p names
// the same (row, column) cell in both, each in its own row count.
TEST(ScanOrders, ReducedScansArePrefixesOfTheLargerOnes) {
    struct Pair {
        std::vector<int> small;
        int smallRows;
        std::vector<int> large;
        int largeRows;
    };
    // The zigzag scans have no place here: position 3 of kScanH4 is row 1, column 1, but kScanZ8
    // holds 2 there, which is row 2, column 0.
    const Pair pairs[] = {
        {asVector(kScanH2), 2, asVector(kScanH4), 4},   {asVector(kScanH4), 4, asVector(kScanH8), 8},
        {asVector(kScanH8), 8, asVector(kScanH12), 12}, {asVector(kScanH2), 2, asVector(kScanH12), 12},
        {asVector(kScanP1), 1, asVector(kScanP2), 2},   {asVector(kScanP2), 2, asVector(kScanP4), 4},
        {asVector(kScanP4), 4, asVector(kScanP6), 6},   {asVector(kScanH4), 4, asVector(kScanH8RowsSixSevenLast), 8},
    };
    for (const Pair& pair : pairs)
        for (size_t p = 0; p < pair.small.size(); ++p) {
            // The index must be split with the small row count and rebuilt with the large one.
            // Position 5 of kScanH4 holds 8: row 0, column 2, so kScanH8 must hold 2 * 8 + 0 = 16.
            const int r = pair.small[p] % pair.smallRows, c = pair.small[p] / pair.smallRows;
            EXPECT_EQ(pair.large[p], c * pair.largeRows + r) << "position " << p;
        }
    // ZP4Eighth keeps ZP4's entries for row 0, columns 0, 1, 3, 5, 7.
    for (size_t p = 0; p < 32; ++p) {
        const int index = kScanZP4[p];
        // With four rows, index % 4 is the row and index / 4 the column. Position 11 holds 20 (row
        // 0, column 5) and stays; position 2 holds 8 (column 2) and becomes 255, the mark of a
        // dropped position.
        const bool kept = index % 4 == 0 && (index / 4 == 0 || index / 4 % 2 == 1);
        EXPECT_EQ(kScanZP4Eighth[p], kept ? index : 255) << p;
    }
}

TEST(StreamPartitions, MatchTheFormatBands) {
    struct Band {
        const int8_t* table;
        // The bare pointer carries no length, so this alone bounds the loop and must not exceed
        // the table's size.
        int count;
        int first[3];  // first position of streams 1, 2, 3
    };
    // The Luma and Chroma tables use the band starts of 12x12 and 12x6 but stop at 64 and 32
    // positions, so only their last position belongs to stream 3.
    const Band bands[] = {
        {StreamPartitionTable8x8.data(), 64, {3, 15, 31}},
        {StreamPartitionTable8x4.data(), 32, {1, 7, 15}},
        {StreamPartitionTable12x12.data(), 144, {3, 15, 63}},
        {StreamPartitionTable12x6.data(), 72, {1, 7, 31}},
        {StreamPartitionTable12x6Luma.data(), 64, {3, 15, 63}},
        {StreamPartitionTable12x6Chroma.data(), 32, {1, 7, 31}},
    };
    // The starts ascend, so the number of starts at or below p is the stream index. For 8x8, p =
    // 20 passes 3 and 15 but not 31, giving stream 2.
    for (const Band& band : bands)
        for (int p = 0; p < band.count; ++p)
            EXPECT_EQ(band.table[p], (p >= band.first[0]) + (p >= band.first[1]) + (p >= band.first[2])) << p;
}

}  // namespace
}  // namespace vantorix::decoder
