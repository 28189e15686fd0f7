// Fuzzes the three reconstruction band functions as selectReconstructionBand
// hands them out. The first bytes pick the method, the width, the band's rows,
// the chroma steps and the weighted band's geometry, mostly near the limits
// and sometimes far beyond them; every other byte of the state's fields
// (flags, knee curve, floor and black level, weights, cell phase) comes from
// the input as it is, NaN and infinities included; the rest fills the planes.
//
// A band within its limits gets input planes whose readable samples are
// exactly the read extents its declaration states, against a guard page at
// their end or their start, and must write nothing outside the rows and
// columns it documents. A band outside its limits gets planes with nothing
// readable and must write nothing at all. Every output is padded with
// sentinel rows and ends against a guard page. The mappings are made once
// and reused, so that 200,000 runs take seconds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "reconstruction/BandSelection.h"
#include "tests/support/BandExtents.h"

using namespace vantorix;
using vantorix::test::BandExtents;
using vantorix::test::GuardedBuffer;
using vantorix::test::GuardedPlane;
using vantorix::test::SampleRect;
using vantorix::test::SampleSpan;

namespace {

constexpr size_t kHeaderBytes = 24;
constexpr uint8_t kSentinel = 0xa5;

// The input's bytes after the header, over and over (zeros when there are none).
struct ByteSource {
    const uint8_t* data;
    size_t size;
    size_t next = 0;
    uint8_t byte() { return size ? data[next++ % size] : 0; }
    // n bytes into out, continuing from where the last read ended.
    void fill(void* out, size_t n) {
        auto* o = static_cast<uint8_t*>(out);
        if (!size) return void(std::memset(o, 0, n));
        while (n) {
            const size_t at = next % size, run = std::min(n, size - at);
            std::memcpy(o, data + at, run);
            o += run, n -= run, next += run;
        }
    }
};

int32_t signedByte(uint8_t b) { return int32_t(int8_t(b)); }

// A value far outside any plane, for the fields a hostile host may send.
int32_t extreme(uint8_t b) {
    const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -65536, -3, 65535, 65537, INT32_MAX - 1, INT32_MAX};
    return values[b % 8];
}

bool withinLimits(ReconstructionMethod method, const ProcessingState& s, int32_t width, int32_t firstRow,
                  int32_t rowCount) {
    const bool steps = s.chromaStepX == 2 && s.chromaStepY == 2;
    const bool pairs = firstRow % 2 == 0 && rowCount % 2 == 0;
    const PlaneGeometry& g = s.lumaGeometry;
    switch (method) {
        case Guided: return width % 2 == 0 && width >= 32;
        case LumaRatio: return width % 2 == 0 && width >= 16 && pairs && steps;
        case WeightedLumaRatio:
            return width % 2 == 0 && g.activeWidth % 2 == 0 && g.activeWidth >= 14 && g.originX >= 0 &&
                   int64_t(g.originX) + g.activeWidth <= width && g.originY >= 0 && pairs && steps &&
                   int64_t(firstRow) + rowCount <= 2 * int64_t(g.originY) + g.activeHeight;
        default: return false;
    }
}

// Memory kept from run to run (the mappings and their first touch would
// cost more than the band): for each input plane one buffer per placement,
// for each output one buffer against its end, all larger than any plane, and
// the state record.
constexpr size_t kPlaneBytes = 1 << 17;

struct Arena {
    GuardedBuffer inputs[3][2] = {
        {GuardedBuffer(kPlaneBytes, GuardedBuffer::Placement::AgainstEnd),
         GuardedBuffer(kPlaneBytes, GuardedBuffer::Placement::AgainstStart)},
        {GuardedBuffer(kPlaneBytes, GuardedBuffer::Placement::AgainstEnd),
         GuardedBuffer(kPlaneBytes, GuardedBuffer::Placement::AgainstStart)},
        {GuardedBuffer(kPlaneBytes, GuardedBuffer::Placement::AgainstEnd),
         GuardedBuffer(kPlaneBytes, GuardedBuffer::Placement::AgainstStart)},
    };
    GuardedBuffer outputs[3] = {GuardedBuffer(kPlaneBytes), GuardedBuffer(kPlaneBytes), GuardedBuffer(kPlaneBytes)};
    std::unique_ptr<ProcessingState> state = std::make_unique<ProcessingState>();
};

Arena& arena() {
    static Arena memory;
    return memory;
}

// An output plane of rows × width samples, rows width samples apart, with
// kPadRows sentinel rows above and below, the last one against the guard page
// at the end of its buffer.
constexpr int32_t kPadRows = 2;

struct OutputPlane {
    OutputPlane(GuardedBuffer& memory, int32_t rows, int32_t width)
        : width(width), rows(rows), bytes(size_t(rows + 2 * kPadRows) * size_t(width) * 2) {
        padded = memory.data() + memory.size() - bytes;
        std::memset(padded, kSentinel, bytes);
    }
    uint8_t* origin() const { return padded + size_t(kPadRows) * size_t(width) * 2; }

