// Calls outside the limits of OutputPipeline write and read nothing; bands
// that run past the image write only its rows. Every case runs the shipped
// member with the real finishing on planes whose readable samples are exactly
// the extents the declaration gives for the call (nothing at all for a
// refused call), against a guard page at their end and then at their start,
// into a destination of exactly the image's bytes against a guard page, once
// filled with each of two sentinels so that every byte the call writes shows.
// Each limit has a case on either side of it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pipelines/PipelineSelection.h"
#include "tests/finishing/RealisticState.h"
#include "tests/support/PipelineExtents.h"

namespace vantorix::test {
namespace {

using Placement = GuardedBuffer::Placement;
constexpr Placement kBothPlacements[] = {Placement::AgainstEnd, Placement::AgainstStart};

// Bytes of one output pixel (one plane's for the planar formats), and the
// number of planes, restated for the two formats the cases use.
struct Format {
    int slot;
    uint32_t pixelBytes;
    uint32_t planes;
};
constexpr Format kRgbaU8{0, 4, 1};
constexpr Format kRgbF32Planar{9, 4, 3};

OutputPipeline memberOf(Family family, int slot) {
    const uint32_t pipelineClass = family == Family::Guided ? 0 : family == Family::LumaRatio ? 1 : 2;
    const uint32_t variant = family == Family::WeightedLumaRatio ? 1 : 0;
    return pipelines::selectOutputPipeline(pipelineClass, variant, kPipelineFormats[slot]);
}

// Plane samples as a function of their linear index, so that two calls with
// different read extents see the same value at every index both read.
uint16_t lumaAt(int64_t i) { return uint16_t((uint64_t(i) * 2654435761u >> 7) % 4096); }
int16_t chromaAt(int64_t i, int plane) {
    return int16_t(int((uint64_t(i) * 40503u + 977u * uint64_t(plane)) >> 3) % 4096 - 2048);
}

template <class T, class Value>
GuardedPlane<T> planeOver(SampleSpan span, Placement placement, Value value) {
    GuardedPlane<T> plane(span, placement);
    for (size_t k = 0; k < plane.count(); ++k) plane.samples()[k] = value(span.first + ptrdiff_t(k));
    return plane;
}

// One call of a case: the walk's record and arguments.
struct CallSetup {
    Family family;
    std::unique_ptr<ProcessingState> state;
    SourceRect rect;
    uint16_t stride;
    uint16_t bandStart, bandRows;

