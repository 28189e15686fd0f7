// The twenty finishBlock members: both input forms of every format slot run
// the one chain of FinishChain.h. The 16-bit form converts its samples exactly
// (Y zero-extended, C1 and C2 sign-extended, no offset or scale) into the
// same two blocks that loadPlaneBlock gives the float form's callers.
#include "finishing/FinishBlock.h"

#include "colour/PlaneBlockLoader.h"
#include "finishing/FinishChain.h"
#include "finishing/FormatTraits.h"

namespace vantorix::finishing {

template <int Slot>
void finishBlock(const FinishContext* context, uint8_t* out, const uint16_t* y, const int16_t* c1,
                 const int16_t* c2) {
    colour::PixelBlock first8, last8;
    colour::loadPlaneBlock(&first8, &last8, y, c1, c2);
    finishRun<Slot>(context, out, first8, last8);
}

template <int Slot>
void finishBlock(const FinishContext* context, uint8_t* out, const colour::PixelBlock* first8,
                 const colour::PixelBlock* last8) {
    finishRun<Slot>(context, out, *first8, *last8);
}

#define VANTORIX_FINISH_BLOCK_MEMBERS(Slot)                                                                  \
    template void finishBlock<Slot>(const FinishContext*, uint8_t*, const uint16_t*, const int16_t*,         \
                                    const int16_t*);                                                         \
    template void finishBlock<Slot>(const FinishContext*, uint8_t*, const colour::PixelBlock*,               \
                                    const colour::PixelBlock*);
VANTORIX_FOR_EACH_FORMAT_SLOT(VANTORIX_FINISH_BLOCK_MEMBERS)
#undef VANTORIX_FINISH_BLOCK_MEMBERS

// The members in slot order.
const std::array<FinishBlock16, kPipelineFormatCount> kFinishBlock16 =
    slotTable<FinishBlock16>([](auto slot) -> FinishBlock16 { return &finishBlock<decltype(slot)::value>; });
const std::array<FinishBlockFloat, kPipelineFormatCount> kFinishBlockFloat =
    slotTable<FinishBlockFloat>([](auto slot) -> FinishBlockFloat { return &finishBlock<decltype(slot)::value>; });

}  // namespace vantorix::finishing
