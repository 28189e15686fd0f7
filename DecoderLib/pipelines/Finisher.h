// The finisher policy of the pipeline walks: what a walk hands each run of
// 16 output pixels to. The shipped members use FinishBlockMember, the
// finishBlock and finishPair members of their own format slot; a test can put
// another policy in its place to see which values a walk passes where.
//
// A finisher is a callable with the two forms of finishBlock:
//   (context, out, y, c1, c2)          16 samples at each pointer
//   (context, out, first8, last8)      pixels 0-7 and 8-15 as PixelBlocks
// and writes (at most) the 16 pixels at out. One that also has the pair forms
// of finishPair as pair(...) declares kFinishesPairs; the walks hand it two
// runs at once through finishTwo, and any other finisher gets the two runs
// one after the other (run 0 first).
#pragma once

#include <cstdint>

#include "colour/PixelBlock.h"
#include "common/Attributes.h"
#include "finishing/FinishBlock.h"

namespace vantorix::pipelines {

template <int Slot>
struct FinishBlockMember {
    static constexpr bool kFinishesPairs = true;

    VANTORIX_INLINE void operator()(const finishing::FinishContext* context, uint8_t* out, const uint16_t* y,
                                    const int16_t* c1, const int16_t* c2) const {
        finishing::finishBlock<Slot>(context, out, y, c1, c2);
    }
    VANTORIX_INLINE void operator()(const finishing::FinishContext* context, uint8_t* out,
                                    const colour::PixelBlock* first8,
                                    const colour::PixelBlock* last8) const {
        finishing::finishBlock<Slot>(context, out, first8, last8);
    }
    VANTORIX_INLINE void pair(const finishing::FinishContext* context, uint8_t* out0, const uint16_t* y0,
                              const int16_t* c10, const int16_t* c20, uint8_t* out1, const uint16_t* y1,
                              const int16_t* c11, const int16_t* c21) const {
        finishing::finishPair<Slot>(context, out0, y0, c10, c20, out1, y1, c11, c21);
    }
    VANTORIX_INLINE void pair(const finishing::FinishContext* context, uint8_t* out0, const colour::PixelBlock* run0,
                              uint8_t* out1, const colour::PixelBlock* run1) const {
        finishing::finishPair<Slot>(context, out0, run0, out1, run1);
    }
};

namespace detail {
template <class F, class = void>
struct FinishesPairs {
    static constexpr bool value = false;
};
template <class F>
struct FinishesPairs<F, decltype(void(F::kFinishesPairs))> {
    static constexpr bool value = F::kFinishesPairs;
};
}  // namespace detail

// Two runs of 16-bit samples: run 0 at out0, run 1 at out1.
template <class Finisher>
VANTORIX_INLINE void finishTwo(const Finisher& finish, const finishing::FinishContext* context, uint8_t* out0,
                               const uint16_t* y0, const int16_t* c10, const int16_t* c20, uint8_t* out1,
                               const uint16_t* y1, const int16_t* c11, const int16_t* c21) {
    if constexpr (detail::FinishesPairs<Finisher>::value) {
        finish.pair(context, out0, y0, c10, c20, out1, y1, c11, c21);
    } else {
        finish(context, out0, y0, c10, c20);
        finish(context, out1, y1, c11, c21);
    }
}

// Two runs of blocks (run0[0], run0[1] and run1[0], run1[1]).
template <class Finisher>
VANTORIX_INLINE void finishTwo(const Finisher& finish, const finishing::FinishContext* context, uint8_t* out0,
                               const colour::PixelBlock* run0, uint8_t* out1, const colour::PixelBlock* run1) {
    if constexpr (detail::FinishesPairs<Finisher>::value) {
        finish.pair(context, out0, run0, out1, run1);
    } else {
        finish(context, out0, &run0[0], &run0[1]);
        finish(context, out1, &run1[0], &run1[1]);
    }
}

}  // namespace vantorix::pipelines
