// The colour finishing chain of one run of 16 pixels, written once for every
// format slot and both input forms of finishBlock: the 16-bit form converts
// its samples exactly and then runs this same code on the two blocks, so the
// two forms cannot drift apart.
//
// Steps, on both 8-pixel blocks (single precision, one rounding per
// operation, left to right in the order shown; clamp(x, lo, hi) = max(min(x, hi), lo) with
// the layer's min/max in that operand order, so a NaN becomes the upper bound):
//  2. HighlightChromaRolloff: d = Y − rolloffLumaOffset;
//     i = clamp((d − start)·rate, 0, 1); w = clamp(weightBase + weightGain·i, 0, 1);
//     C1 = (c1PerLuma·d − C1)·w + C1; C2 = (c2PerLuma·d − C2)·w + C2.
//  3. RGB, k0 = rgbOwnWeight, k1 = rgbCrossWeight:
//     R = (Y + k1·C1) + k0·C2; B = (Y + k0·C1) + k1·C2;
//     G = (Y + k1·C1) + k1·C2, but Y + k1·(C1 + C2) in RgbU16 and RgbU16Planar;
//     each clamp(x, 0, rgbCeiling).
//  4. Unless KneeCurveOnPlanes is set in the state's own flags: the luma form
//     of the knee curve per channel, then clamp(x, 0, kneeCeiling).
//  5. HighlightReconstruction: reconstructHighlights (gains included, no
//     bounds); otherwise x = min(gain·x + offset, gainCeiling) per channel.
//  6. cornerTransform with primaryCorners; with CornerTransformBlend the
//     blend of the primary (a) and secondary (b) transforms of the same block.
//  7. MixAndExpandRange or ApplyLut3D set: float route, else integer route.
//  8–12. Float route: x·lutScale (the state's own); lookupLutLinear
//     (InterpolateOutputLut) or lookupLutNearest with scale 1; with
//     MixAndExpandRange the channel mix and range expansion
//     a' = (a + m·((b − a) − (a − c)))·(256/219) + (−16/219) for (a, b, c) =
//     (R, G, B), (G, B, R), (B, R, G); with ApplyLut3D the 3D table; packDirect.
//  13. Integer route: packLut with the unscaled values.
// The flags word is read once per call; every choice inside a block is a
// lane-wise select or min/max. Runs on the plain integer road (roll-off,
// highlight rebuild, blend, mix and 3D table all off) take members compiled
// for that word, with the knee on or off, whose steps run without a test; the
// general member tests each step's bit in the word read on entry. Both are
// the same code (runChain), so they give the same bytes.
//
// ApplyLut3D with a null table or a size outside 2..894 skips the 3D step
// (the route stays the float route): such a table cannot be read safely.
#pragma once

#include <cstdint>

#include "colour/KneeCurve.h"
#include "colour/PixelBlock.h"
#include "common/Attributes.h"
#include "finishing/CornerTransform.h"
#include "finishing/FinishContext.h"
#include "finishing/HighlightReconstruction.h"
#include "finishing/Lut3D.h"
#include "finishing/LutPackers.h"
#include "finishing/OutputLookup.h"
#include "finishing/PixelPackers.h"
#include "simd/VectorLayer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::finishing {

// Sizes of a 3D table that the chain applies: at least 2 nodes per axis, and
// node indices 3·N³ within the signed 32-bit range.
inline constexpr uint32_t kLut3DMinSize = 2;
inline constexpr uint32_t kLut3DMaxSize = 894;

VANTORIX_INLINE bool lut3DUsable(const float* lut3d, uint32_t size) {
    return lut3d != nullptr && size >= kLut3DMinSize && size <= kLut3DMaxSize;
}

