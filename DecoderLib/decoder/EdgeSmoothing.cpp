// The smoothBlockEdges family, one template instantiated per block shape and
// weight source, on 16- and 32-bit integer lanes of the vector layer.
#include "decoder/EdgeSmoothing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/Rows.h"
#include "simd/VectorLayer.h"

namespace vantorix::decoder {

namespace {

constexpr uint16_t kFixedSide = 4;
constexpr uint16_t kFixedCentre = 8;

template <EdgeBlockShape shape>
struct BlockGeometry;

template <>
struct BlockGeometry<EdgeBlockShape::Block8x8> {
    static constexpr int width = 8, height = 8;
};
template <>
struct BlockGeometry<EdgeBlockShape::Block12x12> {
    static constexpr int width = 12, height = 12;
};
template <>
struct BlockGeometry<EdgeBlockShape::Block12x6> {
    static constexpr int width = 12, height = 6;
};

// The job's four weight pairs (low byte s for the two neighbours, high byte
// c for the centre), or the fixed pair in all four when the member has no
// codes.
template <EdgeWeightSource source>
struct WeightPairs {
    uint16_t pair[4];

    explicit WeightPairs(const DecodeJob& job) {
        for (int k = 0; k < 4; ++k) {
            if constexpr (source == EdgeWeightSource::Fixed) {
                pair[k] = uint16_t(kFixedCentre << 8 | kFixedSide);
            } else {
                pair[k] = job.frameHeader->edgeWeights.pair[k];
            }
        }
    }
};

// The 2-bit codes of one macroblock, per edge segment. Top-edge segments
// are numbered left to right; one-byte macroblocks have two (one per block),
// two-byte macroblocks four (half a block each).
struct MacroblockCodes {
    uint8_t top[4];
    uint8_t between[2];  // edge between the two blocks: upper, lower half of the rows
    uint8_t right[2];    // right edge of the macroblock: upper, lower half
};

template <EdgeWeightSource source>
MacroblockCodes readCodes(const uint8_t* sideInfo, size_t macroblock) {
    MacroblockCodes codes{};
    if constexpr (source == EdgeWeightSource::OneByte) {
        const unsigned b = sideInfo[macroblock];
        codes.top[0] = uint8_t((b >> 6) & 3u);
        codes.top[1] = uint8_t((b >> 2) & 3u);
        codes.between[0] = codes.between[1] = uint8_t((b >> 4) & 3u);
        codes.right[0] = codes.right[1] = uint8_t(b & 3u);
    } else if constexpr (source == EdgeWeightSource::TwoByte) {
        const uint8_t* p = sideInfo + 2 * macroblock;
        const unsigned v = 256u * p[0] + p[1];
        codes.top[0] = uint8_t((v >> 14) & 3u);
        codes.top[1] = uint8_t((v >> 12) & 3u);
        codes.between[0] = uint8_t((v >> 10) & 3u);
        codes.between[1] = uint8_t((v >> 8) & 3u);
        codes.top[2] = uint8_t((v >> 6) & 3u);
        codes.top[3] = uint8_t((v >> 4) & 3u);
        codes.right[0] = uint8_t((v >> 2) & 3u);
        codes.right[1] = uint8_t(v & 3u);
    }
    return codes;
}

// pshufb masks that spread the top-edge weight pairs (16-bit lanes 0..3 of a
// vector) over the macroblock's 8-column groups: lane i of group g takes the
// pair of the segment holding column 8g + i.
template <int macroblockWidth, int segmentWidth>
struct SegmentLanes {
    static constexpr int groups = macroblockWidth / 8;

    static constexpr std::array<std::array<uint8_t, 16>, groups> make() {
        std::array<std::array<uint8_t, 16>, groups> masks{};
        for (int g = 0; g < groups; ++g) {
            for (int i = 0; i < 8; ++i) {
                const int segment = (8 * g + i) / segmentWidth;
                masks[g][2 * i] = uint8_t(2 * segment);
                masks[g][2 * i + 1] = uint8_t(2 * segment + 1);
            }
        }
        return masks;
    }

