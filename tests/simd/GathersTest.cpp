// Gathers against their lane-by-lane definition: 64-bit address arithmetic,
// any scale and alignment, loads right against guard pages, and masked lanes
// whose addresses lie on a guard page (a read of one would fault).
#include <gtest/gtest.h>

#include <array>

#include "tests/simd/VectorTestSupport.h"
#include "tests/support/GuardedBuffer.h"

namespace vantorix::test {
namespace {

constexpr int kTableEntries = 256;

// A table of distinct 4-byte entries that ends (or starts) at a guard page.
class GatherTable {
public:
    explicit GatherTable(GuardedBuffer::Placement placement) : buffer_(kTableEntries * 4 + 3, placement) {
        for (size_t i = 0; i < buffer_.size(); ++i) buffer_.data()[i] = uint8_t(i * 7 + 3);
    }
    const uint8_t* data() const { return buffer_.data(); }
    size_t size() const { return buffer_.size(); }
    uint32_t at(int64_t byteOffset) const {
        uint32_t value;
        std::memcpy(&value, buffer_.data() + byteOffset, 4);
        return value;
    }

private:
    GuardedBuffer buffer_;
};

Lanes indexLanes(std::initializer_list<int32_t> values) {
    Lanes l;
    int i = 0;
    for (int32_t v : values) l.set<int32_t>(i++, v);
    return l;
}

TEST(Gathers, Gather32LoadsEveryLaneWithAnyScale) {
    const GatherTable table(GuardedBuffer::Placement::AgainstEnd);
    const int64_t last = int64_t(table.size()) - 4;  // the 4 bytes against the guard page
    LaneRandom random(41);
    const int32_t scales[] = {1, 2, 3, 4, 8, -1, -4};
    for (int32_t scale : scales) {
        for (int n = 0; n < 500; ++n) {
            // Offsets inside [0, last]; the base moves so that negative scales
            // and negative indices address the table too.
            const bool fromEnd = scale < 0 || n % 3 == 0;
            const uint8_t* base = fromEnd ? table.data() + last : table.data();
            const int64_t span = last / (scale < 0 ? -scale : scale);
            Lanes index;
            for (int i = 0; i < 8; ++i) {
                int64_t k = random.bits() % uint64_t(span + 1);
                if (fromEnd) k = scale < 0 ? k : -k;
                if (i == 7) k = fromEnd ? 0 : span;  // reaches as far as the guard allows
                index.set<int32_t>(i, int32_t(k));
            }
            const Lanes got =
                lanesOf(simd::gather32(reinterpret_cast<const float*>(base), int256(index), scale));
            for (int i = 0; i < 8; ++i) {
                const int64_t offset = (base - table.data()) + int64_t(index.get<int32_t>(i)) * scale;
                ASSERT_EQ(got.get<uint32_t>(i), table.at(offset)) << "scale " << scale << " lane " << i;
            }
        }
    }
}

TEST(Gathers, AddressesAreComputedIn64Bits) {
    // index × scale = 2^32 + 8: a 32-bit product would wrap to 8 and read far
    // away from the table.
    const GatherTable table(GuardedBuffer::Placement::AgainstEnd);
    const int32_t index = 0x40000002, scale = 4;
    const int64_t product = int64_t(index) * scale;
    const uint8_t* target = table.data() + 40;
    const float* base = reinterpret_cast<const float*>(reinterpret_cast<uintptr_t>(target) - uintptr_t(product));
    const Lanes idx = indexLanes({index, index, index, index, index, index, index, index});
    const Lanes got = lanesOf(simd::gather32(base, int256(idx), scale));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got.get<uint32_t>(i), table.at(40));
    const float* farBase = reinterpret_cast<const float*>(reinterpret_cast<uintptr_t>(target) + (uintptr_t(1) << 33));
    const Lanes negative = lanesOf(simd::gather32(farBase,
                                                  int256(indexLanes({INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN,
                                                                     INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN})),
                                                  4));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(negative.get<uint32_t>(i), table.at(40));
}

// gatherAdjacent32<N> element k lane i against the 4 bytes at
// base + index[i] × scale + 4k, the index read as unsigned.
template <int N>
void checkAdjacent(const GatherTable& table, const uint8_t* base, const Lanes& index, int32_t scale) {
    const std::array<Float8, N> gotFloat =
        simd::gatherAdjacent32<N>(reinterpret_cast<const float*>(base), int256(index), scale);
    const std::array<Int256, N> gotInt =
        simd::gatherAdjacent32<N>(reinterpret_cast<const uint32_t*>(base), int256(index), scale);
    for (int k = 0; k < N; ++k) {
        const Lanes f = lanesOf(gotFloat[size_t(k)]), u = lanesOf(gotInt[size_t(k)]);
        for (int i = 0; i < 8; ++i) {
            const uintptr_t address =
                reinterpret_cast<uintptr_t>(base) + uintptr_t(uint64_t(index.get<uint32_t>(i)) * uint64_t(scale)) + 4u * k;
            const int64_t offset = int64_t(address - reinterpret_cast<uintptr_t>(table.data()));
            ASSERT_EQ(f.get<uint32_t>(i), table.at(offset)) << "N " << N << " element " << k << " lane " << i;
            ASSERT_EQ(u.get<uint32_t>(i), table.at(offset)) << "N " << N << " element " << k << " lane " << i;
        }
    }
}

TEST(Gathers, AdjacentGathersShareOneIndexVector) {
    // The last element of the widest record lies right against the guard page.
    const GatherTable table(GuardedBuffer::Placement::AgainstEnd);
    LaneRandom random(43);
    const int32_t scales[] = {1, 3, 4, 12};
    for (int32_t scale : scales)
        for (int n = 0; n < 300; ++n) {
            const int64_t span = (int64_t(table.size()) - 16) / scale;
            Lanes index;
            for (int i = 0; i < 8; ++i) index.set<uint32_t>(i, uint32_t(random.bits() % uint64_t(span + 1)));
            index.set<uint32_t>(n % 8, uint32_t(span));
            checkAdjacent<1>(table, table.data(), index, scale);
            checkAdjacent<2>(table, table.data(), index, scale);
            checkAdjacent<3>(table, table.data(), index, scale);
            checkAdjacent<4>(table, table.data(), index, scale);
            if (HasFatalFailure()) return;
        }
}

TEST(Gathers, AdjacentGatherReadsIndicesAsUnsigned) {
    // Index lanes with the top bit set address 2^31 × 4 bytes and more past
    // the base: a signed reading would go 2^33 bytes the other way.
    const GatherTable table(GuardedBuffer::Placement::AgainstEnd);
    const uint32_t indices[] = {0x80000000u, 0xfffffff0u, 0x80000003u, 0xc0000001u};
    for (uint32_t index : indices) {
        const uint64_t product = uint64_t(index) * 4u;
        const uint8_t* base = reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(table.data() + 64) -
                                                               uintptr_t(product));
        Lanes lanes;
        for (int i = 0; i < 8; ++i) lanes.set<uint32_t>(i, index + uint32_t(i));
        checkAdjacent<3>(table, base, lanes, 4);
        if (HasFatalFailure()) return;
    }
}