namespace chain {

using simd::Float8;

// The chain's clamp, max(min(x, hi), lo): a NaN becomes the upper bound.
VANTORIX_INLINE Float8 clamp(Float8 x, Float8 lo, Float8 hi) { return simd::clampNanToHigh(x, lo, hi); }

VANTORIX_INLINE Float8 broadcast(float x) { return simd::broadcast<Float8>(x); }

// Step 2 on one block (channels Y, C1, C2).
VANTORIX_INLINE void rolloff(colour::PixelBlock& block, const ProcessingState& s) {
    using namespace simd;
    const HighlightRolloffParams& p = s.rolloff;
    const Float8 d = sub(block.channel[0], broadcast(s.rolloffLumaOffset));
    const Float8 i = clamp(mul(sub(d, broadcast(p.start)), broadcast(p.rate)), VecZero, VecOne);
    const Float8 w = clamp(add(broadcast(p.weightBase), mul(broadcast(p.weightGain), i)), VecZero, VecOne);
    const Float8 c1 = block.channel[1], c2 = block.channel[2];
    block.channel[1] = add(mul(sub(mul(broadcast(p.c1PerLuma), d), c1), w), c1);
    block.channel[2] = add(mul(sub(mul(broadcast(p.c2PerLuma), d), c2), w), c2);
}

// Step 3 on one block: Y, C1, C2 become R, G, B. JointGreenSum selects the
// G association Y + k1·(C1 + C2).
template <bool JointGreenSum>
VANTORIX_INLINE void toRgb(colour::PixelBlock& block, const ChainConstants& k) {
    using namespace simd;
    const Float8 k0 = k.rgbOwnWeight, k1 = k.rgbCrossWeight, ceiling = k.rgbCeiling;
    const Float8 y = block.channel[0], c1 = block.channel[1], c2 = block.channel[2];
    const Float8 r = add(add(y, mul(k1, c1)), mul(k0, c2));
    const Float8 g = JointGreenSum ? add(y, mul(k1, add(c1, c2))) : add(add(y, mul(k1, c1)), mul(k1, c2));
    const Float8 b = add(add(y, mul(k0, c1)), mul(k1, c2));
    block.channel[0] = clamp(r, VecZero, ceiling);
    block.channel[1] = clamp(g, VecZero, ceiling);
    block.channel[2] = clamp(b, VecZero, ceiling);
}

// Step 4 on one block.
// A block whose channels all lie below the threshold takes the linear part
// alone: the same lanes as kneeLuma, which selects it there, without
// working out the quadratic part that no lane would keep.
VANTORIX_INLINE void knee(colour::PixelBlock& block, const colour::KneeCurveParams& curve, Float8 ceiling) {
    using namespace simd;
    const Float8 r = block.channel[0], g = block.channel[1], b = block.channel[2];
    if (allLanes(bitAnd(bitAnd(cmpLt(r, curve.threshold), cmpLt(g, curve.threshold)), cmpLt(b, curve.threshold)))) {
        for (int c = 0; c < 3; ++c)
            block.channel[c] = clamp(add(mul(block.channel[c], curve.lowSlope), curve.lowOffset), VecZero, ceiling);
        return;
    }
    for (int c = 0; c < 3; ++c)
        block.channel[c] = clamp(colour::kneeLuma(block.channel[c], curve), VecZero, ceiling);
}

// Step 5 without HighlightReconstruction, on one block.
VANTORIX_INLINE void gains(colour::PixelBlock& block, const ChainConstants& k) {
    using namespace simd;
    for (int c = 0; c < 3; ++c)
        block.channel[c] = min(add(mul(k.channelGains[c], block.channel[c]), k.channelOffsets[c]), k.gainCeiling);
}

// Step 10 on one block.
VANTORIX_INLINE void mixAndExpand(colour::PixelBlock& block, Float8 m) {
    using namespace simd;
    const Float8 r = block.channel[0], g = block.channel[1], b = block.channel[2];
    const auto mixed = [m](Float8 a, Float8 next, Float8 prev) {
        return add(mul(add(a, mul(m, sub(sub(next, a), sub(a, prev)))), VecRangeExpandScale), VecRangeExpandOffset);
    };
    block.channel[0] = mixed(r, g, b);
    block.channel[1] = mixed(g, b, r);
    block.channel[2] = mixed(b, r, g);
}

}  // namespace chain

namespace chain {

// The flag tests of one member of the chain. Known::word holds the flag bits
// whose values the member is specialised for, as Known::mask marks; the other
// bits are tested in the word read on entry. The fully general member knows
// nothing (mask 0); the specialised ones run without a test (and without a
// branch) in the steps whose bits they know.
template <uint32_t Mask, uint32_t Word, bool KneeKnown, bool KneeOnPlanes>
struct Known {
    static constexpr uint32_t mask = Mask;
    static constexpr uint32_t word = Word;
    VANTORIX_INLINE static bool set(uint32_t flags, uint32_t bit) {
        return ((Mask & bit) == bit) ? (Word & bit) != 0 : (flags & bit) != 0;
    }
    VANTORIX_INLINE static bool kneeOnPlanes(const ProcessingState& state) {
        return KneeKnown ? KneeOnPlanes : (state.flags & KneeCurveOnPlanes) != 0;
    }
};

using KnowNothing = Known<0, 0, false, false>;

}  // namespace chain

