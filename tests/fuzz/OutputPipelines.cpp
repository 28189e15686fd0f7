// Fuzzes the thirty output pipelines as selectOutputPipeline hands them out.
// The first bytes pick the family, the format, the path (full resolution or
// de-squeeze, chroma layout) and the call's geometry: widths, rectangle,
// pitch, band start and rows, image height, chroma steps and the planes'
// geometry, each drawn near its limits on both sides and sometimes far
// beyond; the rest of the state's fields (flags, knee, finishing settings)
// come from the input as they are.
//
// A call within the limits of OutputPipeline gets planes whose readable
// samples are exactly the extents its declaration gives, against a guard
// page at their end or their start, and a destination of exactly the image's
// bytes against a guard page; every destination row it does not own must
// keep its sentinel. A call outside the limits gets planes with nothing
// readable and must write nothing at all. The mappings are made once and
// reused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "pipelines/PipelineSelection.h"
#include "tests/support/FuzzBytes.h"
#include "tests/support/PipelineExtents.h"

using namespace vantorix;
using vantorix::test::GuardedBuffer;
using vantorix::test::GuardedPlane;
using vantorix::test::PipelineExtents;

namespace {

constexpr size_t kHeaderBytes = 24;
constexpr uint8_t kSentinel = 0xa5;
constexpr size_t kBufferBytes = size_t(1) << 20;

int32_t signedByte(uint8_t b) { return int32_t(int8_t(b)); }

int32_t extreme(uint8_t b) {
    const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -65536, -3, 65535, 65537, INT32_MAX - 1, INT32_MAX};
    return values[b % 8];
}

// A value near `usual` most of the time, a small signed value now and then,
// an extreme one rarely.
int32_t near(uint8_t pick, uint8_t value, int32_t usual) {
    if (pick < 200) return usual;
    if (pick < 250) return signedByte(value);
    return extreme(value);
}

struct Arena {
    GuardedBuffer inputs[3][2] = {
        {GuardedBuffer(kBufferBytes, GuardedBuffer::Placement::AgainstEnd),
         GuardedBuffer(kBufferBytes, GuardedBuffer::Placement::AgainstStart)},
        {GuardedBuffer(kBufferBytes, GuardedBuffer::Placement::AgainstEnd),
         GuardedBuffer(kBufferBytes, GuardedBuffer::Placement::AgainstStart)},
        {GuardedBuffer(kBufferBytes, GuardedBuffer::Placement::AgainstEnd),
         GuardedBuffer(kBufferBytes, GuardedBuffer::Placement::AgainstStart)},
    };
    GuardedBuffer outputs[2] = {GuardedBuffer(kBufferBytes, GuardedBuffer::Placement::AgainstEnd),
                                GuardedBuffer(kBufferBytes, GuardedBuffer::Placement::AgainstStart)};
    std::unique_ptr<ProcessingState> state = std::make_unique<ProcessingState>();
    Arena() {
        // A fixed output table: codes in every format's range, small floats.
        for (int k = 0; k < OutputLut::kEntries; ++k) state->outputLut.codes[k] = uint32_t(k & 0xff);
    }
};

