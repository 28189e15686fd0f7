// Plain scalar statement of the de-squeeze resampler: the stored filters as tabulated, and the
// documented evaluation order per output row and lane.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "reconstruction/DesqueezeResampler.h"
#include "tests/colour/ScalarKnee.h"

namespace vantorix::reconstruction::reference {

// ---------------------------------------------------------------------------
// Independent statement of the stored filters: per mode and output row, the
// (input offset, weight) taps as tabulated.

struct Tap {
    // Rows relative to the input row that starts the group; negative offsets reach above it.
    int offset;
    // Kept in double so that one table serves both sums: resample narrows it to float for the
    // stored result and uses it unrounded for the check sum.
    double weight;
};

// One group turns den input rows into num output rows, so 4:3 reads around four rows and yields
// three.
struct ModeFilter {
    int den, num;
    int firstOffset, lastOffset;  // input rows read
    // One tap list per output row, in ascending offset. Lists may skip an offset: 5:3 row 0 goes
    // from 1 to 3.
    std::vector<std::vector<Tap>> rows;
};

// The table is built once, on first use, and initialisation of a function-local static is
// thread-safe, so concurrent callers can share the returned reference. The index is not checked,
// and entry 0 has no tap rows, so resample needs a mode from 1 to 6.
inline const ModeFilter& filterOf(int mode) {
    static const ModeFilter filters[7] = {
        {1, 1, 0, 0, {}},
        {4, 3, -2, 5,
         {{{-2, -0.0293}, {-1, 0.07389}, {0, 0.72023}, {1, 0.29642}, {2, -0.06124}},
          {{-1, -0.00319}, {0, -0.0445}, {1, 0.54769}, {2, 0.54769}, {3, -0.0445}, {4, -0.00319}},
          {{1, -0.06124}, {2, 0.29642}, {3, 0.72023}, {4, 0.07389}, {5, -0.0293}}}},
        {3, 2, -2, 4,
         {{{-2, -0.04204}, {-1, 0.09304}, {0, 0.62324}, {1, 0.37838}, {2, -0.04747}, {3, -0.00515}},
          {{-1, -0.00515}, {0, -0.04747}, {1, 0.37838}, {2, 0.62324}, {3, 0.09304}, {4, -0.04204}}}},
        {8, 5, -2, 9,
         {{{-2, -0.046053}, {-1, 0.101086}, {0, 0.575803}, {1, 0.408028}, {2, -0.021587}, {3, -0.017277}},
          {{-1, -0.006147}, {0, -0.047209}, {1, 0.300045}, {2, 0.612984}, {3, 0.194268}, {4, -0.053303},
           {5, -0.000638}},
          {{1, -0.03202}, {2, 0.027754}, {3, 0.504266}, {4, 0.504266}, {5, 0.027754}, {6, -0.03202}},
          {{2, -0.000638}, {3, -0.053303}, {4, 0.194268}, {5, 0.612984}, {6, 0.300045}, {7, -0.047209},
           {8, -0.006147}},
          {{4, -0.017277}, {5, -0.021587}, {6, 0.408028}, {7, 0.575803}, {8, 0.101086}, {9, -0.046053}}}},
        {5, 3, -2, 6,
         {{{-2, -0.04731}, {-1, 0.10527}, {0, 0.54727}, {1, 0.42108}, {3, -0.02632}},
          {{-1, -0.00674}, {0, -0.04665}, {1, 0.25686}, {2, 0.59307}, {3, 0.25686}, {4, -0.04665}, {5, -0.00674}},
          {{1, -0.02632}, {3, 0.42108}, {4, 0.54727}, {5, 0.10527}, {6, -0.04731}}}},
        {9, 5, -2, 12,
         {{{-2, -0.00185}, {-1, -0.04701}, {0, 0.11127}, {1, 0.4961}, {2, 0.43428}, {3, 0.0475}, {4, -0.04029}},
          {{0, -0.00776}, {1, -0.04509}, {2, 0.18818}, {3, 0.53647}, {4, 0.35737}, {6, -0.02917}},
          {{2, -0.01739}, {3, -0.03043}, {4, 0.27262}, {5, 0.55039}, {6, 0.27262}, {7, -0.03043}, {8, -0.01739}},
          {{4, -0.02917}, {6, 0.35737}, {7, 0.53647}, {8, 0.18818}, {9, -0.04509}, {10, -0.00776}},
          {{6, -0.04029}, {7, 0.0475}, {8, 0.43428}, {9, 0.4961}, {10, 0.11127}, {11, -0.04701}, {12, -0.00185}}}},
        {2, 1, -3, 4,
         {{{-3, -0.00886}, {-2, -0.04194}, {-1, 0.1165}, {0, 0.4343}, {1, 0.4343}, {2, 0.1165}, {3, -0.04194},
           {4, -0.00886}}}},
    };
    return filters[mode];
}

// ---------------------------------------------------------------------------
// Scalar evaluation: the kernel's documented order (products in ascending
// offset, accumulated from the first product), and a double-precision sum of
// the tabulated weights for the "within 1" check.

template <class Sample>
struct SampleRange;
// The primary template has no definition, so a sample type other than these two fails to compile.
template <>
struct SampleRange<uint16_t> {
    static constexpr int kMin = 0, kMax = 65535;
};
template <>
struct SampleRange<int16_t> {
    static constexpr int kMin = -32768, kMax = 32767;
};

// Five rows of 16 lanes, enough for the largest num in the table. resample fills exact and finite
// only for rows below the mode's num, so the rest must not be read.
struct Expected {
    ResampledRows rows;
    // Neither rounded nor clamped; a caller has to clamp before comparing with stored samples.
    double exact[5][16];   // double-precision sums
    // The float sum can overflow where the double one does not, so exact is comparable only where
    // this is true.
    bool finite[5][16];    // whether the float sum is finite
};

// The sample type picks the curve form: unsigned samples take the luma form, signed ones the
// chroma form. A null curve leaves the value as it is.
template <class Sample>
inline float bendRef(float v, const KneeCurve* curve) {
    if (!curve) return v;
    return std::is_same_v<Sample, uint16_t> ? test::reference::kneeLuma(v, *curve) : test::reference::kneeChroma(v, *curve);
}

// Expects minRow <= row <= maxRow, because each offset is clamped on one side only.
template <class Sample>
inline Expected resample(const ResampledRows& before, const Sample* src, int stride, int row, int minRow,
                           int maxRow, int mode, const KneeCurve* curve) {
    Expected e;
    // Starting from the caller's contents keeps rows num and up unchanged, so comparing the whole
    // buffer also exposes stray writes.
    e.rows = before;
    const ModeFilter& f = filterOf(mode);
    for (int i = 0; i < f.num; ++i) {
        for (int j = 0; j < 16; ++j) {
            float s = 0;
            double d = 0;
            bool first = true;
            for (const Tap& tap : f.rows[i]) {
                int r = row + tap.offset;
                // Edge rows repeat: with row 9 and maxRow 19, offsets 11 and 12 give rows 20 and
                // 21, and both read row 19.
                if (tap.offset < 0) r = std::max(r, minRow);
                else r = std::min(r, maxRow);
                const float v = bendRef<Sample>(float(src[ptrdiff_t(r) * stride + j]), curve);
                const float p = float(tap.weight) * v;
                // Float addition is not associative, so another order could round differently and
                // break an exact comparison.
                s = first ? p : s + p;
                first = false;
                d += tap.weight * double(v);
            }
            int stored;
            // std::clamp passes NaN through and converting NaN to int is undefined, so NaN is
            // mapped to the minimum first. Infinities clamp normally.
            if (std::isnan(s)) stored = SampleRange<Sample>::kMin;
            else stored = int(std::nearbyint(std::clamp(s, float(SampleRange<Sample>::kMin),
                                                         float(SampleRange<Sample>::kMax))));
            e.exact[i][j] = d;
            e.finite[i][j] = std::isfinite(s);
            reinterpret_cast<Sample*>(e.rows.samples[i])[j] = Sample(stored);
        }
    }
    return e;
}

}  // namespace vantorix::reconstruction::reference