    // Every sample outside `writes` (the sentinel rows included) still holds
    // the sentinel.
    bool onlyWithin(const SampleRect& writes) const {
        for (int32_t r = -kPadRows; r < rows + kPadRows; ++r) {
            const uint8_t* row = origin() + ptrdiff_t(r) * width * 2;
            for (int32_t c = 0; c < width; ++c)
                if (!writes.contains(r, c) && (row[2 * c] != kSentinel || row[2 * c + 1] != kSentinel)) return false;
        }
        return true;
    }

    int32_t width, rows;
    size_t bytes;
    uint8_t* padded;
};

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    const uint8_t* h = data;
    ByteSource bytes{data + kHeaderBytes, size - kHeaderBytes};

    const uint8_t method = h[0] % 5;  // 0 and 4 give no band function
    const ReconstructionBand band = reconstruction::selectReconstructionBand(method);
    if (!band) return 0;
    const auto placement = (h[1] & 1) ? GuardedBuffer::Placement::AgainstStart : GuardedBuffer::Placement::AgainstEnd;

    // Widths 0 … 191, even ones mostly; rows 0 … 23 and counts 0 … 23.
    const int32_t width = int32_t(h[2] % 96) * 2 + ((h[1] & 2) ? 1 : 0);
    const int32_t firstRow = h[3] % 24;
    const int32_t rowCount = h[4] % 24;

    Arena& memory = arena();
    ProcessingState* state = memory.state.get();
    auto* fields = reinterpret_cast<uint8_t*>(state);
    bytes.fill(fields, offsetof(ProcessingState, outputLut));

    // Steps 2 mostly, otherwise −128 … 127 or extreme.
    const auto step = [&](uint8_t b, uint8_t v) { return b < 160 ? 2 : b < 240 ? signedByte(v) : extreme(v); };
    state->chromaStepX = step(h[5], h[6]);
    state->chromaStepY = step(h[7], h[8]);

    // The weighted band's geometry mostly within the limits (aw even ≥ 14,
    // 0 ≤ ox, ox + aw ≤ width, 0 ≤ oy), otherwise odd, negative or extreme;
    // cx anywhere the C reads can still be placed.
    PlaneGeometry& g = state->lumaGeometry;
    const uint8_t beyond = h[9] < 128 ? 0 : h[10];
    g.activeWidth = (beyond & 1) ? extreme(h[11]) : (beyond & 2) ? signedByte(h[11]) : 14 + 2 * (h[11] % 64);
    g.originX = (beyond & 4) ? extreme(h[12]) : (beyond & 8) ? signedByte(h[12]) : h[12] % 24;
    g.originY = (beyond & 16) ? extreme(h[13]) : (beyond & 32) ? signedByte(h[13]) : h[13] % 12;
    // Heights from none to past the band, so that bands fall on either side
    // of the planes' last row (2 · oy + ah).
    g.activeHeight = (beyond & 64) ? extreme(h[14]) : h[14] % 48;
    state->chromaGeometry.originX = signedByte(h[15]) % 64;
    if ((h[16] & 1) && !(beyond & (16 | 64))) {
        // The band that ends the active area, the one that runs a step more.
        g.activeHeight = firstRow + rowCount - g.originY;
    }
    // Phases 0 … 3 mostly; any other value writes nothing.
    if (h[17] < 240) state->cellPhase = CellPhase(h[17] % 4);

    const ReconstructionMethod m = ReconstructionMethod(method);
    const bool within = withinLimits(m, *state, width, firstRow, rowCount);
    const BandExtents extents = within ? test::bandExtents(m, *state, width, firstRow, rowCount) : BandExtents{};

    const int p = placement == GuardedBuffer::Placement::AgainstEnd ? 0 : 1;
    GuardedPlane<uint16_t> y(extents.yReads, memory.inputs[0][p], placement);
    GuardedPlane<int16_t> c1(extents.cReads, memory.inputs[1][p], placement);
    GuardedPlane<int16_t> c2(extents.cReads, memory.inputs[2][p], placement);
    bytes.fill(y.samples(), y.count() * 2);
    bytes.fill(c1.samples(), c1.count() * 2);
    bytes.fill(c2.samples(), c2.count() * 2);

    // Outputs of rows 0 … through the band's last row and the weighted
    // band's margin row below the area (at least a row and a column).
    const int32_t outRows = int32_t(std::max<int64_t>({firstRow + rowCount, extents.cWrites.rowLast + 1, 1}));
    const int32_t outWidth = std::max(width, 1);
    const OutputPlane yOut(memory.outputs[0], outRows, outWidth), c1Out(memory.outputs[1], outRows, outWidth),
        c2Out(memory.outputs[2], outRows, outWidth);
    band(reinterpret_cast<uint16_t*>(yOut.origin()), reinterpret_cast<int16_t*>(c1Out.origin()),
         reinterpret_cast<int16_t*>(c2Out.origin()), y.origin(), c1.origin(), c2.origin(), state, uint16_t(width),
         uint16_t(firstRow), uint16_t(rowCount));

    check(yOut.onlyWithin(extents.yWrites));
    check(c1Out.onlyWithin(extents.cWrites));
    check(c2Out.onlyWithin(extents.cWrites));
    return 0;
}
