// Fuzzes the whole finishing chain: every field finishBlock reads taken from
// the input (the flag word with any bits, the RGB weights and ceilings, the
// knee, gains and offsets, the highlight rules with any channel indices, two
// corner tables, the blend and roll-off parameters, lutShift and lutScale,
// entries of the output table near both ends and anywhere), a 3D table of 0
// to 9 nodes per axis or none, and the 16 pixels as raw 16-bit samples and
// as raw float lanes. Both input forms of the member of the slot the input
// picks must store exactly the bytes of the plain scalar statement
// (reference::finishBlock; NaN payloads aside in the f32 formats), and nothing
// outside the run's footprint. The output table and the 3D table end
// against guard pages.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "finishing/FinishBlock.h"
#include "tests/finishing/FinishReference.h"
#include "tests/finishing/FinishTestSupport.h"
#include "tests/support/FuzzBytes.h"
#include "tests/support/GuardedBuffer.h"

using namespace vantorix;
using vantorix::colour::PixelBlock;
using vantorix::test::ContextHolder;
using vantorix::test::FloatRun;
using vantorix::test::GuardedBuffer;
using vantorix::test::SampleRun;

namespace {

using Bytes = vantorix::test::FuzzBytes;

// One table per size, each exactly n³·3 values against its guard page.
GuardedBuffer& lut3dTable(int n) {
    static GuardedBuffer* tables[10] = {};
    if (!tables[n]) tables[n] = new GuardedBuffer(std::max<size_t>(size_t(n) * n * n * 3 * sizeof(float), 4));
    return *tables[n];
}

// A run's output: 64 sentinel bytes, then room for the largest footprint
// (three planes of 16 f32 values, planeSize values apart), then sentinels.
constexpr uint32_t kPlaneSize = 24;
constexpr size_t kLead = 64;
struct Output {
    alignas(32) uint8_t bytes[kLead + 3 * kPlaneSize * 4 + 64];
    Output() { std::memset(bytes, 0xa5, sizeof bytes); }
    uint8_t* run() { return bytes + kLead; }
};

// Every byte equal, but in the f32 formats each 4-byte component compared
// with every NaN taken as one.
void check(int slot, const Output& got, const Output& want) {
    if (!test::reference::kLayouts[slot].isFloat) {
        if (std::memcmp(got.bytes, want.bytes, sizeof got.bytes) != 0) __builtin_trap();
        return;
    }
    for (size_t i = 0; i < sizeof got.bytes; i += 4) {
        float a, b;
        std::memcpy(&a, got.bytes + i, 4);
        std::memcpy(&b, want.bytes + i, 4);
        if (test::reference::canonicalBits(a) != test::reference::canonicalBits(b)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    // One record for every run (its output table ends against a guard page);
    // every field the chain reads is set anew below.
    static test::GuardedState* const guarded = new test::GuardedState;
    ProcessingState& s = guarded->state();

    s.flags = in.get<uint32_t>();
    s.rgbOwnWeight = in.get<float>();
    s.rgbCrossWeight = in.get<float>();
    s.rgbCeiling = in.get<float>();
    s.knee = {in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>(),
              in.get<float>(), in.get<float>(), in.get<float>()};
    s.kneeCeiling = in.get<float>();
    s.gainCeiling = in.get<float>();
    s.channelMix = in.get<float>();
    s.lutShift = in.get<uint32_t>();
    s.lutScale = in.get<float>();
    s.rolloffLumaOffset = in.get<float>();
    s.blendBlackOffset = in.get<float>();
    for (int c = 0; c < 3; ++c) s.channelOffsets[c] = in.get<float>(), s.channelGains[c] = in.get<float>();
    s.clipScale = in.get<float>();
    s.clipOffset = in.get<float>();
    s.referenceChannel = in.get<int32_t>();
    for (HighlightSource& rule : s.highlightSources)
        rule = {in.get<int16_t>(), in.get<int16_t>(), in.get<float>(), in.get<float>()};
    for (CornerTable* t : {&s.primaryCorners, &s.secondaryCorners})
        for (CornerEntry& e : t->corners) e = {in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>()};
    s.blend = {in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>()};
    s.rolloff = {in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>()};

    // The output table: a ramp of codes (8-bit range, 16-bit range, or any
    // u32) or of f32 values, refilled only when the shape changes, with a
    // few entries from the input, restored after the run.
    static int tableShape = -1;
    const int shape = in.byte() % 4;
    if (shape != tableShape) {
        for (int k = 0; k < OutputLut::kEntries; ++k) {
            switch (shape) {
                case 0: s.outputLut.codes[k] = uint32_t(k) >> 7; break;
                case 1: s.outputLut.codes[k] = uint32_t(k) * 2; break;
                case 2: s.outputLut.codes[k] = uint32_t(k) * 0x9e3779b1u; break;
                default: s.outputLut.values[k] = float(k) / 32767.0f; break;
            }
        }
        tableShape = shape;
    }
    struct Entry {
        int index;
        uint32_t saved;
    } entries[4];
    for (Entry& e : entries) {
        const uint32_t value = in.get<uint32_t>();
        const uint8_t where = in.byte();
        e.index = where < 64 ? where : where < 128 ? 32767 - (where - 64) : int(in.get<uint16_t>() & 32767);
        e.saved = s.outputLut.codes[e.index];
        s.outputLut.codes[e.index] = value;
    }

    // The 3D table: none, an unusable size, or 2 to 9 nodes per axis.
    const uint8_t sizeByte = in.byte();
    const int n = sizeByte % 10;
    GuardedBuffer& table = lut3dTable(n);
    const size_t nodeValues = size_t(n) * n * n * 3;
    for (size_t i = 0; i < nodeValues; ++i) table.as<float>()[i] = float(int(in.byte()) - 64) * 0.015625f;
    if (n >= 2 && in.byte() % 4 == 0) table.as<float>()[in.get<uint16_t>() % nodeValues] = in.get<float>();
    const float* lut3d = sizeByte & 0x80 ? nullptr : table.as<float>();
    const uint32_t lut3dSize = sizeByte & 0x40 ? in.get<uint32_t>() : uint32_t(n);
    // A size other than the table's is read only where the chain skips it.
    const bool runs = !test::reference::lut3DUsable(lut3d, lut3dSize) || lut3dSize == uint32_t(n);

    if (runs) {
        SampleRun samples;
        for (int i = 0; i < 16; ++i) samples.y[i] = in.get<uint16_t>(), samples.c1[i] = in.get<int16_t>(),
                                     samples.c2[i] = in.get<int16_t>();
        FloatRun lanes;
        for (int i = 0; i < 16; ++i) lanes.y[i] = in.get<float>(), lanes.c1[i] = in.get<float>(),
                                     lanes.c2[i] = in.get<float>();
        const int slot = in.byte() % 10;

        ContextHolder holder(s, lut3d, lut3dSize, kPlaneSize);
        // 16-bit form against the statement on the samples converted exactly.
        {
            Output got, want;
            finishing::kFinishBlock16[slot](&holder.context, got.run(), samples.y, samples.c1, samples.c2);
            const FloatRun exact = FloatRun::of(samples);
            test::reference::finishBlock(slot, s, lut3d, lut3dSize, kPlaneSize, want.run(), exact.y, exact.c1, exact.c2);
            check(slot, got, want);
        }
        // Float form on the raw lanes.
        {
            Output got, want;
            colour::PixelBlock first8, last8;
            lanes.blocks(first8, last8);
            finishing::kFinishBlockFloat[slot](&holder.context, got.run(), &first8, &last8);
            test::reference::finishBlock(slot, s, lut3d, lut3dSize, kPlaneSize, want.run(), lanes.y, lanes.c1, lanes.c2);
            check(slot, got, want);
        }
        // Pair forms: the two runs together give what each gives alone.
        {
            Output alone16, aloneFloat, got16, gotFloat;
            finishing::kFinishBlock16[slot](&holder.context, alone16.run(), samples.y, samples.c1, samples.c2);
            colour::PixelBlock run[2];
            lanes.blocks(run[0], run[1]);
            finishing::kFinishBlockFloat[slot](&holder.context, aloneFloat.run(), &run[0], &run[1]);
            colour::PixelBlock exact[2];
            FloatRun::of(samples).blocks(exact[0], exact[1]);
            finishing::kFinishPair16[slot](&holder.context, got16.run(), samples.y, samples.c1, samples.c2,
                                           gotFloat.run(), samples.y, samples.c1, samples.c2);
            check(slot, got16, alone16);
            check(slot, gotFloat, alone16);
            Output pairFloat0, pairFloat1;
            finishing::kFinishPairFloat[slot](&holder.context, pairFloat0.run(), run, pairFloat1.run(), exact);
            check(slot, pairFloat0, aloneFloat);
            check(slot, pairFloat1, alone16);
        }
    }
    // Entries restored last to first, so that a repeated index ends as it was.
    for (int e = 3; e >= 0; --e) s.outputLut.codes[entries[e].index] = entries[e].saved;
    return 0;
}
