// The pipelines as a host reaches them: the shipped module loaded by path,
// its services object's selectOutputPipeline, and the members it hands out,
// which must convert a band into exactly the bytes of this program's own
// members for every family, format, layout and path (de-squeeze included).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "tests/finishing/RealisticState.h"
#include "tests/pipelines/DesqueezeWalk.h"
#include "tests/pipelines/FloatFamilyWalks.h"
#include "tests/pipelines/GuidedWalk.h"
#include "tests/pipelines/PipelineHarness.h"
#include "tests/support/ModuleLoader.h"

namespace vantorix::test {
namespace {

constexpr PipelineFamily kFamilies[] = {PipelineFamily::Guided, PipelineFamily::LumaRatio,
                                        PipelineFamily::WeightedLumaRatio};

// A (class, variant) pair that selects the family.
struct Selector {
    uint32_t pipelineClass, variant;
};
// The variants are part of the contract. Classes 0 and 2 both select with variant 3, while class 1
// takes 0 here, because the test below expects class 1 with variant 3 to yield null.
Selector selectorOf(PipelineFamily family) {
    switch (family) {
        case PipelineFamily::Guided: return {0, 3};
        case PipelineFamily::LumaRatio: return {1, 0};
        default: return {2, 3};
    }
}

// Returns the start of the family's member table. The index into it must be the slot used for
// kPipelineFormats, or the comparison pairs members of different formats.
const OutputPipeline* membersOf(PipelineFamily family) {
    switch (family) {
        case PipelineFamily::Guided: return pipelines::kGuidedPipelines.data();
        case PipelineFamily::LumaRatio: return pipelines::kLumaRatioPipelines.data();
        default: return pipelines::kWeightedPipelines.data();
    }
}

// The loaded member and this program's member on the planes and rectangle of
// `call` (its band fields unused), in bands from the top (two rows, or den
// rows when de-squeezing), into destinations of `height` rows with guard
// bytes: the same bytes, and not the untouched image.
::testing::AssertionResult sameConversion(OutputPipeline loaded, OutputPipeline own, int slot, const Call& call,
                                          uint32_t height, const std::vector<float>& lut3d) {
    const SourceRect& rect = call.rect;
    Destination a(slot, rect.width, height), c(slot, rect.width, height);
    // De-squeezing is read from the state, so the band unit always matches the mode the members
    // will see. Without it bands are two rows, which keeps every start even: per-cell LumaRatio
    // and the weighted family refuse an odd start.
    const DesqueezeMode mode = call.state->desqueeze;
    const uint32_t unit = mode != DesqueezeMode::Disabled ? kDen[uint32_t(mode)] : 2;
    for (uint32_t start = 0; start < rect.height; start += unit) {
        // The last band is cut at the rectangle. With den rows per band and a height of 2 × den +
        // 1, the bands have den, den and 1 rows.
        const uint16_t rows = uint16_t(std::min(unit, rect.height - start));
        for (auto [member, dst] : {std::pair{loaded, &a}, std::pair{own, &c}})
            member(dst->data(), call.state, call.y, call.c1, call.c2, &rect, call.stride, uint16_t(start), rows,
                   lut3d.data(), 3);
    }
    if (auto same = samePaddedOutput(a.image, c.image, kPixelBytes[slot]); !same) return same;
    // Two members that both refuse the call would leave equal images and pass. A fresh destination
    // of the same size exposes that, and checking one image is enough since the two are already
    // known to match.
    const Destination untouched(slot, rect.width, height);
    if (samePaddedOutput(a.image, untouched.image, kPixelBytes[slot]))
        return ::testing::AssertionFailure() << "nothing was written";
    return ::testing::AssertionSuccess();
}

TEST(PipelineModule, LoadedMembersConvertAsTheProgramsOwn) {
    const LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    Vantorix* services = module.services();
    // The fixed seed makes every run draw the same cases. All draws share this one generator, so
    // adding or moving a draw changes the data of every case after it.
    std::mt19937 rng(1801);
    std::vector<float> lut3d(3 * 3 * 3 * 3);
    // Entries lie in 0 to 1 with both ends reachable: a remainder of 999 gives exactly 1.0.
    for (float& v : lut3d) v = float(rng() % 1000) / 999.0f;
    const uint32_t flagSets[] = {0, CornerTransformBlend | InterpolateOutputLut | BottomUpRows,
                                 MixAndExpandRange | ApplyLut3D | HighlightReconstruction | KneeCurveOnPlanes};
    int checked = 0;
    for (PipelineFamily family : kFamilies)
        for (int slot = 0; slot < 10; ++slot) {
            const Selector sel = selectorOf(family);
            const OutputPipeline loaded = services->selectOutputPipeline(
                nullptr, sel.pipelineClass, sel.variant, kPipelineFormats[slot]);
            // Stops the test here, since a null member would be called below.
            ASSERT_NE(loaded, nullptr) << "family " << int(family) << " slot " << slot;
            EXPECT_EQ(services->selectOutputPipeline(nullptr, 1, 3, kPipelineFormats[slot]), nullptr);
            const OutputPipeline own = membersOf(family)[slot];
            // Each layout runs once without de-squeezing and once with a drawn mode from 1 to 6; a
            // draw of 9 gives 1 + 9 % 6 = 4. The draw is repeated for each layout, so the two
            // layouts may get different modes.
            for (uint32_t flags : flagSets)
                for (uint8_t layout : {0, 1})
                    for (uint32_t mode : {0u, 1u + uint32_t(rng() % 6)}) {
                        // A new state for each case keeps settings of the previous one from
                        // leaking in. The assignments after the fill must stay after it, so that
                        // their values stand.
                        auto s = makePipelineState();
                        fillRealisticState(*s, slot, flags);
                        // The reconstruction's own fields.
                        s->lumaFloor = 4.0f;
                        s->blackLevel = 256.0f;
                        s->knee = randomCurve(rng);
                        s->chromaLayout = ChromaLayout(layout);
                        // Phases 0 to 3 are the ones a per-cell Guided call accepts; 4 would be
                        // refused.
                        s->cellPhase = CellPhase(rng() % 4);
                        s->desqueeze = DesqueezeMode(mode);
                        SCOPED_TRACE(::testing::Message() << "family " << int(family) << " slot " << slot << " flags 0x"
                                                          << std::hex << flags << std::dec << " layout " << int(layout)
                                                          << " desqueeze " << mode);
                        // Tested before the family, because all three families take the same
                        // planes and rectangle when de-squeezing.
                        if (mode != 0) {
                            const SourceRect rect{1, 2, 40, 2 * kDen[mode] + 1};
                            DesqueezeCase d(rect);
                            d.planes.fill(rng);
                            const Call call{s.get(), d.at(d.planes.y.data()), d.at(d.planes.c1.data()),
                                            d.at(d.planes.c2.data()), rect, uint16_t(d.stride), 0, 0};
                            // The destination has the output's height, while the bands still count
                            // rows of the source rectangle.
                            EXPECT_TRUE(sameConversion(loaded, own, slot, call, outputHeight(rect, mode), lut3d));
                        } else if (family == PipelineFamily::Guided) {
                            // x and the width are even because per-cell Guided refuses odd ones,
                            // and 40 is above its minimum width of 32.
                            const SourceRect rect{2, 1, 40, 6};
                            GuidedCase g(rect, layout != 0);
                            g.planes.fill(rng);
                            const Call call{s.get(), g.yAt(g.planes.y.data()), g.cAt(g.planes.c1.data()),
                                            g.cAt(g.planes.c2.data()), rect, uint16_t(g.yStride), 0, 0};
                            EXPECT_TRUE(sameConversion(loaded, own, slot, call, rect.height, lut3d));
                        } else {
                            // The weighted family gets per-cell planes even when the layout is 0.
                            const bool perCell = family == PipelineFamily::WeightedLumaRatio || layout != 0;
                            FloatCase f(34, 8, 2, 2, 1, 1, 2, 2, perCell);
                            f.planes.fill(rng);
                            f.apply(*s);
                            // Each row and the last set sum to 1, so equal chroma samples keep
                            // their value. The four rows differ, so taking the wrong row can
                            // change the output.
                            s->c1Weights = {{{0.4f, 0.3f, 0.2f, 0.1f}, {0.3f, 0.4f, 0.1f, 0.2f}, {0.2f, 0.1f, 0.4f, 0.3f},
                                             {0.1f, 0.2f, 0.3f, 0.4f}},
                                            {0.25f, 0.25f, 0.25f, 0.25f}};
                            s->c2Weights = s->c1Weights;
                            const Call call{s.get(),  f.planes.y.data(),   f.planes.c1.data(), f.planes.c2.data(),
                                            f.rect,   uint16_t(f.yStride), 0,                  0};
                            EXPECT_TRUE(sameConversion(loaded, own, slot, call, f.rect.height, lut3d));
                        }
                        ++checked;
                    }
        }
    // 3 families × 10 slots × 3 flag sets × 2 layouts × 2 modes = 360 cases; a loop that loses a
    // value fails here instead of silently testing less.
    EXPECT_EQ(checked, 3 * 10 * 3 * 2 * 2);
}

}  // namespace
}  // namespace vantorix::test