struct MaskedCase {
    GuardedBuffer::Placement placement;
    int32_t unselectedIndex;  // lands on the guard page
};

// Masks selecting by bit 31 only: integers with and without it, and the float
// patterns −0.0 (selects), +0.0, negative NaN (selects) and 1.0.
constexpr uint32_t kMaskPatterns[] = {0xff000000u, 0x80000000u, 0xffffffffu, 0x80000001u, 1u,
                                      0x7fffffffu, 0u,          0x7fc00000u, 0xffc00000u, 0x3f800000u};

void checkMaskedGathers(const GatherTable& table, int32_t unselectedIndex, LaneRandom& random) {
    for (int n = 0; n < 2000; ++n) {
        Lanes index, mask;
        const Lanes src = random.lanes<int32_t>();
        for (int i = 0; i < 8; ++i) {
            const uint32_t m = kMaskPatterns[random.pick(std::size(kMaskPatterns))];
            mask.set<uint32_t>(i, m);
            index.set<int32_t>(i, (m >> 31) ? int32_t(random.bits() % kTableEntries) : unselectedIndex);
        }
        const float* base = reinterpret_cast<const float*>(table.data());
        const Lanes gotInt = lanesOf(simd::gatherMasked32(int256(src), base, int256(index), int256(mask), 4));
        const Lanes gotFloat = lanesOf(simd::gatherMasked32(float8(src), base, int256(index), float8(mask), 4));
        for (int i = 0; i < 8; ++i) {
            const uint32_t want = (mask.get<uint32_t>(i) >> 31) ? table.at(int64_t(index.get<int32_t>(i)) * 4)
                                                                 : src.get<uint32_t>(i);
            ASSERT_EQ(gotInt.get<uint32_t>(i), want) << "Int256 lane " << i;
            ASSERT_EQ(gotFloat.get<uint32_t>(i), want) << "Float8 lane " << i;
        }
    }
}