    alignas(16) static constexpr std::array<std::array<uint8_t, 16>, groups> masks = make();
};

using simd::Int128;

// ((a + c0) * s + b * c) >> 4 in 16-bit lanes, every step modulo 65536.
VANTORIX_INLINE Int128 filterLanes(Int128 a, Int128 b, Int128 c0, Int128 side, Int128 centre) {
    using namespace simd;
    return shiftRight16<4>(add16(mulLow16(add16(a, c0), side), mulLow16(b, centre)));
}

// The same with the fixed weights s = 4, c = 8: the products as shifts,
// every step still modulo 65536.
VANTORIX_INLINE Int128 filterLanesFixed(Int128 a, Int128 b, Int128 c0) {
    using namespace simd;
    return shiftRight16<4>(add16(shiftLeft16<2>(add16(a, c0)), shiftLeft16<3>(b)));
}

// floor((x + y) / 2) of 16-bit unsigned lanes, exactly (the rounded-up
// average less the halves it added).
VANTORIX_INLINE Int128 floorAverage(Int128 x, Int128 y) {
    using namespace simd;
    return sub16(averageU16(x, y), (x ^ y) & broadcast16<Int128>(1));
}

// The four 32-bit lanes of v stored at rows 0 … count − 1 (at most 4) of the
// column, lane i at row i.
template <int count, class Store>
VANTORIX_INLINE void storeLanes(Int128 v, Store&& store) {
    store(0, simd::firstLane32(v));
    if constexpr (count > 1) store(1, simd::extractLane32<1>(v));
    if constexpr (count > 2) store(2, simd::extractLane32<2>(v));
    if constexpr (count > 3) store(3, simd::extractLane32<3>(v));
}

// Pass 2 with the fixed weights at one vertical boundary for `count` (up to
// 8) consecutive rows, one row per 16-bit lane. The 32-bit result
// ((a + c0) * 4 + b * 8) >> 4 is floor((a + c0 + 2b) / 4), at most 65535,
// which is floor((floor((a + c0) / 2) + b) / 2): two exact 16-bit floor
// averages, so the stored low 16 bits are the same for any samples.
template <int count>
VANTORIX_INLINE void filterColumnFixed(uint16_t* row0, size_t stride, size_t x0) {
    using namespace simd;
    static_assert(count >= 1 && count <= 8, "at most eight rows, one per lane");
    Int128 r[8];
    for (int i = 0; i < 8; ++i) r[i] = i < count ? loadLow64(common::rowAddress(row0, i, stride) + x0 - 2) : zero();
    // Transpose: lane i of a, b, c0, d is row i.
    const Int128 t0 = unpackLo16(r[0], r[1]);
    const Int128 t1 = unpackLo16(r[2], r[3]);
    const Int128 t2 = unpackLo16(r[4], r[5]);
    const Int128 t3 = unpackLo16(r[6], r[7]);
    const Int128 u0 = unpackLo32(t0, t1);
    const Int128 u1 = unpackHi32(t0, t1);
    const Int128 u2 = unpackLo32(t2, t3);
    const Int128 u3 = unpackHi32(t2, t3);
    const Int128 a = unpackLo64(u0, u2);
    const Int128 b = unpackHi64(u0, u2);
    const Int128 c0 = unpackLo64(u1, u3);
    const Int128 d = unpackHi64(u1, u3);
    const Int128 newB = floorAverage(floorAverage(a, c0), b);
    const Int128 newC = floorAverage(floorAverage(d, b), c0);
    // Each row's two new samples as one 32-bit value: b' low, c0' high.
    const Int128 low = unpackLo16(newB, newC);   // rows 0-3
    const Int128 high = unpackHi16(newB, newC);  // rows 4-7
    uint16_t* const at = row0 + x0 - 1;
    storeLanes<count < 4 ? count : 4>(low, [&](int i, int32_t value) {
        std::memcpy(common::rowAddress(at, i, stride), &value, sizeof value);
    });
    if constexpr (count > 4) {
        storeLanes<count - 4>(high, [&](int i, int32_t value) {
            std::memcpy(common::rowAddress(at, i + 4, stride), &value, sizeof value);
        });
    }
}

// Pass 2 at one vertical boundary for `count` (2 or 4) consecutive rows,
// one row per 32-bit lane: with a, b | c0, d the samples at x0 - 2 .. x0 + 1,
//   b' = ((a + c0) * s + b * c) >> 4,   c0' = ((d + b) * s + c0 * c) >> 4
// in 32-bit arithmetic (exact for any 16-bit samples and 8-bit weights), the
// low 16 bits stored. side / centre hold each row's weights; unused when
// `fixedWeights` (s = 4, c = 8).
template <int count, bool fixedWeights>
VANTORIX_INLINE void filterColumn(uint16_t* row0, size_t stride, size_t x0, Int128 side, Int128 centre) {
    using namespace simd;
    static_assert(count == 2 || count == 4, "rows come in groups of 4 or 2");
    Int128 r[4];
    for (int i = 0; i < 4; ++i) r[i] = i < count ? loadLow64(common::rowAddress(row0, i, stride) + x0 - 2) : zero();
    // Transpose: lane i of a, b, c0, d is row i.
    const Int128 t0 = unpackLo16(r[0], r[1]);
    const Int128 t1 = unpackLo16(r[2], r[3]);
    const Int128 ab = unpackLo32(t0, t1);
    const Int128 cd = unpackHi32(t0, t1);
    const Int128 a = unpackLo16(ab, zero());
    const Int128 b = unpackHi16(ab, zero());
    const Int128 c0 = unpackLo16(cd, zero());
    const Int128 d = unpackHi16(cd, zero());
    Int128 newB, newC;
    if constexpr (fixedWeights) {
        newB = add32(shiftLeft32<2>(add32(a, c0)), shiftLeft32<3>(b));
        newC = add32(shiftLeft32<2>(add32(d, b)), shiftLeft32<3>(c0));
    } else {
        newB = add32(mulLow32(add32(a, c0), side), mulLow32(b, centre));
        newC = add32(mulLow32(add32(d, b), side), mulLow32(c0, centre));
    }
    // Each row's two new samples as one 32-bit value: b' low, c0' high.
    const Int128 pairs = (shiftRight32<4>(newB) & broadcast32<Int128>(0xffff)) | shiftLeft32<16>(shiftRight32<4>(newC));
    uint16_t* const at = row0 + x0 - 1;
    storeLanes<count>(pairs, [&](int i, int32_t value) { std::memcpy(common::rowAddress(at, i, stride), &value, sizeof value); });
}

template <EdgeBlockShape shape, EdgeWeightSource source>
struct EdgeSmoother {
    static constexpr int blockWidth = BlockGeometry<shape>::width;
    static constexpr int blockHeight = BlockGeometry<shape>::height;
    static constexpr int macroblockWidth = 2 * blockWidth;
    static constexpr bool coded = source != EdgeWeightSource::Fixed;
    using Lanes = SegmentLanes<macroblockWidth, source == EdgeWeightSource::TwoByte ? blockWidth / 2 : blockWidth>;

