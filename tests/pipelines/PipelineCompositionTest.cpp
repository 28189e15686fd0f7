// The shipped members (the table entries selectOutputPipeline hands out)
// against a plain composition: the walk's values, checked against the walk's
// statement by a probe run, finished by the finishing chain's scalar
// statement (reference::finishBlock) run by run, compared byte for byte over the
// whole destination with guard bytes around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "tests/finishing/FinishReference.h"
#include "tests/pipelines/DesqueezeWalk.h"
#include "tests/pipelines/FloatFamilyWalks.h"
#include "tests/pipelines/GuidedWalk.h"
#include "tests/pipelines/PipelineHarness.h"

namespace vantorix::test {
namespace {

using Bands = std::vector<std::pair<uint32_t, uint32_t>>;

// A state with the whole finishing chain at work: a knee curve, gains,
// corner tables, and the flags given; an output table fit for the slot and
// route (codes in the format's range on the integer route of the 8- and
// 16-bit formats, floats otherwise).
void setFinishing(ProcessingState& s, int slot, uint32_t flags, std::mt19937& rng) {
    // All variation comes from the caller's generator, so adding, removing or reordering a draw
    // changes every later value of the test that shares it.
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    s.flags = flags;
    s.rgbOwnWeight = 1.4f + 0.1f * u(rng);
    s.rgbCrossWeight = -0.35f + 0.05f * u(rng);
    s.rgbCeiling = 4095.0f;
    s.kneeCeiling = 4095.0f;
    s.gainCeiling = 4095.0f;
    s.channelMix = 0.1f;
    s.lutShift = rng() % 3;
    s.lutScale = 8.0f + u(rng);
    s.rolloffLumaOffset = 100.0f;
    s.blendBlackOffset = 10.0f;
    for (int c = 0; c < 3; ++c) {
        s.channelGains[c] = 1.0f + 0.2f * u(rng);
        s.channelOffsets[c] = 20.0f * u(rng);
    }
    // The unjittered corners are the three unit axes and their pairwise sums; both tables start
    // from them and move each component by up to 0.1, so the two differ from each other and from
    // the plain corners.
    const float corners[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    for (int k = 0; k < 6; ++k) {
        s.primaryCorners.corners[k] = {corners[k][0] + 0.1f * u(rng), corners[k][1] + 0.1f * u(rng),
                                       corners[k][2] + 0.1f * u(rng), 0};
        s.secondaryCorners.corners[k] = {corners[k][0] + 0.1f * u(rng), corners[k][1] + 0.1f * u(rng),
                                         corners[k][2] + 0.1f * u(rng), 0};
    }
    s.blend = {0.001f, 0.1f, 2.0f, -0.2f, 0.8f, 0.05f};
    s.rolloff = {3000.0f, 0.001f, 0.0f, 1.0f, 0.01f, -0.01f};
    s.clipScale = 0.001f;
    s.clipOffset = -3.0f;
    s.referenceChannel = 1;
    s.highlightSources[0] = {0, 1, 0.8f, 0.2f};
    s.highlightSources[1] = {2, 1, 0.7f, 0.3f};
    // This must agree with the route the member takes for the same slot and flags: a table filled
    // in the other form would be read as the wrong type. Slots 6 and up take floats whatever the
    // flags are.
    const bool floatTable = (flags & (MixAndExpandRange | ApplyLut3D)) != 0 || slot >= 6;
    const uint32_t maxCode = slot <= 1 ? 255u : 65535u;
    for (int i = 0; i < OutputLut::kEntries; ++i) {
        // The codes rise with i plus a random 0 or 1, and the clamp keeps the top in range: with
        // maxCode 255, entry 32767 gives 32767 * 256 / 32768 = 255, and the extra 1 would make it
        // 256. For 65535 the product at that entry still fits 32 bits.
        if (floatTable)
            s.outputLut.values[i] = float(i) / 32767.0f + 0.01f * u(rng);
        else
            s.outputLut.codes[i] = std::min(maxCode, uint32_t(i) * (maxCode + 1) / 32768u + uint32_t(rng() % 2));
    }
}

// A 5 × 5 × 5 3D table of RGB floats.
std::vector<float> makeLut3d(std::mt19937& rng) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // The edge length 5 has to equal the lut3dSize the tests pass to expectComposition.
    std::vector<float> t(5 * 5 * 5 * 3);
    for (float& v : t) v = u(rng);
    return t;
}

// The first three entries leave slots 0 to 5 on the integer table, the last three put every slot
// on the float table. The tests draw an entry with rng() % 6, so that number has to follow a
// change of the list's length.
constexpr uint32_t kFinishFlags[] = {
    0,
    InterpolateOutputLut | CornerTransformBlend,
    HighlightChromaRolloff | HighlightReconstruction,
    MixAndExpandRange,
    MixAndExpandRange | ApplyLut3D | InterpolateOutputLut,
    ApplyLut3D | CornerTransformBlend | HighlightReconstruction,
};

// The result is indexed by slot, 0 to 9, without a check; a family not named here gets the
// weighted table.
const OutputPipeline* familyTable(PipelineFamily family) {
    switch (family) {
        case PipelineFamily::Guided: return pipelines::kGuidedPipelines.data();
        case PipelineFamily::LumaRatio: return pipelines::kLumaRatioPipelines.data();
        default: return pipelines::kWeightedPipelines.data();
    }
}

// Borrowed pointers to plane coordinate (0, 0). They may come from guarded copies that hold just a
// part of the plane, so not every address reached from them is readable.
struct Planes3 {
    const uint16_t* y;
    const int16_t* c1;
    const int16_t* c2;
};

// Runs the probe and the shipped member over the same bands (the member's on
// threads of their own, all at once when `concurrent`), checks the probe's
// values against the statement, and the member's bytes against the
// reference finishing of those values.
void expectComposition(PipelineFamily family, int slot, const ProcessingState& s, const Planes3& planes,
                       const SourceRect& rect, uint16_t stride, const float* lut3d, uint32_t lut3dSize,
                       const Bands& bands, const Expectation& want, bool concurrent) {
    // The width must be at least 16, because the reference finishing below works on whole runs of
    // 16 pixels and starts the last one at width - 16.
    const uint32_t width = want.width, height = want.height;
    Destination probe(slot, width, height);
    ProbeRecord record(width, height);
    for (const auto& [first, count] : bands)
        runProbeFamily(family, slot, {&s, planes.y, planes.c1, planes.c2, rect, stride, uint16_t(first), uint16_t(count)},
                       probe, &record);
    // The recorded values become the input of the reference finishing, so they have to be right
    // first. A mismatch leaves this function before the member runs, but the calling test goes on
    // with its next case.
    ASSERT_TRUE(matchesExpectation(probe, record, want));

    Destination real(slot, width, height);
    const OutputPipeline member = familyTable(family)[slot];
    const auto run = [&](uint32_t first, uint32_t count) {
        member(real.data(), &s, planes.y, planes.c1, planes.c2, &rect, stride, uint16_t(first), uint16_t(count), lut3d,
               lut3dSize);
    };
    if (concurrent) {
        std::vector<std::thread> threads;
        // Each thread gets copies of the lambda, first and count. The lambda refers to locals of
        // this function, which is why the join has to come before anything below.
        for (const auto& [first, count] : bands) threads.emplace_back(run, first, count);
        for (std::thread& t : threads) t.join();
    } else {
        for (const auto& [first, count] : bands) run(first, count);
    }

    Destination expected(slot, width, height);
    const uint32_t planeSize = width * height;
    for (uint32_t m = 0; m < height; ++m) {
        // One pixel decides for the whole row, since the check above has shown that the record
        // holds exactly the expected pixels and the walks' statements fill whole rows. A skipped
        // row keeps its initial bytes, and the member must have left it alone as well.
        if (!record.written[size_t(m) * width]) continue;
        std::vector<uint32_t> runs;
        for (uint32_t c = 0; c + 16 <= width; c += 16) runs.push_back(c);
        // A width of 40 gives runs at 0, 16 and 24, so pixels 24 to 31 are finished twice from the
        // same values. The Guided walk splits that row at 0 and 8 instead, so the comparison
        // counts on a pixel's bytes not depending on its place in a run.
        if (width % 16) runs.push_back(width - 16);
        for (uint32_t c : runs) {
            float y[16], c1[16], c2[16];
            for (int i = 0; i < 16; ++i) {
                const PixelValues& p = *record.written[size_t(m) * width + c + i];
                y[i] = p.v[0], c1[i] = p.v[1], c2[i] = p.v[2];
            }
            // The output address is that of the run's first pixel, within the first plane for
            // planar slots; planeSize, counted in pixels, leads from there to the other two
            // planes.
            reference::finishBlock(slot, s, lut3d, lut3dSize, planeSize,
                                 expected.data() + (size_t(m) * width + c) * kPixelBytes[slot], y, c1, c2);
        }
    }
    EXPECT_TRUE(samePaddedOutput(real.image, expected.image, kPixelBytes[slot]));
}

// Cuts rows into consecutive bands of one to three units, the last one shortened to what is left,
// so every row falls in exactly one band. unit must not be 0, or the loop would never advance. The
// shuffle makes the bands run out of image order, so a member that relies on an earlier band's
// work fails.
Bands randomBands(uint32_t rows, uint32_t unit, std::mt19937& rng) {
    Bands bands;
    for (uint32_t start = 0; start < rows;) {
        const uint32_t count = std::min(rows - start, unit * (1 + uint32_t(rng() % 3)));
        bands.push_back({start, count});
        start += count;
    }
    std::shuffle(bands.begin(), bands.end(), rng);
    return bands;
}

TEST(PipelineCompositionConcurrent, GuidedMembersMatchTheComposedStatement) {
    std::mt19937 rng(1701);
    const std::vector<float> lut3d = makeLut3d(rng);
    for (int slot = 0; slot < 10; ++slot)
        for (uint8_t layout : {0, 1}) {
            const uint32_t flags = kFinishFlags[rng() % 6] | (rng() % 2 ? BottomUpRows : 0u) |
                                   (rng() % 2 ? KneeCurveOnPlanes : 0u);
            const SourceRect rect{2, 1, 40 + 2 * uint32_t(rng() % 20), 6};
            // The planes' geometry and the state's chromaLayout, set below, both come from layout
            // and have to agree, as the reference walk goes by g.perCell alone.
            GuidedCase g(rect, layout != 0);
            g.planes.fill(rng);
            auto s = makePipelineState();
            setFinishing(*s, slot, flags, rng);
            s->chromaLayout = ChromaLayout(layout);
            s->cellPhase = CellPhase(rng() % 4);
            SCOPED_TRACE(::testing::Message() << "slot " << slot << " layout " << int(layout) << " flags 0x" << std::hex
                                              << flags);
            Expectation want(rect.width, rect.height);
            reference::guidedWalk(want, g, *s, 0, rect.height);
            // The statement is computed from the full planes, while probe and member read these
            // copies, in which a read past the last permitted sample faults. For per-cell Y and a
            // width of 40 the range runs from row 2, column 3 to row 9, column 44, borders
            // counted.
            const GuardedPlanes copies(g.planes, g.yRange(0, rect.height), g.cRange(0, rect.height),
                                       g.cRange(0, rect.height), GuardedBuffer::Placement::AgainstEnd);
            // Slots 0, 3, 6 and 9 run on threads here; the other two tests take remainders 1 and
            // 2, so between them each slot has a concurrent run.
            expectComposition(PipelineFamily::Guided, slot, *s,
                              {g.yAt(copies.yCopy.base()), g.cAt(copies.c1Copy.base()), g.cAt(copies.c2Copy.base())},
                              rect, uint16_t(g.yStride), lut3d.data(), 5, randomBands(rect.height, 1, rng), want,
                              slot % 3 == 0);
        }
}

TEST(PipelineCompositionConcurrent, FloatFamilyMembersMatchTheComposedStatement) {
    std::mt19937 rng(1702);
    const std::vector<float> lut3d = makeLut3d(rng);
    for (PipelineFamily family : {PipelineFamily::LumaRatio, PipelineFamily::WeightedLumaRatio})
        for (int slot = 0; slot < 10; ++slot)
            for (uint8_t layout : {0, 1}) {
                // The weighted family gets per-cell planes under both layouts, so its layout 0
                // cases differ from layout 1 in the state's field and the random draws, not in the
                // geometry.
                const bool perCell = family == PipelineFamily::WeightedLumaRatio || layout != 0;
                const uint32_t flags = kFinishFlags[rng() % 6] | (rng() % 2 ? BottomUpRows : 0u) |
                                       (rng() % 2 ? KneeCurveOnPlanes : 0u);
                const uint32_t width = 18 + 2 * uint32_t(rng() % 30);
                FloatCase f(width, 8, 2, 2, 1, 1, 2, 2, perCell);
                f.planes.fill(rng);
                auto s = makePipelineState();
                setFinishing(*s, slot, flags, rng);
                f.apply(*s);
                s->chromaLayout = ChromaLayout(layout);
                s->knee = randomCurve(rng);
                SCOPED_TRACE(::testing::Message() << "family " << int(family) << " slot " << slot << " layout "
                                                  << int(layout) << " width " << width << " flags 0x" << std::hex
                                                  << flags);
                Expectation want(width, 8);
                // The walk's statement notes here what it reads, and the guarded copies are cut to
                // exactly that, so it has to run before they are made.
                Reads reads;
                if (family == PipelineFamily::LumaRatio)
                    reference::lumaRatioWalk(want, f, *s, 0, 8, reads);
                else
                    reference::weightedWalk(want, f, *s, 0, 8, reads);
                const GuardedPlanes copies(f.planes, reads.yRange(), reads.cRange(), reads.cRange(),
                                           GuardedBuffer::Placement::AgainstEnd);
                // Bands start on even rows because the unit is 2; the 8 rows may split into {0,
                // 4}, {4, 2} and {6, 2}, in shuffled order.
                expectComposition(family, slot, *s, {copies.yCopy.base(), copies.c1Copy.base(), copies.c2Copy.base()},
                                  f.rect, uint16_t(f.yStride), lut3d.data(), 5, randomBands(8, 2, rng), want,
                                  slot % 3 == 1);
            }
}

TEST(PipelineCompositionConcurrent, DesqueezeMembersMatchTheComposedStatement) {
    std::mt19937 rng(1703);
    const std::vector<float> lut3d = makeLut3d(rng);
    for (PipelineFamily family :
         {PipelineFamily::Guided, PipelineFamily::LumaRatio, PipelineFamily::WeightedLumaRatio})
        for (int slot = 0; slot < 10; ++slot) {
            const uint32_t mode = 1 + uint32_t(rng() % 6);
            // The height is two full groups of kDen[mode] rows plus an incomplete one or none.
            // With groups of 3 rows giving 2, heights 6, 7 and 8 all yield 4 output rows. The
            // smallest width, 16, is the least expectComposition can take.
            const SourceRect rect{uint32_t(rng() % 3), uint32_t(rng() % 3), 16 + uint32_t(rng() % 40),
                                  kDen[mode] * 2 + uint32_t(rng() % kDen[mode])};
            DesqueezeCase d(rect);
            d.planes.fill(rng);
            auto s = makePipelineState();
            setFinishing(*s, slot, kFinishFlags[rng() % 6] | (rng() % 2 ? BottomUpRows : 0u) |
                                       (rng() % 2 ? KneeCurveOnPlanes : 0u),
                         rng);
            s->desqueeze = DesqueezeMode(mode);
            s->chromaLayout = ChromaLayout(rng() % 2);
            s->knee = randomCurve(rng);
            SCOPED_TRACE(::testing::Message() << "family " << int(family) << " slot " << slot << " mode " << mode);
            const uint32_t height = outputHeight(rect, mode);
            Expectation want(rect.width, height);
            reference::desqueezeWalk(want, d, *s, family, 0, rect.height);
            // Placed against the start, unlike in the two tests above, so here a read before the
            // first permitted sample faults.
            const GuardedPlanes copies(d.planes, d.range(), d.range(), d.range(), GuardedBuffer::Placement::AgainstStart);
            // With kDen[mode] as the unit each band begins at a group boundary, and only the last
            // can end inside a group. It may consist of leftover rows alone, as {6, 2} does for 8
            // rows in groups of 3.
            expectComposition(family, slot, *s,
                              {d.at(copies.yCopy.base()), d.at(copies.c1Copy.base()), d.at(copies.c2Copy.base())}, rect,
                              uint16_t(d.stride), lut3d.data(), 5, randomBands(rect.height, kDen[mode], rng), want,
                              slot % 3 == 2);
        }
}

}  // namespace
}  // namespace vantorix::test
