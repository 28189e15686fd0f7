// The finishBlock and finishPair members: both input forms of every format
// slot run the one chain of FinishChain.h. The 16-bit form converts its samples exactly
// (Y zero-extended, C1 and C2 sign-extended, no offset or scale) into the
// same two blocks that loadPlaneBlock gives the float form's callers.
#include "finishing/FinishBlock.h"

#include "colour/PlaneBlockLoader.h"
#include "common/Attributes.h"
#include "finishing/FinishChain.h"
#include "finishing/FormatTraits.h"

namespace vantorix::finishing {

template <int Slot>
void finishBlock(const FinishContext* context, uint8_t* out, const uint16_t* y, const int16_t* c1,
                 const int16_t* c2) {
    colour::PixelBlock block[2];
    colour::loadPlaneBlock(&block[0], &block[1], y, c1, c2);
    uint8_t* const outs[1] = {out};
    finishRuns<Slot, 1>(context, outs, block);
}

// The caller's blocks channel by channel, each one 32-byte move: a copy of
// the whole aggregate goes through memory in 16-byte pieces, which the
// chain's 32-byte reads cannot take from the store buffer.
VANTORIX_INLINE void copyBlock(colour::PixelBlock& to, const colour::PixelBlock& from) {
    for (int c = 0; c < 3; ++c) to.channel[c] = simd::load<simd::Float8>(&from.channel[c]);
}

template <int Slot>
void finishBlock(const FinishContext* context, uint8_t* out, const colour::PixelBlock* first8,
                 const colour::PixelBlock* last8) {
    colour::PixelBlock block[2];
    copyBlock(block[0], *first8);
    copyBlock(block[1], *last8);
    uint8_t* const outs[1] = {out};
    finishRuns<Slot, 1>(context, outs, block);
}

template <int Slot>
void finishPair(const FinishContext* context, uint8_t* out0, const uint16_t* y0, const int16_t* c10,
                const int16_t* c20, uint8_t* out1, const uint16_t* y1, const int16_t* c11, const int16_t* c21) {
    colour::PixelBlock block[4];
    colour::loadPlaneBlock(&block[0], &block[1], y0, c10, c20);
    colour::loadPlaneBlock(&block[2], &block[3], y1, c11, c21);
    uint8_t* const outs[2] = {out0, out1};
    finishRuns<Slot, 2>(context, outs, block);
}

template <int Slot>
void finishPair(const FinishContext* context, uint8_t* out0, const colour::PixelBlock* run0, uint8_t* out1,
                const colour::PixelBlock* run1) {
    colour::PixelBlock block[4];
    copyBlock(block[0], run0[0]);
    copyBlock(block[1], run0[1]);
    copyBlock(block[2], run1[0]);
    copyBlock(block[3], run1[1]);
    uint8_t* const outs[2] = {out0, out1};
    finishRuns<Slot, 2>(context, outs, block);
}

#define VANTORIX_FINISH_BLOCK_MEMBERS(Slot)                                                                  \
    template void finishBlock<Slot>(const FinishContext*, uint8_t*, const uint16_t*, const int16_t*,         \
                                    const int16_t*);                                                         \
    template void finishBlock<Slot>(const FinishContext*, uint8_t*, const colour::PixelBlock*,               \
                                    const colour::PixelBlock*);                                              \
    template void finishPair<Slot>(const FinishContext*, uint8_t*, const uint16_t*, const int16_t*,          \
                                   const int16_t*, uint8_t*, const uint16_t*, const int16_t*, const int16_t*); \
    template void finishPair<Slot>(const FinishContext*, uint8_t*, const colour::PixelBlock*, uint8_t*,      \
                                   const colour::PixelBlock*);
VANTORIX_FOR_EACH_FORMAT_SLOT(VANTORIX_FINISH_BLOCK_MEMBERS)
#undef VANTORIX_FINISH_BLOCK_MEMBERS

// The members in slot order.
const std::array<FinishBlock16, kPipelineFormatCount> kFinishBlock16 =
    slotTable<FinishBlock16>([](auto slot) -> FinishBlock16 { return &finishBlock<decltype(slot)::value>; });
const std::array<FinishBlockFloat, kPipelineFormatCount> kFinishBlockFloat =
    slotTable<FinishBlockFloat>([](auto slot) -> FinishBlockFloat { return &finishBlock<decltype(slot)::value>; });
const std::array<FinishPair16, kPipelineFormatCount> kFinishPair16 =
    slotTable<FinishPair16>([](auto slot) -> FinishPair16 { return &finishPair<decltype(slot)::value>; });
const std::array<FinishPairFloat, kPipelineFormatCount> kFinishPairFloat =
    slotTable<FinishPairFloat>([](auto slot) -> FinishPairFloat { return &finishPair<decltype(slot)::value>; });

}  // namespace vantorix::finishing
