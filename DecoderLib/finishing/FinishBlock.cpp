// Placeholder members: the finishing chain is not part of this build yet, so
// every member writes nothing.
#include "finishing/FinishBlock.h"

namespace vantorix::finishing {

template <int Slot>
void finishBlock(const FinishContext*, uint8_t*, const uint16_t*, const int16_t*, const int16_t*) {}

template <int Slot>
void finishBlock(const FinishContext*, uint8_t*, const reconstruction::PixelBlock*,
                 const reconstruction::PixelBlock*) {}

const FinishBlock16 kFinishBlock16[kPipelineFormatCount] = {
    &finishBlock<0>, &finishBlock<1>, &finishBlock<2>, &finishBlock<3>, &finishBlock<4>,
    &finishBlock<5>, &finishBlock<6>, &finishBlock<7>, &finishBlock<8>, &finishBlock<9>};
const FinishBlockFloat kFinishBlockFloat[kPipelineFormatCount] = {
    &finishBlock<0>, &finishBlock<1>, &finishBlock<2>, &finishBlock<3>, &finishBlock<4>,
    &finishBlock<5>, &finishBlock<6>, &finishBlock<7>, &finishBlock<8>, &finishBlock<9>};

}  // namespace vantorix::finishing