// runChain<Slot, K, Runs>(context, flags, out, block): steps 2 to 13 on
// Runs runs of 16 pixels at once (block[2r], block[2r + 1] the pixels 0–7 and
// 8–15 of run r, channels Y, C1, C2 on entry), run r stored at out[r] in the
// slot's layout; K (a chain::Known) says which flag tests are settled
// already. Every step runs over all the blocks before the next step, so two
// runs give the processor twice the independent work in each step.
template <int Slot, class K, int Runs>
VANTORIX_INLINE void runChain(const FinishContext* context, uint32_t flags, uint8_t* const (&out)[Runs],
                              colour::PixelBlock (&block)[2 * Runs]) {
    using namespace simd;
    static_assert(Slot >= 0 && Slot < kPipelineFormatCount, "pipeline format slots 0..9");
    // The context's items, once on entry (the flags were read by finishRuns).
    const ProcessingState& state = *context->state;
    const ChainConstants& k = context->constants;
    const float* const floatLut = context->floatLut;
    const float* const lut3d = context->lut3d;
    const uint32_t lut3dSize = context->lut3dSize;

    if (K::set(flags, HighlightChromaRolloff))
        for (colour::PixelBlock& b : block) chain::rolloff(b, state);

    for (colour::PixelBlock& b : block) chain::toRgb<slotPacksSixteen(Slot)>(b, k);

    if (!K::kneeOnPlanes(state))
        for (colour::PixelBlock& b : block) chain::knee(b, k.knee, k.kneeCeiling);

    if (K::set(flags, HighlightReconstruction)) {
        for (colour::PixelBlock& b : block) b = reconstructHighlights(b.channel[0], b.channel[1], b.channel[2], &state);
    } else {
        for (colour::PixelBlock& b : block) chain::gains(b, k);
    }

    if (K::set(flags, CornerTransformBlend)) {
        const Float8 blackOffset = chain::broadcast(state.blendBlackOffset);
        for (colour::PixelBlock& b : block) {
            const colour::PixelBlock secondary = cornerTransform(b, k.secondaryCorners);
            const colour::PixelBlock primary = cornerTransform(b, k.primaryCorners);
            b = saturationBlend(primary, secondary, &state.blend, blackOffset);
        }
    } else {
        for (colour::PixelBlock& b : block) b = cornerTransform(b, k.primaryCorners);
    }

    const uint32_t planeSize = context->planeSize;
    if (K::set(flags, MixAndExpandRange) || K::set(flags, ApplyLut3D)) {
        const Float8 lutScale = context->lutScale;
        for (colour::PixelBlock& b : block)
            for (Float8& x : b.channel) x = mul(x, lutScale);
        if (flags & InterpolateOutputLut) {
            for (colour::PixelBlock& b : block)
                for (Float8& x : b.channel) x = lookupLutLinearUnscaled(x, floatLut);
        } else {
            for (colour::PixelBlock& b : block)
                for (Float8& x : b.channel) x = lookupLutNearestUnscaled(x, floatLut);
        }
        if (flags & MixAndExpandRange) {
            const Float8 m = chain::broadcast(state.channelMix);
            for (colour::PixelBlock& b : block) chain::mixAndExpand(b, m);
        }
        if ((flags & ApplyLut3D) && lut3DUsable(lut3d, lut3dSize)) {
            for (colour::PixelBlock& b : block) b = applyLut3D(b, lut3d, int32_t(lut3dSize));
        }
        for (int r = 0; r < Runs; ++r) packDirect<Slot>(out[r], planeSize, block[2 * r], block[2 * r + 1]);
    } else {
        const CodeIndexing& indexing = k.codeIndexing;
        const uint32_t* const codeLut = context->codeLut;
        for (int r = 0; r < Runs; ++r) {
            if constexpr (slotPacksSixteen(Slot)) {
                packLut<Slot>(out[r], planeSize, indexing, codeLut, block[2 * r], block[2 * r + 1]);
            } else {
                const Float8 lutScale = context->lutScale;
                packLut<Slot>(out[r], planeSize, indexing, lutScale, codeLut, block[2 * r]);
                packLut<Slot>(out[r] + slotHalfRunBytes(Slot), planeSize, indexing, lutScale, codeLut,
                              block[2 * r + 1]);
            }
        }
    }
}

// The flag bits that select the plain integer road: no roll-off, no highlight
// rebuild, no blend, the integer route. Runs with all of them clear, with the
// knee curve on or off, take members specialised for that word (their steps
// run without a test); every other word takes the general member. Either way
// the flags are read once on entry.
inline constexpr uint32_t kPlainRoadBits =
    HighlightChromaRolloff | HighlightReconstruction | CornerTransformBlend | MixAndExpandRange | ApplyLut3D;

// finishRuns<Slot, Runs>(context, out, block): the whole chain on Runs runs
// (block[2r], block[2r + 1] the two blocks of run r, channels Y, C1, C2 on
// entry), run r stored at out[r] in the slot's layout.
template <int Slot, int Runs>
VANTORIX_INLINE void finishRuns(const FinishContext* context, uint8_t* const (&out)[Runs],
                                colour::PixelBlock (&block)[2 * Runs]) {
    // The flags, once on entry.
    const uint32_t flags = context->flags;
    if ((flags & kPlainRoadBits) == 0) {
        if ((context->state->flags & KneeCurveOnPlanes) == 0)
            runChain<Slot, chain::Known<kPlainRoadBits, 0, true, false>, Runs>(context, flags, out, block);
        else
            runChain<Slot, chain::Known<kPlainRoadBits, 0, true, true>, Runs>(context, flags, out, block);
    } else {
        runChain<Slot, chain::KnowNothing, Runs>(context, flags, out, block);
    }
}

}  // namespace vantorix::finishing
