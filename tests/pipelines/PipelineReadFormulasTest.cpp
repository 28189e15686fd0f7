// The closed formulas for the plane memory an output pipeline band reads, as
// the interface header gives them to hosts, against the extents collected
// from the walks block by block (tests/support/PipelineExtents.h, which the
// guard-page tests hold the pipelines to). Where the header gives a bound
// ("at most"), the collected span must lie inside it; elsewhere the two must
// be equal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>

#include "tests/support/PipelineExtents.h"

namespace vantorix::test {
namespace {

struct Formula {
    SampleSpan y, c;
    bool exact = true;  // false: the header states a bound
};

// Rounds up for the non-negative counts it gets here: 5 gives 3 and 4 gives 2. A negative even
// value would come out one too high, so an empty band has to be returned before this is called.
int64_t ceilHalf(int64_t v) { return (v + 1) / 2; }

// The header's formulas, one path at a time (2x2 cells where C is per cell).
Formula headerFormula(const PipelineCall& call) {
    const ProcessingState& s = *call.state;
    const SourceRect& r = call.rect;
    // Widened to signed 64 bits because the spans step back one or two rows and columns, where
    // unsigned values would wrap below zero.
    const int64_t x = r.x, y = r.y, w = r.width, h = r.height, stride = call.stride;
    // E is the row after the band's last, clipped to the rectangle: start 6 with 8 rows in a
    // height of 9 gives 9, not 14. A band starting at or past the height gets bandStart >= E.
    const int64_t bandStart = call.bandStart, E = std::min<int64_t>(bandStart + call.bandRows, h);
    const int64_t w0 = w % 16 == 0 ? 16 : w % 16;
    const int64_t ox = s.lumaGeometry.originX, oy = s.lumaGeometry.originY, aw = s.lumaGeometry.activeWidth;
    const int64_t cx = s.chromaGeometry.originX, cy = s.chromaGeometry.originY;
    const int64_t cp = s.chromaGeometry.activeWidth + 2 * cx;
    const bool perCell = s.chromaLayout != ChromaLayout::FullResolution;
    Formula f;
    switch (pathOf(call)) {
        case PipelinePath::Guided:
            if (bandStart >= E) return f;
            if (!perCell) {
                f.y = spanOf(y + bandStart, y + E - 1, x, x + w - 1, stride);
                f.c = f.y;
            } else {
                // Per cell, Y reaches one row and one column beyond the band on each side, and C
                // one cell. For x 2, y 4, width 40 and band rows 0 to 3, Y covers rows 3 to 8 and
                // columns 1 to 42, C rows 1 to 4 and columns 0 to 21.
                f.y = spanOf(y + bandStart - 1, y + E, x - 1, x + w, stride);
                f.c = spanOf((y + bandStart) / 2 - 1, (y + E) / 2, x / 2 - 1, (x + w) / 2, stride / 2);
            }
            return f;
        case PipelinePath::LumaRatio: {
            if (bandStart >= E) return f;
            // An odd row count is rounded up to a pair: start 6 and E 9 give E2 10.
            // Full-resolution planes clamp that back to the height of 9, while a 3-row band from
            // row 3 still reads row 6, one past its end.
            const int64_t E2 = bandStart + 2 * ceilHalf(E - bandStart);
            if (!perCell) {
                f.y = spanOf(oy + bandStart, oy + std::min(E2, h) - 1, ox, ox + w - 1, stride);
                f.c = f.y;
                // With an active width other than the rectangle's, the span is only a bound, so
                // the test checks containment instead of equality.
                f.exact = aw == w;
            } else {
                f.y = spanOf(oy + bandStart - 1, oy + E2, ox - 1, ox + w + 1, stride);
                f.c = spanOf(cy + bandStart / 2 - 1, cy + E2 / 2, cx - 1, cx + w / 2 + 7, cp);
                f.exact = aw == w;
            }
            return f;
        }
        case PipelinePath::Weighted: {
            const int64_t bandEnd = bandStart + call.bandRows;
            // A band that reaches the bottom runs on for two more rows: rows 8 to 11 of 12 give F
            // 14, while rows 4 to 7 give F 8. Hence a start at the height itself still yields a
            // span, unlike on the Guided and LumaRatio paths.
            const int64_t F = bandEnd < h ? bandEnd : h + 2;
            if (bandStart >= F) return f;
            int64_t yLast = ox + aw + 1, cLast = cx + aw / 2 + 7;
            if (aw != w) {
                // Steps in 16s from the remainder chunk (1 to 16 columns) to the first v that is
                // at least aw - 16. Width 72 with aw 56 goes 8, 24, 40, so Y ends at ox + 57 and C
                // at cx + 35; with aw 20 it stays at 8.
                int64_t v = w0;
                while (v < aw - 16) v += 16;
                yLast = ox + v + 17;
                cLast = cx + v / 2 + 15;
            }
            f.y = spanOf(oy + bandStart - 2, oy + F - 1, ox - 2, yLast, stride);
            f.c = spanOf(cy + bandStart / 2 - 1, cy + F / 2 - 1, cx - 1, cLast, cp);
            return f;
        }
        case PipelinePath::Desqueeze:
            // The whole rectangle, whatever the band, and the same span for C; only containment is
            // claimed.
            f.y = spanOf(y, y + h - 1, x, x + w - 1, stride);
            f.c = f.y;
            f.exact = false;
            return f;
    }
    return f;
}

struct Case {
    Family family;
    bool perCell;
    bool desqueeze;
    SourceRect rect;
    uint16_t bandStart, bandRows;
    int32_t activeWidth;  // lumaGeometry.activeWidth; 0: the rectangle's width
};

// Widths with every remainder class of the 16- and 32-column chunks that
// matter, odd heights, bands at the start, the middle and the end (past it
// too), the Guided rectangle away from the origin.
constexpr Case kCases[] = {
    {Family::Guided, false, false, {0, 0, 32, 8}, 0, 8, 0},
    {Family::Guided, false, false, {3, 5, 45, 9}, 2, 5, 0},
    {Family::Guided, true, false, {2, 4, 40, 10}, 0, 4, 0},
    {Family::Guided, true, false, {4, 3, 70, 9}, 6, 8, 0},
    {Family::Guided, true, false, {6, 2, 64, 8}, 4, 4, 0},
    {Family::LumaRatio, false, false, {0, 0, 16, 8}, 0, 8, 0},
    {Family::LumaRatio, false, false, {0, 0, 45, 9}, 6, 4, 0},
    {Family::LumaRatio, false, false, {0, 0, 54, 9}, 3, 3, 0},
    {Family::LumaRatio, false, false, {0, 0, 54, 12}, 2, 6, 30},
    {Family::LumaRatio, true, false, {0, 0, 48, 8}, 0, 8, 0},
    {Family::LumaRatio, true, false, {0, 0, 38, 9}, 4, 6, 0},
    {Family::LumaRatio, true, false, {0, 0, 70, 12}, 2, 4, 0},
    {Family::LumaRatio, true, false, {0, 0, 70, 12}, 2, 4, 40},
    {Family::WeightedLumaRatio, true, false, {0, 0, 18, 8}, 0, 8, 0},
    {Family::WeightedLumaRatio, true, false, {0, 0, 46, 12}, 0, 4, 0},
    {Family::WeightedLumaRatio, true, false, {0, 0, 46, 12}, 4, 4, 0},
    {Family::WeightedLumaRatio, true, false, {0, 0, 46, 12}, 8, 4, 0},
    {Family::WeightedLumaRatio, true, false, {0, 0, 64, 10}, 6, 8, 0},
    {Family::WeightedLumaRatio, true, false, {0, 0, 72, 8}, 2, 4, 20},
    {Family::WeightedLumaRatio, true, false, {0, 0, 72, 8}, 2, 6, 56},
    {Family::Guided, true, true, {3, 2, 40, 12}, 4, 8, 0},
    {Family::WeightedLumaRatio, true, true, {0, 1, 20, 9}, 0, 9, 0},
};

TEST(PipelineReadFormulas, HeaderFormulasCoverTheWalks) {
    for (const Case& k : kCases) {
        SCOPED_TRACE(testing::Message() << "family " << int(k.family) << (k.perCell ? " per-cell" : " full")
                                        << (k.desqueeze ? " desqueeze" : "") << " rect " << k.rect.x << "," << k.rect.y
                                        << " " << k.rect.width << "x" << k.rect.height << " band " << k.bandStart << "+"
                                        << k.bandRows << " aw " << k.activeWidth);
        auto state = std::make_unique<ProcessingState>();
        std::memset(state.get(), 0, sizeof(ProcessingState));
        const int32_t aw = k.activeWidth ? k.activeWidth : int32_t(k.rect.width);
        state->lumaGeometry = {aw, int32_t(k.rect.height), 3, 2};
        state->chromaGeometry = {aw / 2, int32_t(k.rect.height) / 2, 2, 1};
        state->chromaStepX = state->chromaStepY = 2;
        state->chromaLayout = k.perCell ? ChromaLayout::PerCell : ChromaLayout::FullResolution;
        state->desqueeze = k.desqueeze ? DesqueezeMode::Factor150 : DesqueezeMode::Disabled;
        // Eight samples beyond the rectangle's right edge, so column x + w, which the per-cell
        // Guided path reads, still lies in the same row.
        const uint16_t stride = uint16_t(k.rect.x + k.rect.width + 8);
        const PipelineCall call{k.family, state.get(), k.rect, stride, k.bandStart, k.bandRows};
        const PipelineExtents walked = pipelineExtents(call);
        ASSERT_FALSE(walked.refused);
        const Formula stated = headerFormula(call);
        for (const auto& [name, got, bound] :
             {std::tuple<const char*, SampleSpan, SampleSpan>{"Y", walked.y, stated.y},
              std::tuple<const char*, SampleSpan, SampleSpan>{"C", walked.c, stated.c}}) {
            SCOPED_TRACE(name);
            // An empty walk has no first or last sample to compare. It contradicts an exact
            // formula that names a span, but fits inside a bound.
            if (got.empty()) {
                EXPECT_TRUE(bound.empty() || !stated.exact);
                continue;
            }
            if (stated.exact) {
                EXPECT_EQ(got.first, bound.first);
                EXPECT_EQ(got.last, bound.last);
            } else {
                EXPECT_GE(got.first, bound.first);
                EXPECT_LE(got.last, bound.last);
            }
        }
    }
}

}  // namespace
}  // namespace vantorix::test