    uint16_t* plane;
    size_t stride;
    size_t rows;
    size_t columns;
    const uint8_t* sideInfo;
    size_t pitch;
    WeightPairs<source> pairs;

    explicit EdgeSmoother(const DecodeJob& job)
        : plane(job.yPlane),
          stride(job.yStride),
          rows(job.macroblockRows),
          columns(job.macroblocksPerRow),
          sideInfo(job.sideInfo),
          pitch(job.macroblockPitch),
          pairs(job) {}

    // Pass 1: the boundary above macroblock row j (rows r - 1 and r, with
    // r - 2 and r + 1 as neighbours), eight columns per vector, weighted by
    // the top-edge codes of the macroblocks of row j.
    void rowBoundary(size_t j) const {
        const size_t r = j * blockHeight;
        uint16_t* const rowA = common::rowAddress(plane, int64_t(r) - 2, stride);
        uint16_t* const rowB = common::rowAddress(plane, int64_t(r) - 1, stride);
        uint16_t* const rowC = common::rowAddress(plane, r, stride);
        uint16_t* const rowD = common::rowAddress(plane, r + 1, stride);
        Int128 weightLanes = simd::broadcast16<Int128>(int16_t(pairs.pair[0]));
        for (size_t m = 0; m < columns; ++m) {
            if constexpr (coded) {
                const MacroblockCodes codes = readCodes<source>(sideInfo, j * pitch + m);
                weightLanes = simd::setLanes16(int16_t(pairs.pair[codes.top[0]]), int16_t(pairs.pair[codes.top[1]]),
                                               int16_t(pairs.pair[codes.top[2]]), int16_t(pairs.pair[codes.top[3]]), 0,
                                               0, 0, 0);
            }
            for (int g = 0; g < Lanes::groups; ++g) {
                Int128 group = weightLanes;
                if constexpr (coded) group = simd::shuffleBytes(weightLanes, simd::load<Int128>(Lanes::masks[g].data()));
                const Int128 side = group & simd::broadcast16<Int128>(0xff);
                const Int128 centre = simd::shiftRight16<8>(group);
                const size_t x = m * macroblockWidth + 8 * g;
                const Int128 a = simd::load<Int128>(rowA + x);
                const Int128 b = simd::load<Int128>(rowB + x);
                const Int128 c0 = simd::load<Int128>(rowC + x);
                const Int128 d = simd::load<Int128>(rowD + x);
                if constexpr (coded) {
                    simd::store(rowB + x, filterLanes(a, b, c0, side, centre));
                    simd::store(rowC + x, filterLanes(d, c0, b, side, centre));
                } else {
                    simd::store(rowB + x, filterLanesFixed(a, b, c0));
                    simd::store(rowC + x, filterLanesFixed(d, c0, b));
                }
            }
        }
    }

