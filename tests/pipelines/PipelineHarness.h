// Harness of the output pipeline tests: planes copied against guard pages,
// a processing state, the destination with guard bytes, a probe finisher
// that shows which Y, C1, C2 values a walk hands to which output pixels, and
// the comparison of a walk's values with a plain statement of them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "colour/PixelBlock.h"
#include "pipelines/BandFrame.h"
#include "pipelines/OutputPipelines.h"
#include "tests/colour/ScalarKnee.h"
#include "tests/reconstruction/ChromaPlanes.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/PaddedOutput.h"
#include "vantorix/Vantorix.h"

namespace vantorix::test {

using pipelines::PipelineFamily;

// Bytes of one output pixel as the walks advance it (one plane's for the
// planar slots 5 and 9), and whether the slot is planar; stated apart from
// the module's table.
inline constexpr uint32_t kPixelBytes[10] = {4, 4, 6, 8, 8, 2, 12, 16, 16, 4};
inline constexpr bool slotPlanar(int slot) { return slot == 5 || slot == 9; }

// A plane of rows × stride samples whose readable part is the index range
// [first, last]: a copy placed in memory ending at (AgainstEnd) or starting
// at (AgainstStart) an inaccessible page, so that a read of any sample before
// first or after last faults.
template <class T>
class GuardedPlane {
public:
    GuardedPlane(const Plane<T>& plane, ptrdiff_t first, ptrdiff_t last, GuardedBuffer::Placement placement)
        : buffer_(size_t(last - first + 1) * sizeof(T), placement), first_(first) {
        std::memcpy(buffer_.data(), plane.data() + first, size_t(last - first + 1) * sizeof(T));
    }
    // Sample 0 of row 0 (only samples first … last may be read through it).
    const T* base() const { return reinterpret_cast<const T*>(buffer_.data()) - first_; }

private:
    GuardedBuffer buffer_;
    ptrdiff_t first_;
};

// The index range [first, last] a call may read of a plane.
struct ReadRange {
    ptrdiff_t first, last;
};

inline ReadRange rowsAndColumns(int32_t stride, int32_t firstRow, int32_t lastRow, int32_t firstColumn,
                                int32_t lastColumn) {
    return {ptrdiff_t(firstRow) * stride + firstColumn, ptrdiff_t(lastRow) * stride + lastColumn};
}

// Y, C1, C2 with the same number of rows; C planes of their own stride.
struct PipelinePlanes {
    PipelinePlanes(int32_t rows, int32_t yStride, int32_t cRows, int32_t cStride)
        : y(rows, yStride), c1(cRows, cStride), c2(cRows, cStride) {}
    void fill(std::mt19937& rng, Pattern luma, Pattern chroma) {
        fillLuma(y, luma, rng);
        fillChroma(c1, chroma, rng);
        fillChroma(c2, chroma, rng);
    }
    void fill(std::mt19937& rng) { fill(rng, kPatterns[rng() % 5], kPatterns[rng() % 5]); }
    Plane<uint16_t> y;
    Plane<int16_t> c1, c2;
};

// Guarded copies of the three planes for one placement.
struct GuardedPlanes {
    GuardedPlanes(const PipelinePlanes& p, ReadRange y, ReadRange c1, ReadRange c2, GuardedBuffer::Placement placement)
        : yCopy(p.y, y.first, y.last, placement),
          c1Copy(p.c1, c1.first, c1.last, placement),
          c2Copy(p.c2, c2.first, c2.last, placement) {}
    GuardedPlane<uint16_t> yCopy;
    GuardedPlane<int16_t> c1Copy, c2Copy;
};

inline constexpr GuardedBuffer::Placement kPlacements[] = {GuardedBuffer::Placement::AgainstEnd,
                                                           GuardedBuffer::Placement::AgainstStart};

// A state with every field the walks read set to something plain; the
// finishing fields are left zero.
inline std::unique_ptr<ProcessingState> makePipelineState() {
    auto state = std::make_unique<ProcessingState>();
    std::memset(static_cast<void*>(state.get()), 0, sizeof(ProcessingState));
    state->lutScale = 1.0f;
    state->lutShift = 3;
    state->lumaFloor = 4.0f;
    state->blackLevel = 256.0f;
    state->chromaStepX = 2;
    state->chromaStepY = 2;
    state->knee = {1.0f, 0.0f, 1.0e-5f, 0.9f, 30.0f, 1800.0f, 0.0f};
    return state;
}

// One output pixel's channels as a walk handed them to the finishing.
struct PixelValues {
    float v[3];
};

// The destination of one call: the whole image (interleaved rows, or three
// planes of width × H values) as one run of bytes with guard bytes around it.
struct Destination {
    Destination(int slot, uint32_t width, uint32_t height)
        : slot(slot), width(width), height(height),
          bytes(size_t(width) * height * kPixelBytes[slot] * (slotPlanar(slot) ? 3 : 1)),
          image(1, bytes == 0 ? 1 : bytes) {}
    uint8_t* data() { return image.data(); }
    int slot;
    uint32_t width, height;
    size_t bytes;
    PaddedOutput image;
};

// Bytes that stand for a pixel's values in a probe image: a mix of the three
// values' bits (every NaN alike).
inline void probeBytes(const PixelValues& p, uint8_t* out, size_t count) {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (float f : p.v) {
        const uint32_t bits = std::isnan(f) ? 0x7fc00000u : floatBits(f);
        h = (h ^ bits) * 0xff51afd7ed558ccdull;
        h ^= h >> 29;
    }
    for (size_t i = 0; i < count; ++i) {
        if (i % 8 == 0 && i > 0) h = (h ^ (h >> 31)) * 0xc4ceb9fe1a85ec53ull;
        out[i] = uint8_t(h >> (8 * (i % 8)));
    }
}

// Writes pixel (memory row, column)'s stand-in bytes into an image of slot.
inline void writeProbePixel(uint8_t* image, int slot, uint32_t width, uint32_t height, size_t pixel,
                            const PixelValues& p) {
    if (!slotPlanar(slot)) {
        probeBytes(p, image + pixel * kPixelBytes[slot], kPixelBytes[slot]);
        return;
    }
    uint8_t bytes[12];
    const size_t component = kPixelBytes[slot];
    probeBytes(p, bytes, 3 * component);
    const size_t planeBytes = size_t(width) * height * component;
    for (int k = 0; k < 3; ++k) std::memcpy(image + k * planeBytes + pixel * component, bytes + k * component, component);
}

// What a probe run saw: the values each pixel (by memory position) got last.
struct ProbeRecord {
    ProbeRecord(uint32_t width, uint32_t height) : width(width), height(height), written(size_t(width) * height) {}
    uint32_t width, height;
    std::vector<std::optional<PixelValues>> written;
};

// The probe finisher: records the 16 pixels' values at their memory
// positions and writes their stand-in bytes into the destination, so that the
// image shows exactly which bytes the walk made the finishing write. Fails
// the test for an output address off the pixel grid or a run leaving the
// image. Bands writing disjoint rows touch disjoint entries.
struct ProbeFinisher {
    Destination* dst;
    ProbeRecord* record;
    const ProcessingState* state;

