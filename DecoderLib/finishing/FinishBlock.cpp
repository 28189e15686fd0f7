// The twenty finishBlock members: both input forms of every format slot run
// the one chain of FinishChain.h. The 16-bit form converts its samples exactly
// (Y zero-extended, C1 and C2 sign-extended, no offset or scale) into the
// same two blocks that loadPlaneBlock gives the float form's callers.
#include "finishing/FinishBlock.h"

#include "finishing/FinishChain.h"
#include "colour/PlaneBlockLoader.h"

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

#define VANTORIX_FINISH_BLOCK_MEMBERS(Slot)                                                                     \
    template void finishBlock<Slot>(const FinishContext*, uint8_t*, const uint16_t*, const int16_t*,            \
                                    const int16_t*);                                                            \
    template void finishBlock<Slot>(const FinishContext*, uint8_t*, const colour::PixelBlock*,          \
                                    const colour::PixelBlock*);
VANTORIX_FINISH_BLOCK_MEMBERS(0)
VANTORIX_FINISH_BLOCK_MEMBERS(1)
VANTORIX_FINISH_BLOCK_MEMBERS(2)
VANTORIX_FINISH_BLOCK_MEMBERS(3)
VANTORIX_FINISH_BLOCK_MEMBERS(4)
VANTORIX_FINISH_BLOCK_MEMBERS(5)
VANTORIX_FINISH_BLOCK_MEMBERS(6)
VANTORIX_FINISH_BLOCK_MEMBERS(7)
VANTORIX_FINISH_BLOCK_MEMBERS(8)
VANTORIX_FINISH_BLOCK_MEMBERS(9)
#undef VANTORIX_FINISH_BLOCK_MEMBERS

const FinishBlock16 kFinishBlock16[kPipelineFormatCount] = {
    &finishBlock<0>, &finishBlock<1>, &finishBlock<2>, &finishBlock<3>, &finishBlock<4>,
    &finishBlock<5>, &finishBlock<6>, &finishBlock<7>, &finishBlock<8>, &finishBlock<9>};
const FinishBlockFloat kFinishBlockFloat[kPipelineFormatCount] = {
    &finishBlock<0>, &finishBlock<1>, &finishBlock<2>, &finishBlock<3>, &finishBlock<4>,
    &finishBlock<5>, &finishBlock<6>, &finishBlock<7>, &finishBlock<8>, &finishBlock<9>};

}  // namespace vantorix::finishing