    // Pass 2 of inner macroblock row j: in every macroblock but the last,
    // the edge between the two blocks and the right edge. Four rows at a
    // time (the last group of a 6-row block is two rows), each group along
    // the whole row before the next, so that the rows in flight stay few
    // (plane rows are often a power of two apart).
    void columnBoundaries(size_t j) const {
        uint16_t* const rows0 = common::rowAddress(plane, j * blockHeight, stride);
        if constexpr (!coded) {
            // The fixed weights: eight rows at a time in 16-bit lanes.
            fixedRowGroup<0>(rows0);
            if constexpr (blockHeight > 8) fixedRowGroup<8>(rows0);
            return;
        }
        rowGroup<0>(j, rows0);
        rowGroup<4>(j, rows0);
        if constexpr (blockHeight == 12) rowGroup<8>(j, rows0);
    }

    template <int firstRow>
    void fixedRowGroup(uint16_t* rows0) const {
        constexpr int count = blockHeight - firstRow < 8 ? blockHeight - firstRow : 8;
        uint16_t* const group = common::rowAddress(rows0, firstRow, stride);
        for (size_t m = 0; m + 1 < columns; ++m) {
            filterColumnFixed<count>(group, stride, m * macroblockWidth + blockWidth);
            filterColumnFixed<count>(group, stride, (m + 1) * macroblockWidth);
        }
    }

    // A row takes the weights of its half of the block (rows below
    // blockHeight / 2 the upper pair); a group that straddles the middle
    // mixes the two pairs lane by lane.
    template <int firstRow>
    void rowGroup(size_t j, uint16_t* rows0) const {
        constexpr int count = blockHeight - firstRow < 4 ? blockHeight - firstRow : 4;
        constexpr int middle = blockHeight / 2;
        constexpr int lowerLanes = (firstRow + 0 >= middle ? 0x03 : 0) | (firstRow + 1 >= middle ? 0x0c : 0) |
                                   (firstRow + 2 >= middle ? 0x30 : 0) | (firstRow + 3 >= middle ? 0xc0 : 0);
        uint16_t* const group = common::rowAddress(rows0, firstRow, stride);
        Int128 side[2] = {}, centre[2] = {};  // [between, right]
        for (size_t m = 0; m + 1 < columns; ++m) {
            if constexpr (coded) {
                const MacroblockCodes codes = readCodes<source>(sideInfo, j * pitch + m);
                const uint8_t* edgeCodes[2] = {codes.between, codes.right};
                for (int e = 0; e < 2; ++e) {
                    const Int128 pair = simd::blend16<lowerLanes>(
                        simd::broadcast32<Int128>(int32_t(pairs.pair[edgeCodes[e][0]])),
                        simd::broadcast32<Int128>(int32_t(pairs.pair[edgeCodes[e][1]])));
                    side[e] = pair & simd::broadcast32<Int128>(0xff);
                    centre[e] = simd::shiftRight32<8>(pair);
                }
            }
            filterColumn<count, !coded>(group, stride, m * macroblockWidth + blockWidth, side[0], centre[0]);
            filterColumn<count, !coded>(group, stride, (m + 1) * macroblockWidth, side[1], centre[1]);
        }
    }

    // Both passes, interleaved so that a macroblock row is still in cache
    // for its second pass: row j - 1 gets its vertical boundaries right after
    // its lower horizontal boundary j. The samples are those of running
    // pass 1 over the whole job first, since pass 2 of row j - 1 reads and
    // writes only that row's samples, which the later horizontal boundaries
    // (j + 1 onwards, rows (j + 1) * blockHeight - 2 and below) neither read
    // nor write.
    void run() const {
        for (size_t j = 1; j < rows; ++j) {
            rowBoundary(j);
            if (j >= 2) columnBoundaries(j - 1);
        }
    }
};

}  // namespace

template <EdgeBlockShape shape, EdgeWeightSource weights>
void smoothBlockEdges(DecodeJob* job) {
    // The member's codes are read only from a job that stores at least its
    // byte count per macroblock: the header that chose the member and the job
    // that sized the side-information area are separate host records, and a
    // two-byte member over a one-byte area would read past it. Otherwise (and
    // with no area at all) the fixed weights.
    constexpr unsigned kCodeBytes = static_cast<unsigned>(weights);
    if (weights != EdgeWeightSource::Fixed && (job->sideInfo == nullptr || job->sideInfoBytes < kCodeBytes)) {
        EdgeSmoother<shape, EdgeWeightSource::Fixed>(*job).run();
        return;
    }
    EdgeSmoother<shape, weights>(*job).run();
}

#define VANTORIX_INSTANTIATE_EDGE_SMOOTHING(shape, weights) \
    template void smoothBlockEdges<EdgeBlockShape::shape, EdgeWeightSource::weights>(DecodeJob*);
VANTORIX_EDGE_SMOOTHING_MEMBERS(VANTORIX_INSTANTIATE_EDGE_SMOOTHING)
#undef VANTORIX_INSTANTIATE_EDGE_SMOOTHING

}  // namespace vantorix::decoder
