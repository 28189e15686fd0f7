// The finisher policy of the pipeline walks: what a walk hands each run of
// 16 output pixels to. The shipped members use FinishBlockMember, the
// finishBlock member of their own format slot; a test can put another policy
// in its place to see which values a walk passes where.
//
// A finisher is a callable with the two forms of finishBlock:
//   (context, out, y, c1, c2)          16 samples at each pointer
//   (context, out, first8, last8)      pixels 0-7 and 8-15 as PixelBlocks
// and writes (at most) the 16 pixels at out.
#pragma once

#include <cstdint>

#include "colour/PixelBlock.h"
#include "common/Attributes.h"
#include "finishing/FinishBlock.h"

namespace vantorix::pipelines {

template <int Slot>
struct FinishBlockMember {
    VANTORIX_INLINE void operator()(const finishing::FinishContext* context, uint8_t* out, const uint16_t* y,
                                    const int16_t* c1, const int16_t* c2) const {
        finishing::finishBlock<Slot>(context, out, y, c1, c2);
    }
    VANTORIX_INLINE void operator()(const finishing::FinishContext* context, uint8_t* out,
                                    const colour::PixelBlock* first8,
                                    const colour::PixelBlock* last8) const {
        finishing::finishBlock<Slot>(context, out, first8, last8);
    }
};

}  // namespace vantorix::pipelines
