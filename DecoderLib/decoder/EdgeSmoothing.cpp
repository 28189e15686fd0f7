// The smoothBlockEdges family, one template instantiated per block shape and
// weight source.
#include "decoder/EdgeSmoothing.h"

#include <tmmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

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

// One weight pair as it is applied: s to the two neighbours, c to the centre.
struct Weights {
    uint32_t side;
    uint32_t centre;
};

// The job's four coded pairs, or the fixed pair in all four when the member
// has no codes (then any code reads as fixed).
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

    Weights operator[](unsigned code) const {
        const uint16_t p = pair[code & 3u];
        return {uint32_t(p & 0xffu), uint32_t(p >> 8)};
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

// The same in 32 bits, low 16 bits kept, across the boundary between
// row[x0 - 1] and row[x0] (neighbours row[x0 - 2] and row[x0 + 1]).
inline void filterBoundary(uint16_t* row, size_t x0, Weights w) {
    const uint32_t a = row[x0 - 2], b = row[x0 - 1], c0 = row[x0], d = row[x0 + 1];
    row[x0 - 1] = uint16_t(((a + c0) * w.side + b * w.centre) >> 4);
    row[x0] = uint16_t(((d + b) * w.side + c0 * w.centre) >> 4);
}

template <EdgeBlockShape shape, EdgeWeightSource source>
void smooth(DecodeJob* job) {
    constexpr int blockWidth = BlockGeometry<shape>::width;
    constexpr int blockHeight = BlockGeometry<shape>::height;
    constexpr int macroblockWidth = 2 * blockWidth;
    constexpr int segmentWidth = source == EdgeWeightSource::TwoByte ? blockWidth / 2 : blockWidth;
    using Lanes = SegmentLanes<macroblockWidth, segmentWidth>;

    const size_t rows = job->macroblockRows;
    const size_t columns = job->macroblocksPerRow;
    const size_t stride = job->yStride;
    const size_t pitch = job->macroblockPitch;
    uint16_t* const plane = job->yPlane;
    const uint8_t* const sideInfo = job->sideInfo;
    if (rows < 2) return;
    const WeightPairs<source> pairs(*job);

    // Pass 1: boundary above macroblock row j, rows r - 1 and r.
    for (size_t j = 1; j < rows; ++j) {
        const size_t r = j * blockHeight;
        uint16_t* const rowA = plane + (r - 2) * stride;
        uint16_t* const rowB = plane + (r - 1) * stride;
        uint16_t* const rowC = plane + r * stride;
        uint16_t* const rowD = plane + (r + 1) * stride;
        for (size_t m = 0; m < columns; ++m) {
            __m128i weightLanes = _mm_set1_epi16(int16_t(pairs.pair[0]));
            if constexpr (source != EdgeWeightSource::Fixed) {
                const MacroblockCodes codes = readCodes<source>(sideInfo, j * pitch + m);
                weightLanes = _mm_setr_epi16(int16_t(pairs.pair[codes.top[0]]), int16_t(pairs.pair[codes.top[1]]),
                                             int16_t(pairs.pair[codes.top[2]]), int16_t(pairs.pair[codes.top[3]]), 0,
                                             0, 0, 0);
            }
            for (int g = 0; g < Lanes::groups; ++g) {
                __m128i group = weightLanes;
                if constexpr (source != EdgeWeightSource::Fixed) {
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

    // Pass 2: in the inner macroblock rows, the two vertical boundaries of
    // every macroblock but the last, one sample row at a time.
    if (rows < 3 || columns < 2) return;
    for (size_t j = 1; j + 1 < rows; ++j) {
        for (int y = 0; y < blockHeight; ++y) {
            uint16_t* const row = plane + (j * blockHeight + y) * stride;
            const int half = y < blockHeight / 2 ? 0 : 1;
            for (size_t m = 0; m + 1 < columns; ++m) {
                Weights between = pairs[0];
                Weights right = pairs[0];
                if constexpr (source != EdgeWeightSource::Fixed) {
                    const MacroblockCodes codes = readCodes<source>(sideInfo, j * pitch + m);
                    between = pairs[codes.between[half]];
                    right = pairs[codes.right[half]];
                }
                filterBoundary(row, m * macroblockWidth + blockWidth, between);
                filterBoundary(row, (m + 1) * macroblockWidth, right);
            }
        }
    }
}

}  // namespace

template <EdgeBlockShape shape, EdgeWeightSource weights>
void smoothBlockEdges(DecodeJob* job) {
    // The host passes a null side-information area only for frames without
    // side information; a coded member given one smooths with the fixed
    // weights rather than read through it.
    if (weights != EdgeWeightSource::Fixed && job->sideInfo == nullptr) {
        smooth<shape, EdgeWeightSource::Fixed>(job);
        return;
    }
    smooth<shape, weights>(job);
}

#define VANTORIX_INSTANTIATE_EDGE_SMOOTHING(shape, weights) \
    template void smoothBlockEdges<EdgeBlockShape::shape, EdgeWeightSource::weights>(DecodeJob*);
VANTORIX_EDGE_SMOOTHING_MEMBERS(VANTORIX_INSTANTIATE_EDGE_SMOOTHING)
#undef VANTORIX_INSTANTIATE_EDGE_SMOOTHING

const EdgeSmoothing smoothBlockEdgesTable[3][3] = {
    {smoothBlockEdges8x8Fixed, smoothBlockEdges8x8OneByte, smoothBlockEdges8x8TwoByte},
    {smoothBlockEdges12x12Fixed, smoothBlockEdges12x12OneByte, smoothBlockEdges12x12TwoByte},
    {smoothBlockEdges12x6Fixed, smoothBlockEdges12x6OneByte, smoothBlockEdges12x6TwoByte},
};

EdgeSmoothing selectSmoothBlockEdges(EdgeBlockShape shape, unsigned sideInfoBytes) {
    const unsigned s = unsigned(shape);
    if (s > 2 || sideInfoBytes > 2) return nullptr;
    return smoothBlockEdgesTable[s][sideInfoBytes];
}

}  // namespace vantorix::decoder