TEST(Gathers, MaskedGatherNeverReadsUnselectedLanes) {
    LaneRandom random(42);
    // Table against the end: an unselected lane addresses the first guard
    // byte past it. Table against the start: the 4 bytes before it.
    const GatherTable endTable(GuardedBuffer::Placement::AgainstEnd);
    checkMaskedGathers(endTable, int32_t((endTable.size() + 3) / 4), random);
    const GatherTable startTable(GuardedBuffer::Placement::AgainstStart);
    checkMaskedGathers(startTable, -1, random);
}

TEST(Gathers, MaskLaneOfOneKeepsSrcAndMinusZeroSelects) {
    const GatherTable table(GuardedBuffer::Placement::AgainstEnd);
    const int32_t guard = int32_t((table.size() + 3) / 4);
    const float* base = reinterpret_cast<const float*>(table.data());
    const Lanes src = indexLanes({-1, -2, -3, -4, -5, -6, -7, -8});
    const Lanes index = indexLanes({0, guard, 2, guard, 4, guard, 6, guard});
    const Lanes intMask = indexLanes({-1, 1, INT32_MIN, 1, -1, 1, -1, 1});
    const Lanes gotInt = lanesOf(simd::gatherMasked32(int256(src), base, int256(index), int256(intMask), 4));
    Lanes floatMask;
    for (int i = 0; i < 8; ++i) floatMask.set<float>(i, i % 2 ? 0.0f : -0.0f);
    const Lanes gotFloat = lanesOf(simd::gatherMasked32(float8(src), base, int256(index), float8(floatMask), 4));
    for (int i = 0; i < 8; ++i) {
        const uint32_t want = i % 2 ? src.get<uint32_t>(i) : table.at(4 * i);
        EXPECT_EQ(gotInt.get<uint32_t>(i), want) << i;
        EXPECT_EQ(gotFloat.get<uint32_t>(i), want) << i;
    }
}

TEST(Gathers, GatherAllConstantLoadsEveryLane) {
    // The output-curve lookups pass VecGatherAll as mask and src, scale 4.
    const GatherTable table(GuardedBuffer::Placement::AgainstEnd);
    const float* base = reinterpret_cast<const float*>(table.data());
    const Lanes index = indexLanes({255, 0, 17, 200, 3, 128, 64, 255});
    const Lanes gotInt =
        lanesOf(simd::gatherMasked32(simd::VecGatherAll, base, int256(index), simd::VecGatherAll, 4));
    const Float8 all = simd::bitCast<Float8>(simd::VecGatherAll);
    const Lanes gotFloat = lanesOf(simd::gatherMasked32(all, base, int256(index), all, 4));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(gotInt.get<uint32_t>(i), table.at(4 * int64_t(index.get<int32_t>(i)))) << i;
        EXPECT_EQ(gotFloat.get<uint32_t>(i), table.at(4 * int64_t(index.get<int32_t>(i)))) << i;
    }
}

}  // namespace
}  // namespace vantorix::test
