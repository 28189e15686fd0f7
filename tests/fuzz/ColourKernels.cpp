// Fuzzes the colour kernels of the finishing chain with every field they read
// taken from the input: the highlight rules' channel indices (any 16-bit
// value, the reference channel any 32-bit value), clip, gain and offset
// values, two corner tables, the blend parameters, a 3D table of 2 to 9 nodes
// per axis, the output-table entries near both ends, and 8 pixels and 8
// lookup values as raw bit patterns. The output table and the 3D table end
// against guard pages; every result must equal the plain scalar statement
// (NaN payloads aside).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "finishing/CornerTransform.h"
#include "finishing/HighlightReconstruction.h"
#include "finishing/Lut3D.h"
#include "finishing/OutputLookup.h"
#include "tests/finishing/ColourReference.h"
#include "tests/support/FuzzBytes.h"
#include "tests/support/GuardedBuffer.h"

using namespace vantorix;
using namespace vantorix::finishing;
using vantorix::colour::PixelBlock;
using vantorix::simd::Float8;
using vantorix::test::GuardedBuffer;
namespace reference = vantorix::test::reference;
using vantorix::test::Rgb;

namespace {

using Bytes = vantorix::test::FuzzBytes;

void check(float got, float want) {
    if (reference::canonicalBits(got) != reference::canonicalBits(want)) __builtin_trap();
}

void check(const Rgb* got, const Rgb* want) {
    for (int i = 0; i < 8; ++i) check(got[i].r, want[i].r), check(got[i].g, want[i].g), check(got[i].b, want[i].b);
}

colour::PixelBlock toBlock(const Rgb* px) {
    float lanes[3][8];
    for (int i = 0; i < 8; ++i) lanes[0][i] = px[i].r, lanes[1][i] = px[i].g, lanes[2][i] = px[i].b;
    colour::PixelBlock block;
    for (int c = 0; c < 3; ++c) block.channel[c] = simd::load<Float8>(lanes[c]);
    return block;
}

void fromBlock(const colour::PixelBlock& block, Rgb* px) {
    float lanes[3][8];
    for (int c = 0; c < 3; ++c) simd::store(lanes[c], block.channel[c]);
    for (int i = 0; i < 8; ++i) px[i] = {lanes[0][i], lanes[1][i], lanes[2][i]};
}

GuardedBuffer& outputTable() {
    static GuardedBuffer* table = [] {
        auto* t = new GuardedBuffer(32768 * sizeof(float));
        for (int k = 0; k < 32768; ++k) t->as<float>()[k] = float(k) * 0.5f;
        return t;
    }();
    return *table;
}

// One table per size, each exactly n³·3 values against its guard page.
GuardedBuffer& lut3dTable(int n) {
    static GuardedBuffer* tables[10] = {};
    if (!tables[n]) tables[n] = new GuardedBuffer(size_t(n) * n * n * 3 * sizeof(float));
    return *tables[n];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);

    // One record for every run (a fresh 131 KB record per run costs a
    // mapping each time); every field the kernels read is set below.
    static ProcessingState* const state = [] {
        auto* s = new ProcessingState;
        std::memset(s, 0, sizeof(ProcessingState));
        return s;
    }();
    state->referenceChannel = in.get<int32_t>();
    for (HighlightSource& rule : state->highlightSources) {
        rule.targetChannel = in.get<int16_t>();
        rule.sourceChannel = in.get<int16_t>();
        rule.referenceWeight = in.get<float>();
        rule.sourceWeight = in.get<float>();
    }
    state->clipScale = in.get<float>();
    state->clipOffset = in.get<float>();
    for (int c = 0; c < 3; ++c) state->channelGains[c] = in.get<float>(), state->channelOffsets[c] = in.get<float>();
    for (CornerTable* t : {&state->primaryCorners, &state->secondaryCorners})
        for (CornerEntry& e : t->corners) e = {in.get<float>(), in.get<float>(), in.get<float>(), 0.0f};
    SaturationBlendParams& blend = state->blend;
    blend = {in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>(), in.get<float>()};
    const float blackOffset = in.get<float>();
    const int n = 2 + in.byte() % 8;

    Rgb px[8];
    for (Rgb& p : px) p = {in.get<float>(), in.get<float>(), in.get<float>()};
    float x[8];
    for (float& v : x) v = in.get<float>();
    const float scale = in.get<float>();

    float* lut = outputTable().as<float>();
    const int edge = in.byte() % 4;
    const float saved[2] = {lut[edge], lut[32767 - edge]};
    lut[edge] = in.get<float>();
    lut[32767 - edge] = in.get<float>();

    const size_t lutValues = size_t(n) * n * n * 3;
    GuardedBuffer& lut3d = lut3dTable(n);
    for (size_t i = 0; i < lutValues; ++i) lut3d.as<float>()[i] = float(int(in.byte()) - 64) * 0.015625f;
    if (in.byte() % 4 == 0) lut3d.as<float>()[in.get<uint16_t>() % lutValues] = in.get<float>();

    const colour::PixelBlock block = toBlock(px);
    Rgb got[8], want[8];

    fromBlock(reconstructHighlights(block.channel[0], block.channel[1], block.channel[2], state), got);
    for (int i = 0; i < 8; ++i) want[i] = test::reference::reconstructHighlights(px[i], *state);
    check(got, want);

    const colour::PixelBlock a = cornerTransform(block, &state->primaryCorners);
    const colour::PixelBlock b = cornerTransform(block, &state->secondaryCorners);
    Rgb wantA[8], wantB[8];
    for (int i = 0; i < 8; ++i) {
        wantA[i] = test::reference::cornerTransform(px[i], state->primaryCorners);
        wantB[i] = test::reference::cornerTransform(px[i], state->secondaryCorners);
    }
    fromBlock(a, got);
    check(got, wantA);
    fromBlock(b, got);
    check(got, wantB);
    fromBlock(saturationBlend(a, b, &blend, simd::broadcast<Float8>(blackOffset)), got);
    for (int i = 0; i < 8; ++i) want[i] = test::reference::saturationBlend(wantA[i], wantB[i], blend, blackOffset);
    check(got, want);

    fromBlock(applyLut3D(block, lut3d.as<float>(), n), got);
    for (int i = 0; i < 8; ++i) want[i] = test::reference::applyLut3D(px[i], lut3d.as<float>(), n);
    check(got, want);

    float linear[8], nearest[8];
    const Float8 scaleLanes = simd::broadcast<Float8>(scale);
    simd::store(linear, lookupLutLinear(simd::load<Float8>(x), scaleLanes, lut));
    simd::store(nearest, lookupLutNearest(simd::load<Float8>(x), scaleLanes, lut));
    for (int i = 0; i < 8; ++i) {
        check(linear[i], test::reference::lookupLutLinear(x[i], scale, lut));
        check(nearest[i], test::reference::lookupLutNearest(x[i], scale, lut));
    }
    lut[edge] = saved[0];
    lut[32767 - edge] = saved[1];
    return 0;
}
