// finishBlock: the colour finishing chain fused with the store of one run of
// 16 horizontally consecutive pixels into one of the ten pipeline formats.
//
// Two input forms run the same chain: the 16-bit form takes the samples as
// stored in the planes (Y unsigned, C1 and C2 signed; the Guided pipelines),
// the float form takes the same 16 pixels as two PixelBlocks of Y, C1, C2
// (the two luma-ratio pipeline families). Blocks converted exactly from
// 16-bit samples give, byte for byte, the 16-bit form's output.
//
// One member per format slot (ResourceFormat.h: pipelineFormatSlot): the
// template argument is the slot, 0..9. Each call writes exactly the 16 pixels
// at out in the slot's layout (the planar formats 16 values in each of the
// three planes, *context->planeSize pixels apart) and reads none of them; it
// reads 16 samples at each of y, c1, c2 (or the two blocks), the state and
// its output lookup table, and the 3D table when ApplyLut3D is set (a null
// table or a size outside 2..894 skips the 3D step). Reentrant,
// allocation-free.
//
// The chain itself is finishing/FinishChain.h; the members (one-run and pair
// forms) are explicitly instantiated in FinishBlock.cpp, so any translation
// unit may call them with only this header.
#pragma once

#include <array>
#include <cstdint>

#include "colour/PixelBlock.h"
#include "finishing/FinishContext.h"
#include "vantorix/ResourceFormat.h"

namespace vantorix::finishing {

using FinishBlock16 = void (*)(const FinishContext* context, uint8_t* out, const uint16_t* y, const int16_t* c1,
                               const int16_t* c2);
using FinishBlockFloat = void (*)(const FinishContext* context, uint8_t* out,
                                  const colour::PixelBlock* first8,
                                  const colour::PixelBlock* last8);

// 16-bit input form of the member of format slot Slot.
template <int Slot>
void finishBlock(const FinishContext* context, uint8_t* out, const uint16_t* y, const int16_t* c1,
                 const int16_t* c2);

// Float input form of the member of format slot Slot. first8 and last8 are
// only read.
template <int Slot>
void finishBlock(const FinishContext* context, uint8_t* out, const colour::PixelBlock* first8,
                 const colour::PixelBlock* last8);

// Pair forms: two runs in one call, run 0 (samples y0, c10, c20, or the
// blocks run0[0], run0[1]) stored at out0 and run 1 at out1, anywhere (two
// rows of a band, or neighbouring runs of a row). The same bytes as two
// one-run calls; the two runs go through each step together, which gives the
// processor twice the independent work between the chain's long latencies.
template <int Slot>
void finishPair(const FinishContext* context, uint8_t* out0, const uint16_t* y0, const int16_t* c10,
                const int16_t* c20, uint8_t* out1, const uint16_t* y1, const int16_t* c11, const int16_t* c21);
template <int Slot>
void finishPair(const FinishContext* context, uint8_t* out0, const colour::PixelBlock* run0, uint8_t* out1,
                const colour::PixelBlock* run1);

using FinishPair16 = void (*)(const FinishContext* context, uint8_t* out0, const uint16_t* y0, const int16_t* c10,
                              const int16_t* c20, uint8_t* out1, const uint16_t* y1, const int16_t* c11,
                              const int16_t* c21);
using FinishPairFloat = void (*)(const FinishContext* context, uint8_t* out0, const colour::PixelBlock* run0,
                                 uint8_t* out1, const colour::PixelBlock* run1);

// The members in slot order.
extern const std::array<FinishBlock16, kPipelineFormatCount> kFinishBlock16;
extern const std::array<FinishBlockFloat, kPipelineFormatCount> kFinishBlockFloat;
extern const std::array<FinishPair16, kPipelineFormatCount> kFinishPair16;
extern const std::array<FinishPairFloat, kPipelineFormatCount> kFinishPairFloat;

}  // namespace vantorix::finishing