    void operator()(const finishing::FinishContext* context, uint8_t* out, const uint16_t* y, const int16_t* c1,
                    const int16_t* c2) const {
        PixelValues p[16];
        for (int i = 0; i < 16; ++i) p[i] = {{float(y[i]), float(c1[i]), float(c2[i])}};
        take(context, out, p);
    }
    void operator()(const finishing::FinishContext* context, uint8_t* out, const colour::PixelBlock* first8,
                    const colour::PixelBlock* last8) const {
        float lanes[2][3][8];
        std::memcpy(lanes[0], first8, sizeof lanes[0]);
        std::memcpy(lanes[1], last8, sizeof lanes[1]);
        PixelValues p[16];
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 3; ++c) p[i].v[c] = lanes[i / 8][c][i % 8];
        take(context, out, p);
    }
    void take(const finishing::FinishContext* context, uint8_t* out, const PixelValues (&p)[16]) const {
        if (context->state != state) ADD_FAILURE() << "finishBlock context of another state";
        const ptrdiff_t offset = out - dst->data();
        const uint32_t bpp = kPixelBytes[dst->slot];
        const size_t pixels = size_t(dst->width) * dst->height;
        if (offset < 0 || offset % bpp != 0 || size_t(offset / bpp) + 16 > pixels) {
            ADD_FAILURE() << "finishBlock run at byte " << offset << " is not 16 pixels inside the image";
            return;
        }
        for (int i = 0; i < 16; ++i) {
            const size_t pixel = size_t(offset / bpp) + i;
            writeProbePixel(dst->data(), dst->slot, dst->width, dst->height, pixel, p[i]);
            if (record) record->written[pixel] = p[i];
        }
    }
};

// A finisher that logs the pixel at which each finishBlock call writes, in
// call order, and writes nothing.
struct CallLog {
    Destination* dst;
    std::vector<ptrdiff_t>* pixels;
    template <class... A>
    void operator()(const finishing::FinishContext*, uint8_t* out, A...) const {
        pixels->push_back((out - dst->data()) / ptrdiff_t(kPixelBytes[dst->slot]));
    }
};

// A stated expectation per pixel (by memory position): Y exactly, C1 and C2
// one of the allowed values (one value where the result is fixed).
struct ExpectedPixel {
    float y;
    std::vector<float> c1, c2;
};

struct Expectation {
    Expectation(uint32_t width, uint32_t height) : width(width), height(height), pixels(size_t(width) * height) {}
    void set(uint32_t memoryRow, uint32_t column, float y, float c1, float c2) {
        pixels.at(size_t(memoryRow) * width + column) = ExpectedPixel{y, {c1}, {c2}};
    }
    void set(uint32_t memoryRow, uint32_t column, ExpectedPixel p) {
        pixels.at(size_t(memoryRow) * width + column) = std::move(p);
    }
    uint32_t width, height;
    std::vector<std::optional<ExpectedPixel>> pixels;
};

inline bool allowed(const std::vector<float>& values, float v) {
    for (float a : values)
        if (sameFloat(a, v)) return true;
    return false;
}