Arena& arena() {
    static Arena memory;
    return memory;
}

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Bytes of one output pixel (of one plane for the planar formats) per slot.
constexpr uint32_t kPixelBytes[10] = {4, 4, 6, 8, 8, 2, 12, 16, 16, 4};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    const uint8_t* h = data;
    test::FuzzBytes bytes(data + kHeaderBytes, size - kHeaderBytes);
    Arena& memory = arena();
    ProcessingState* state = memory.state.get();
    for (size_t i = 0; i < offsetof(ProcessingState, outputLut); ++i)
        reinterpret_cast<uint8_t*>(state)[i] = bytes.byte();

    const test::Family family = test::Family(h[0] % 3);
    const int slot = h[1] % 10;
    const uint32_t pipelineClass = family == test::Family::Guided ? 0 : family == test::Family::LumaRatio ? 1 : 2;
    const OutputPipeline pipeline = pipelines::selectOutputPipeline(
        pipelineClass, family == test::Family::WeightedLumaRatio ? 1 : 0, kPipelineFormats[slot]);
    check(pipeline != nullptr);
    const auto placement = (h[0] & 0x80) ? GuardedBuffer::Placement::AgainstStart : GuardedBuffer::Placement::AgainstEnd;

    // Path: de-squeeze now and then (modes 1 … 6, sometimes 7 or more),
    // per-cell chroma mostly.
    const uint8_t mode = h[2] < 48 ? uint8_t(1 + h[2] % 8) : 0;
    state->desqueeze = DesqueezeMode(mode);
    state->chromaLayout = ChromaLayout((h[0] & 0x40) ? 0 : 1 + (h[0] >> 3) % 3);
    state->flags &= ~uint32_t(BottomUpRows);
    if (h[0] & 0x20) state->flags |= BottomUpRows;
    if (h[3] < 240) state->cellPhase = CellPhase(h[3] % 4);

    // Widths 14 … 101 (both parities, around 16, 17, 18 and 32), heights
    // 0 … 23, bands starting anywhere up to past the height.
    SourceRect rect{};
    rect.width = uint32_t(14 + h[4] % 88);
    rect.height = uint32_t(h[5] % 24);
    rect.x = (h[6] & 0x80) ? uint32_t(extreme(h[6])) : uint32_t(h[6] % 8);
    rect.y = (h[7] & 0x80) ? uint32_t(extreme(h[7])) : uint32_t(h[7] % 8);
    // Pitch: enough for the rectangle and the geometry, or a little short.
    const uint32_t needed = rect.width + 8;
    const uint16_t stride = uint16_t(h[8] < 200 ? needed + h[8] % 5 : needed - 1 - h[8] % 12);
    const uint16_t bandStart = uint16_t(h[9] % 28);
    const uint16_t bandRows = uint16_t(h[10] < 230 ? h[10] % 16 : 65535 - h[10] % 3);

    // Steps 2 mostly; 1, 0, negative or extreme now and then.
    state->chromaStepX = near(h[11], h[12], 2);
    state->chromaStepY = near(h[13], h[14], 2);
    // Geometry: the active width is the rectangle's, or off by a little or a
    // lot; origins 0 … 4 mostly, otherwise negative or extreme.
    PlaneGeometry& luma = state->lumaGeometry;
    luma.activeWidth = near(h[15], h[16], int32_t(rect.width));
    if (h[15] >= 200 && h[15] < 225) luma.activeWidth = int32_t(rect.width) + signedByte(h[16]) % 3;
    luma.originX = near(h[17], h[18], 2 + h[18] % 3);
    luma.originY = near(h[19], h[20], 2 + h[20] % 3);
    luma.activeHeight = int32_t(rect.height);
    PlaneGeometry& chroma = state->chromaGeometry;
    chroma.activeWidth = int32_t(rect.width / 2);
    chroma.originX = near(h[21], h[22], 1 + h[22] % 2);
    chroma.originY = near(h[23], h[22] >> 4, 1 + (h[22] >> 1) % 2);

    const test::PipelineCall call{family, state, rect, stride, bandStart, bandRows};
    const PipelineExtents e = test::pipelineExtents(call);
    const int p = placement == GuardedBuffer::Placement::AgainstEnd ? 0 : 1;
    if (e.y.count() * 2 > kBufferBytes || e.c.count() * 2 > kBufferBytes) return 0;
    GuardedPlane<uint16_t> y(e.y, memory.inputs[0][p], placement);
    GuardedPlane<int16_t> c1(e.c, memory.inputs[1][p], placement);
    GuardedPlane<int16_t> c2(e.c, memory.inputs[2][p], placement);
    for (size_t i = 0; i < y.count(); ++i) y.samples()[i] = bytes.get<uint16_t>();
    for (size_t i = 0; i < c1.count(); ++i) c1.samples()[i] = bytes.get<int16_t>();
    for (size_t i = 0; i < c2.count(); ++i) c2.samples()[i] = bytes.get<int16_t>();

    // The destination: exactly H rows of the image (three planes for the
    // planar formats) against the guard page.
    const size_t pitch = size_t(rect.width) * kPixelBytes[slot];
    const size_t planeBytes = pitch * e.height;
    const size_t planes = (slot == 5 || slot == 9) ? 3 : 1;
    const size_t imageBytes = planeBytes * planes;
    if (imageBytes > kBufferBytes) return 0;
    GuardedBuffer& out = memory.outputs[p];
    uint8_t* dst = placement == GuardedBuffer::Placement::AgainstEnd ? out.data() + out.size() - imageBytes : out.data();
    std::memset(dst, kSentinel, imageBytes);

    pipeline(dst, state, y.origin(), c1.origin(), c2.origin(), &rect, stride, bandStart, bandRows, nullptr, 0);

    const bool bottomUp = (state->flags & BottomUpRows) != 0;
    for (uint32_t r = 0; r < e.height; ++r) {
        if (!e.refused && e.rows[r]) continue;
        const uint32_t m = bottomUp ? e.height - 1 - r : r;
        for (size_t k = 0; k < planes; ++k) {
            const uint8_t* row = dst + k * planeBytes + m * pitch;
            for (size_t b = 0; b < pitch; ++b) check(row[b] == kSentinel);
        }
    }
    return 0;
}