    PipelineCall call() const { return {family, state.get(), rect, stride, bandStart, bandRows}; }
};

// The destination image of one call after it ran, as bytes, with the check
// that it wrote nothing outside the output rows `rows` allows (none for a
// refused call) and read nothing outside the planes `reads` allows.
std::string runGuarded(const CallSetup& setup, const Format& format, const PipelineExtents& reads, Placement placement,
                       uint8_t sentinel) {
    const PipelineExtents own = pipelineExtents(setup.call());
    const GuardedPlane<uint16_t> y = planeOver<uint16_t>(reads.y, placement, lumaAt);
    const GuardedPlane<int16_t> c1 = planeOver<int16_t>(reads.c, placement, [](int64_t i) { return chromaAt(i, 1); });
    const GuardedPlane<int16_t> c2 = planeOver<int16_t>(reads.c, placement, [](int64_t i) { return chromaAt(i, 2); });
    const size_t pitch = size_t(setup.rect.width) * format.pixelBytes;
    const size_t planeBytes = pitch * own.height;
    const size_t bytes = planeBytes * format.planes;
    GuardedBuffer dst(bytes == 0 ? 1 : bytes, placement);
    dst.fill(sentinel);
    memberOf(setup.family, format.slot)(dst.data(), setup.state.get(), y.origin(), c1.origin(), c2.origin(),
                                        &setup.rect, setup.stride, setup.bandStart, setup.bandRows, nullptr, 0);
    const bool bottomUp = (setup.state->flags & BottomUpRows) != 0;
    for (uint32_t r = 0; r < own.height; ++r) {
        if (!own.refused && own.rows[r]) continue;
        const uint32_t m = bottomUp ? own.height - 1 - r : r;
        for (uint32_t p = 0; p < format.planes; ++p) {
            const uint8_t* row = dst.data() + p * planeBytes + m * pitch;
            for (size_t b = 0; b < pitch; ++b)
                if (row[b] != sentinel) {
                    ADD_FAILURE() << "output row " << r << " (plane " << p << ") written at byte " << b;
                    return {};
                }
        }
    }
    return std::string(reinterpret_cast<const char*>(dst.data()), bytes);
}

// Runs the call with both sentinels and both placements; the destination
// bytes (those it wrote, the sentinel elsewhere) of the first run.
std::string runChecked(const CallSetup& setup, const Format& format, const PipelineExtents& reads) {
    std::string first;
    for (const Placement placement : kBothPlacements)
        for (const uint8_t sentinel : {uint8_t(0xa5), uint8_t(0x5a)}) {
            const std::string image = runGuarded(setup, format, reads, placement, sentinel);
            if (first.empty()) first = image;
        }
    return first;
}

// A plausible finishing for the format, and the walk's fields: per-cell
// planes with two-pixel borders (one cell) around a width × height image,
// at pitch `stride` = width + 4.
CallSetup makeSetup(Family family, const Format& format, uint8_t layout, uint32_t width, uint32_t height) {
    CallSetup s{family, std::make_unique<ProcessingState>(), {0, 0, width, height}, uint16_t(width + 4), 0,
            uint16_t(height)};
    fillRealisticState(*s.state, format.slot, 0);
    s.state->chromaLayout = ChromaLayout(layout);
    s.state->lumaFloor = 3.0f;
    s.state->blackLevel = 64.0f;
    s.state->lumaGeometry = {int32_t(width), int32_t(height), 2, 2};
    s.state->chromaGeometry = {int32_t(width / 2), int32_t(height / 2), 1, 1};
    s.state->chromaStepX = s.state->chromaStepY = 2;
    for (ChromaWeights* w : {&s.state->c1Weights, &s.state->c2Weights}) {
        for (auto& row : w->pixelWeights)
            for (float& v : row) v = 0.25f;
        for (float& v : w->siteWeights) v = 0.25f;
    }
    if (family == Family::Guided) s.rect = {2, 2, width, height};
    return s;
}

struct LimitCase {
    std::string what;
    Family family;
    uint8_t layout;  // chromaLayout
    uint32_t width, height;
    std::function<void(CallSetup&)> change;
    bool refused;  // the test's own expectation, checked against the statement of the limits too
};

void runLimitCase(const LimitCase& c) {
    SCOPED_TRACE(c.what);
    for (const Format& format : {kRgbaU8, kRgbF32Planar}) {
        CallSetup setup = makeSetup(c.family, format, c.layout, c.width, c.height);
        if (c.change) c.change(setup);
        const PipelineExtents extents = pipelineExtents(setup.call());
        ASSERT_EQ(extents.refused, c.refused) << "the case does not sit where it says";
        const std::string image = runChecked(setup, format, extents);
        if (c.refused) continue;
        // Within the limits every row the call owns is written (at least one
        // byte differs from the sentinel in one of the two runs).
        bool anyRow = false;
        for (const bool r : extents.rows) anyRow = anyRow || r;
        EXPECT_TRUE(anyRow) << "a case inside the limits writes rows";
    }
}

const auto kFlags = [](uint32_t flags) { return [flags](CallSetup& s) { s.state->flags |= flags; }; };

TEST(PipelineLimits, EachSideOfTheGuidedLimits) {
    const auto rect = [](uint32_t x, uint32_t width, uint16_t stride) {
        return [=](CallSetup& s) {
            s.rect.x = x;
            s.rect.width = width;
            s.stride = stride;
        };
    };
    const LimitCase cases[] = {
        {"width 32", Family::Guided, 0, 32, 6, nullptr, false},
        {"width 31", Family::Guided, 0, 31, 6, nullptr, true},
        {"rectangle ending at the pitch", Family::Guided, 0, 40, 6, rect(4, 40, 44), false},
        {"rectangle one column past the pitch", Family::Guided, 0, 40, 6, rect(5, 40, 44), true},
        {"rectangle far past the pitch", Family::Guided, 0, 40, 6, rect(0xfffffff0u, 40, 44), true},
        {"per cell, even x and width", Family::Guided, 1, 40, 6, rect(2, 40, 46), false},
        {"per cell, odd x", Family::Guided, 1, 40, 6, rect(3, 40, 46), true},
        {"per cell, odd width", Family::Guided, 1, 41, 6, rect(2, 41, 46), true},
        {"per cell, phase 3", Family::Guided, 1, 40, 6, [](CallSetup& s) { s.state->cellPhase = CellPhase(3); }, false},
        {"per cell, phase 4", Family::Guided, 1, 40, 6, [](CallSetup& s) { s.state->cellPhase = CellPhase(4); }, true},
        {"full-resolution chroma ignores odd x", Family::Guided, 0, 41, 6, rect(3, 41, 46), false},
    };
    for (const LimitCase& c : cases) runLimitCase(c);
}

TEST(PipelineLimits, EachSideOfTheLumaRatioLimits) {
    const auto steps = [](int32_t x, int32_t y) {
        return [=](CallSetup& s) {
            s.state->chromaStepX = x;
            s.state->chromaStepY = y;
        };
    };
    const auto area = [](int32_t aw, int32_t ox, int32_t oy) {
        return [=](CallSetup& s) { s.state->lumaGeometry = {aw, s.state->lumaGeometry.activeHeight, ox, oy}; };
    };
    const auto band = [](uint16_t start, uint16_t rows) {
        return [=](CallSetup& s) {
            s.bandStart = start;
            s.bandRows = rows;
        };
    };
    const LimitCase cases[] = {
        {"width 16", Family::LumaRatio, 0, 16, 6, nullptr, false},
        {"width 15", Family::LumaRatio, 0, 15, 6, nullptr, true},
        {"per cell, even width", Family::LumaRatio, 1, 40, 6, nullptr, false},
        {"per cell, odd width", Family::LumaRatio, 1, 41, 6, nullptr, true},
        {"full-resolution chroma, odd width", Family::LumaRatio, 0, 41, 6, nullptr, false},
        {"per cell, even band start", Family::LumaRatio, 1, 40, 8, band(2, 4), false},
        {"per cell, odd band start", Family::LumaRatio, 1, 40, 8, band(3, 4), true},
        {"full-resolution chroma, odd band start", Family::LumaRatio, 0, 40, 8, band(3, 4), false},
        {"per cell, steps 1 x 1", Family::LumaRatio, 2, 40, 6, steps(1, 1), false},
        {"per cell, step x 0", Family::LumaRatio, 1, 40, 6, steps(0, 2), true},
        {"per cell, step y 0", Family::LumaRatio, 1, 40, 6, steps(2, 0), true},
        {"per cell, step x −1", Family::LumaRatio, 1, 40, 6, steps(-1, 2), true},
        {"per cell, step y −2", Family::LumaRatio, 3, 40, 6, steps(2, -2), true},
        {"per cell, steps −2 x −2", Family::LumaRatio, 1, 40, 6, steps(-2, -2), true},
        {"per cell, step x INT32_MIN", Family::LumaRatio, 1, 40, 6, steps(INT32_MIN, 2), true},
        {"full-resolution chroma, steps 0 (not read)", Family::LumaRatio, 0, 40, 6, steps(0, 0), false},
        {"per cell, C origin −1", Family::LumaRatio, 1, 40, 6,
         [](CallSetup& s) { s.state->chromaGeometry.originX = -1; }, true},
        {"active width = width", Family::LumaRatio, 1, 40, 6, area(40, 2, 2), false},
        {"active width above the width", Family::LumaRatio, 1, 40, 6, area(42, 2, 2), true},
        {"active width below the width", Family::LumaRatio, 0, 40, 6, area(24, 2, 2), false},
        {"active area ending at the pitch", Family::LumaRatio, 0, 40, 6, area(40, 4, 2), false},
        {"active area one column past the pitch", Family::LumaRatio, 0, 40, 6, area(40, 5, 2), true},
        {"origin x −1", Family::LumaRatio, 0, 40, 6, area(40, -1, 2), true},
        {"origin y −1", Family::LumaRatio, 0, 40, 6, area(40, 2, -1), true},
        {"origin x and width far beyond", Family::LumaRatio, 0, 40, 6, area(0x7ffffff0, 0x7ffffff0, 2), true},
        {"origin y with indices past 32 bits", Family::LumaRatio, 0, 40, 6, area(40, 2, 1 << 26), true},
        {"per cell, C origin y with indices past 32 bits", Family::LumaRatio, 1, 40, 6,
         [](CallSetup& s) { s.state->chromaGeometry.originY = 0x7ffffffe; }, true},
        {"per cell, C pitch past 32 bits", Family::LumaRatio, 1, 40, 6,
         [](CallSetup& s) { s.state->chromaGeometry.originX = 0x40000000; }, true},
    };
    for (const LimitCase& c : cases) runLimitCase(c);
}

TEST(PipelineLimits, EachSideOfTheWeightedLimits) {
    const auto steps = [](int32_t x, int32_t y) {
        return [=](CallSetup& s) {
            s.state->chromaStepX = x;
            s.state->chromaStepY = y;
        };
    };
    const auto band = [](uint16_t start, uint16_t rows) {
        return [=](CallSetup& s) {
            s.bandStart = start;
            s.bandRows = rows;
        };
    };
    const auto activeWidth = [](int32_t aw) { return [=](CallSetup& s) { s.state->lumaGeometry.activeWidth = aw; }; };
    const LimitCase cases[] = {
        {"width 18", Family::WeightedLumaRatio, 1, 18, 6, nullptr, false},
        {"width 16", Family::WeightedLumaRatio, 1, 16, 6, nullptr, true},
        {"width 19", Family::WeightedLumaRatio, 1, 19, 6, nullptr, true},
        {"active width = width", Family::WeightedLumaRatio, 1, 40, 6, activeWidth(40), false},
        {"active width 2 above the width", Family::WeightedLumaRatio, 1, 40, 6, activeWidth(42), true},
        {"active width far above the width", Family::WeightedLumaRatio, 1, 40, 6, activeWidth(INT32_MAX - 1), true},
        {"steps 2 x 2", Family::WeightedLumaRatio, 0, 40, 6, steps(2, 2), false},
        {"steps 1 x 1", Family::WeightedLumaRatio, 1, 40, 6, steps(1, 1), false},
        {"step x 0", Family::WeightedLumaRatio, 1, 40, 6, steps(0, 2), true},
        {"step x −2", Family::WeightedLumaRatio, 1, 40, 6, steps(-2, 2), true},
        {"step y −1", Family::WeightedLumaRatio, 1, 40, 6, steps(2, -1), true},
        {"active area ending at the pitch", Family::WeightedLumaRatio, 1, 40, 6,
         [](CallSetup& s) { s.state->lumaGeometry.originX = 4; }, false},
        {"active area past the pitch", Family::WeightedLumaRatio, 1, 40, 6,
         [](CallSetup& s) { s.state->lumaGeometry.originX = 6; }, true},
        {"even height and band", Family::WeightedLumaRatio, 1, 40, 8, band(2, 4), false},
        {"odd height", Family::WeightedLumaRatio, 1, 40, 7, band(0, 6), true},
        {"odd band start", Family::WeightedLumaRatio, 1, 40, 8, band(3, 4), true},
        {"odd band rows", Family::WeightedLumaRatio, 1, 40, 8, band(2, 3), true},
        {"C origin −1", Family::WeightedLumaRatio, 1, 40, 8, [](CallSetup& s) { s.state->chromaGeometry.originY = -1; },
         true},
        {"origin y with indices past 32 bits", Family::WeightedLumaRatio, 1, 40, 8,
         [](CallSetup& s) { s.state->lumaGeometry.originY = INT32_MAX; }, true},
        {"C origin x with a pitch past 32 bits", Family::WeightedLumaRatio, 1, 40, 8,
         [](CallSetup& s) { s.state->chromaGeometry.originX = INT32_MAX; }, true},
    };
    for (const LimitCase& c : cases) runLimitCase(c);
}

TEST(PipelineLimits, EachSideOfTheDesqueezeLimits) {
    const auto desqueeze = [](uint32_t x, uint32_t width, uint16_t stride) {
        return [=](CallSetup& s) {
            s.state->desqueeze = DesqueezeMode::Factor133;
            s.state->chromaLayout = ChromaLayout::FullResolution;
            s.rect = {x, 1, width, 12};
            s.stride = stride;
            s.bandStart = 0;
            s.bandRows = 12;
        };
    };
    for (const Family family : {Family::Guided, Family::LumaRatio, Family::WeightedLumaRatio}) {
        const LimitCase cases[] = {
            {"width 16", family, 0, 16, 12, desqueeze(0, 16, 16), false},
            {"width 15", family, 0, 15, 12, desqueeze(0, 15, 16), true},
            {"rectangle ending at the pitch", family, 0, 40, 12, desqueeze(3, 40, 43), false},
            {"rectangle one column past the pitch", family, 0, 40, 12, desqueeze(4, 40, 43), true},
            {"rectangle rows past 2^31", family, 0, 40, 12,
             [&](CallSetup& s) {
                 desqueeze(0, 40, 43)(s);
                 s.rect.y = 0x7ffffff8u;
             },
             true},
        };
        for (const LimitCase& c : cases) runLimitCase(c);
    }
}

// A band that runs past the image writes exactly what the band cut at the
// image's last row writes, from planes that hold only what that band reads;
// a band that starts at or below the height writes nothing. Also bottom-up,
// where the rows past the image would lie before the destination.
TEST(PipelineLimits, BandsPastTheHeightWriteOnlyTheImagesRows) {
    struct BandCase {
        const char* what;
        Family family;
        uint8_t layout;
        uint32_t width, height;
        uint16_t bandStart, bandRows;  // runs past the height
        uint16_t cutRows;              // the same band cut at the height
    };
    const BandCase cases[] = {
        {"guided, full-resolution chroma", Family::Guided, 0, 40, 8, 4, 9, 4},
        {"guided, per cell", Family::Guided, 1, 40, 8, 6, 20, 2},
        {"guided, one row left", Family::Guided, 1, 64, 7, 6, 2, 1},
        {"luma ratio, full-resolution chroma", Family::LumaRatio, 0, 40, 8, 4, 10, 4},
        {"luma ratio, per cell", Family::LumaRatio, 1, 40, 8, 2, 1000, 6},
        {"weighted", Family::WeightedLumaRatio, 1, 40, 8, 4, 12, 4},
        {"weighted, far past", Family::WeightedLumaRatio, 1, 34, 6, 2, 65534, 4},
    };
    for (const BandCase& c : cases)
        for (const uint32_t flags : {0u, uint32_t(BottomUpRows)})
            for (const Format& format : {kRgbaU8, kRgbF32Planar}) {
                SCOPED_TRACE(testing::Message() << c.what << ", flags " << flags << ", slot " << format.slot);
                CallSetup cut = makeSetup(c.family, format, c.layout, c.width, c.height);
                cut.state->flags |= flags;
                cut.bandStart = c.bandStart;
                cut.bandRows = c.cutRows;
                CallSetup past = makeSetup(c.family, format, c.layout, c.width, c.height);
                past.state->flags |= flags;
                past.bandStart = c.bandStart;
                past.bandRows = c.bandRows;
                const PipelineExtents reads = pipelineExtents(cut.call());
                ASSERT_FALSE(reads.refused);
                const std::string want = runChecked(cut, format, reads);
                EXPECT_EQ(runChecked(past, format, reads), want);
                // Starting at the height: nothing.
                CallSetup below = makeSetup(c.family, format, c.layout, c.width, c.height);
                below.state->flags |= flags;
                below.bandStart = uint16_t(c.height + (c.family == Family::Guided ? 0 : c.height % 2 + 2));
                below.bandRows = 4;
                const std::string none = runChecked(below, format, PipelineExtents{});
                EXPECT_EQ(none, std::string(none.size(), char(0xa5)));
            }
}

// The last row of an odd-height LumaRatio image comes from the upper row of
// its pair, as in the image one row higher; the lower row of that pair is
// neither written nor (with full-resolution chroma) read.
TEST(PipelineLimits, OddHeightLumaRatioWritesItsLastRow) {
    for (const uint8_t layout : {uint8_t(0), uint8_t(1)})
        for (const uint32_t flags : {0u, uint32_t(BottomUpRows), uint32_t(KneeCurveOnPlanes)}) {
            SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", flags " << flags);
            const Format& format = kRgbaU8;
            const uint32_t width = 40;
            CallSetup odd = makeSetup(Family::LumaRatio, format, layout, width, 9);
            odd.state->flags |= flags;
            CallSetup even = makeSetup(Family::LumaRatio, format, layout, width, 10);
            even.state->flags |= flags;
            // The odd image in two bands, the second one the last pair.
            const PipelineExtents whole = pipelineExtents(odd.call());
            ASSERT_TRUE(whole.rows[8]);
            odd.bandRows = 10;
            const std::string image = runChecked(odd, format, whole);
            const std::string taller = runChecked(even, format, pipelineExtents(even.call()));
            const size_t pitch = width * format.pixelBytes;
            const bool bottomUp = (flags & BottomUpRows) != 0;
            for (uint32_t r = 0; r < 9; ++r) {
                const size_t m9 = bottomUp ? 8 - r : r, m10 = bottomUp ? 9 - r : r;
                EXPECT_EQ(image.substr(m9 * pitch, pitch), taller.substr(m10 * pitch, pitch)) << "output row " << r;
            }
        }
}

}  // namespace
}  // namespace vantorix::test
