// The smoothBlockEdges family, one template instantiated per block shape and
// weight source. A raw-intrinsic kernel (SSE4.1 on 16- and 32-bit lanes), as
// the decoder's integer work is, not a user of the vector layer.
#include "decoder/EdgeSmoothing.h"

#include <smmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// ((a + c0) * s + b * c) >> 4 in 16-bit lanes, every step modulo 65536.
inline __m128i filterLanes(__m128i a, __m128i b, __m128i c0, __m128i side, __m128i centre) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(_mm_add_epi16(a, c0), side), _mm_mullo_epi16(b, centre));
    return _mm_srli_epi16(sum, 4);
}

// Pass 2 at one vertical boundary for `count` (2 or 4) consecutive rows,
// one row per 32-bit lane: with a, b | c0, d the samples at x0 - 2 .. x0 + 1,
//   b' = ((a + c0) * s + b * c) >> 4,   c0' = ((d + b) * s + c0 * c) >> 4
// in 32-bit arithmetic (exact for any 16-bit samples and 8-bit weights), the
// low 16 bits stored. side / centre hold each row's weights; unused when
// `fixedWeights` (s = 4, c = 8).
template <int count, bool fixedWeights>
inline void filterColumn(uint16_t* row0, size_t stride, size_t x0, __m128i side, __m128i centre) {
    static_assert(count == 2 || count == 4, "rows come in groups of 4 or 2");
    __m128i r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = i < count ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + size_t(i) * stride + x0 - 2))
                         : _mm_setzero_si128();
    // Transpose: lane i of a, b, c0, d is row i.
    const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]);
    const __m128i t1 = _mm_unpacklo_epi16(r[2], r[3]);
    const __m128i ab = _mm_unpacklo_epi32(t0, t1);
    const __m128i cd = _mm_unpackhi_epi32(t0, t1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_unpacklo_epi16(ab, zero);
    const __m128i b = _mm_unpackhi_epi16(ab, zero);
    const __m128i c0 = _mm_unpacklo_epi16(cd, zero);
    const __m128i d = _mm_unpackhi_epi16(cd, zero);
    __m128i newB, newC;
    if constexpr (fixedWeights) {
        newB = _mm_add_epi32(_mm_slli_epi32(_mm_add_epi32(a, c0), 2), _mm_slli_epi32(b, 3));
        newC = _mm_add_epi32(_mm_slli_epi32(_mm_add_epi32(d, b), 2), _mm_slli_epi32(c0, 3));
    } else {
        newB = _mm_add_epi32(_mm_mullo_epi32(_mm_add_epi32(a, c0), side), _mm_mullo_epi32(b, centre));
        newC = _mm_add_epi32(_mm_mullo_epi32(_mm_add_epi32(d, b), side), _mm_mullo_epi32(c0, centre));
    }
    // Each row's two new samples as one 32-bit value: b' low, c0' high.
    const __m128i pairs = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(newB, 4), _mm_set1_epi32(0xffff)),
                                       _mm_slli_epi32(_mm_srli_epi32(newC, 4), 16));
    auto store = [&](int i, int32_t value) { std::memcpy(row0 + size_t(i) * stride + x0 - 1, &value, sizeof value); };
    store(0, _mm_cvtsi128_si32(pairs));
    store(1, _mm_extract_epi32(pairs, 1));
    if constexpr (count == 4) {
        store(2, _mm_extract_epi32(pairs, 2));
        store(3, _mm_extract_epi32(pairs, 3));
    }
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
        uint16_t* const rowA = plane + (r - 2) * stride;
        uint16_t* const rowB = plane + (r - 1) * stride;
        uint16_t* const rowC = plane + r * stride;
        uint16_t* const rowD = plane + (r + 1) * stride;
        __m128i weightLanes = _mm_set1_epi16(int16_t(pairs.pair[0]));
        for (size_t m = 0; m < columns; ++m) {
            if constexpr (coded) {
                const MacroblockCodes codes = readCodes<source>(sideInfo, j * pitch + m);
                weightLanes = _mm_setr_epi16(int16_t(pairs.pair[codes.top[0]]), int16_t(pairs.pair[codes.top[1]]),
                                             int16_t(pairs.pair[codes.top[2]]), int16_t(pairs.pair[codes.top[3]]), 0,
                                             0, 0, 0);
            }
            for (int g = 0; g < Lanes::groups; ++g) {
                __m128i group = weightLanes;
                if constexpr (coded) {
                    group = _mm_shuffle_epi8(weightLanes,
                                             _mm_load_si128(reinterpret_cast<const __m128i*>(Lanes::masks[g].data())));
                }
                const __m128i side = _mm_and_si128(group, _mm_set1_epi16(0xff));
                const __m128i centre = _mm_srli_epi16(group, 8);
                const size_t x = m * macroblockWidth + 8 * g;
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowA + x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowB + x));
                const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowC + x));
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowD + x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(rowB + x), filterLanes(a, b, c0, side, centre));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(rowC + x), filterLanes(d, c0, b, side, centre));
            }
        }
    }

    // Pass 2 of inner macroblock row j: in every macroblock but the last,
    // the edge between the two blocks and the right edge. Four rows at a
    // time (the last group of a 6-row block is two rows), each group along
    // the whole row before the next, so that the rows in flight stay few
    // (plane rows are often a power of two apart).
    void columnBoundaries(size_t j) const {
        uint16_t* const rows0 = plane + j * blockHeight * stride;
        rowGroup<0>(j, rows0);
        rowGroup<4>(j, rows0);
        if constexpr (blockHeight == 12) rowGroup<8>(j, rows0);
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
        uint16_t* const group = rows0 + size_t(firstRow) * stride;
        __m128i side[2] = {}, centre[2] = {};  // [between, right]
        for (size_t m = 0; m + 1 < columns; ++m) {
            if constexpr (coded) {
                const MacroblockCodes codes = readCodes<source>(sideInfo, j * pitch + m);
                const uint8_t* edgeCodes[2] = {codes.between, codes.right};
                for (int e = 0; e < 2; ++e) {
                    const __m128i pair =
                        _mm_blend_epi16(_mm_set1_epi32(int32_t(pairs.pair[edgeCodes[e][0]])),
                                        _mm_set1_epi32(int32_t(pairs.pair[edgeCodes[e][1]])), lowerLanes);
                    side[e] = _mm_and_si128(pair, _mm_set1_epi32(0xff));
                    centre[e] = _mm_srli_epi32(pair, 8);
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
