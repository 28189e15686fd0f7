// Highlight reconstruction: channels that approach clipping rebuilt from an
// estimate made of a reference channel and a second source channel, by the
// two rules of the processing state, then the gains and offsets of every
// channel with no ceiling. The gains step of the finishing chain when
// HighlightReconstruction is set.
#pragma once

#include <cstdint>

#include "colour/PixelBlock.h"
#include "common/Attributes.h"
#include "simd/VectorLayer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::finishing {

namespace detail {

// A channel index the rebuild acts on: 0 R, 1 G, 2 B.
VANTORIX_INLINE bool isChannelIndex(int32_t c) { return c >= 0 && c <= 2; }

// Clip measure of each lane: max(min(x·scale + offset, 1), 0); NaN gives 1.
VANTORIX_INLINE simd::Float8 clipMeasure(simd::Float8 x, simd::Float8 scale, simd::Float8 offset) {
    using namespace simd;
    return clampNanToHigh(add(mul(x, scale), offset), VecZero, VecOne);
}

}  // namespace detail

// reconstructHighlights(red, green, blue, state) → (R, G, B). Per lane, with
// v = (red, green, blue), clip(x) = max(min(x·clipScale + clipOffset, 1), 0):
//   ref = v[referenceChannel], taken once, before the rules
//   for rule k = 0, then 1 (t its targetChannel, s its sourceChannel,
//   rw, sw its weights; rule 1 sees what rule 0 wrote):
//     src = v[s];  tgt = v[t]
//     e   = 0.5 − clip(src)·0.5               (0.5 unclipped, 0 clipped)
//     est = ((1 − e)·rw)·ref + (sw·e)·src
//     ct  = clip(tgt)
//     m   = (1 − ct)·tgt + ct·est
//     v[t] = est > tgt ? m : tgt                (strict, false on NaN)
//   R = channelGains[0]·v[0] + channelOffsets[0], likewise G and B, with no
//   ceiling and no floor.
// Channel indices come from the host's record unchecked, so each is compared
// with 0, 1 and 2 (never used as an index): a rule whose target or source is
// outside 0..2 is skipped, and a referenceChannel outside 0..2 skips both
// rules, leaving the gains and offsets. These are tests of the record, once
// per call, not per lane. Reads only the state's clip, channel, rule, gain and
// offset fields; state must not be null.
VANTORIX_INLINE colour::PixelBlock reconstructHighlights(simd::Float8 red, simd::Float8 green,
                                                                 simd::Float8 blue, const ProcessingState* state) {
    using namespace simd;
    Float8 v0 = red, v1 = green, v2 = blue;
    const int32_t referenceChannel = state->referenceChannel;
    if (detail::isChannelIndex(referenceChannel)) {
        const Float8 ref = referenceChannel == 0 ? v0 : referenceChannel == 1 ? v1 : v2;
        const Float8 clipScale = broadcast<Float8>(state->clipScale);
        const Float8 clipOffset = broadcast<Float8>(state->clipOffset);
        for (int k = 0; k < 2; ++k) {
            const HighlightSource& rule = state->highlightSources[k];
            const int32_t t = rule.targetChannel, s = rule.sourceChannel;
            if (!detail::isChannelIndex(t) || !detail::isChannelIndex(s)) continue;
            const Float8 src = s == 0 ? v0 : s == 1 ? v1 : v2;
            const Float8 tgt = t == 0 ? v0 : t == 1 ? v1 : v2;
            const Float8 e = sub(VecHalf, mul(detail::clipMeasure(src, clipScale, clipOffset), VecHalf));
            const Float8 est = add(mul(mul(sub(VecOne, e), broadcast<Float8>(rule.referenceWeight)), ref),
                                   mul(mul(broadcast<Float8>(rule.sourceWeight), e), src));
            const Float8 ct = detail::clipMeasure(tgt, clipScale, clipOffset);
            const Float8 m = add(mul(sub(VecOne, ct), tgt), mul(ct, est));
            const Float8 rebuilt = blendLanes(tgt, m, cmpGt(est, tgt));
            if (t == 0) {
                v0 = rebuilt;
            } else if (t == 1) {
                v1 = rebuilt;
            } else {
                v2 = rebuilt;
            }
        }
    }
    colour::PixelBlock out;
    out.channel[0] = add(mul(broadcast<Float8>(state->channelGains[0]), v0), broadcast<Float8>(state->channelOffsets[0]));
    out.channel[1] = add(mul(broadcast<Float8>(state->channelGains[1]), v1), broadcast<Float8>(state->channelOffsets[1]));
    out.channel[2] = add(mul(broadcast<Float8>(state->channelGains[2]), v2), broadcast<Float8>(state->channelOffsets[2]));
    return out;
}

}  // namespace vantorix::finishing