// The probe's record agrees with the expectation pixel for pixel (the
// pixels expected and no others written, every value allowed), and the
// destination holds exactly the stand-in bytes of the recorded values at the
// expected pixels and the sentinel everywhere else, guard bytes included.
inline ::testing::AssertionResult matchesExpectation(const Destination& dst, const ProbeRecord& record,
                                                     const Expectation& want) {
    Destination expected(dst.slot, dst.width, dst.height);
    for (size_t i = 0; i < want.pixels.size(); ++i) {
        const uint32_t row = uint32_t(i / want.width), column = uint32_t(i % want.width);
        const auto& e = want.pixels[i];
        const auto& got = record.written[i];
        if (e.has_value() != got.has_value())
            return ::testing::AssertionFailure() << "memory row " << row << " column " << column
                                                 << (e ? ": not written" : ": written, not expected");
        if (!e) continue;
        const PixelValues& g = *got;
        if (!sameFloat(g.v[0], e->y) || !allowed(e->c1, g.v[1]) || !allowed(e->c2, g.v[2]))
            return ::testing::AssertionFailure()
                   << "memory row " << row << " column " << column << ": got (" << g.v[0] << ", " << g.v[1] << ", "
                   << g.v[2] << "), want (" << e->y << ", " << e->c1.front() << (e->c1.size() > 1 ? "…" : "") << ", "
                   << e->c2.front() << (e->c2.size() > 1 ? "…" : "") << ")";
        writeProbePixel(expected.image.data(), dst.slot, dst.width, dst.height, i, g);
    }
    return samePaddedOutput(dst.image, expected.image, kPixelBytes[dst.slot]);
}

// The eleven arguments of a call.
struct Call {
    const ProcessingState* state;
    const uint16_t* y;
    const int16_t* c1;
    const int16_t* c2;
    SourceRect rect;
    uint16_t stride;
    uint16_t bandStart, bandRows;
};

// Runs member (Family, Slot) with the probe over the band of `call`.
template <PipelineFamily Family, int Slot>
void runProbe(const Call& call, Destination& dst, ProbeRecord* record) {
    const pipelines::BandArguments args{dst.data(), call.state,  call.y,        call.c1,        call.c2,
                                        &call.rect, call.stride, call.bandStart, call.bandRows, nullptr,
                                        0};
    pipelines::convertBandWith<Family, Slot>(args, ProbeFinisher{&dst, record, call.state});
}

// runProbe for a slot known at run time.
template <PipelineFamily Family>
void runProbeSlot(int slot, const Call& call, Destination& dst, ProbeRecord* record) {
    switch (slot) {
        case 0: return runProbe<Family, 0>(call, dst, record);
        case 1: return runProbe<Family, 1>(call, dst, record);
        case 2: return runProbe<Family, 2>(call, dst, record);
        case 3: return runProbe<Family, 3>(call, dst, record);
        case 4: return runProbe<Family, 4>(call, dst, record);
        case 5: return runProbe<Family, 5>(call, dst, record);
        case 6: return runProbe<Family, 6>(call, dst, record);
        case 7: return runProbe<Family, 7>(call, dst, record);
        case 8: return runProbe<Family, 8>(call, dst, record);
        default: return runProbe<Family, 9>(call, dst, record);
    }
}

inline void runProbeFamily(PipelineFamily family, int slot, const Call& call, Destination& dst,
                           ProbeRecord* record) {
    switch (family) {
        case PipelineFamily::Guided: return runProbeSlot<PipelineFamily::Guided>(slot, call, dst, record);
        case PipelineFamily::LumaRatio: return runProbeSlot<PipelineFamily::LumaRatio>(slot, call, dst, record);
        case PipelineFamily::WeightedLumaRatio:
            return runProbeSlot<PipelineFamily::WeightedLumaRatio>(slot, call, dst, record);
    }
}

// Output height of a call as the host computes it.
inline uint32_t outputHeight(const SourceRect& rect, uint32_t mode) {
    static constexpr uint32_t den[7] = {1, 4, 3, 8, 5, 9, 2}, num[7] = {1, 3, 2, 5, 3, 5, 1};
    if (mode < 1 || mode > 6) return rect.height;
    return rect.height / den[mode] * num[mode];
}

// Memory row of output row r.
inline uint32_t memoryRow(uint32_t r, uint32_t height, bool bottomUp) { return bottomUp ? height - 1 - r : r; }

// Starts of the blocks covering `width` columns from `first`: first, then
// first + width mod block (the whole block when 0), then every block on.
inline std::vector<uint32_t> blockStarts(uint32_t first, uint32_t width, uint32_t block) {
    std::vector<uint32_t> starts;
    uint32_t x = first, step = width % block == 0 ? block : width % block;
    for (; x < first + width; x += step, step = block) starts.push_back(x);
    return starts;
}

// lumaFloor's 16-bit form: truncated toward zero, low 16 bits.
inline int16_t floor16(float f) { return int16_t(uint16_t(uint32_t(int32_t(f)))); }

}  // namespace vantorix::test
