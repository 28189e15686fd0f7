// Helpers of the finishBlock tests: a processing state against a guard page,
// the FinishContext a pipeline would build for it, a 3D table against a
// guard page, runs of 16-bit samples and of floats, and random states
// (plausible, realistic and hostile) over any flag word.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "finishing/FinishBlock.h"
#include "finishing/FinishContext.h"
#include "tests/finishing/ColourTestSupport.h"
#include "tests/finishing/PackerTestSupport.h"
#include "tests/support/GuardedBuffer.h"
#include "vantorix/ProcessingState.h"

namespace vantorix::test {

// A ProcessingState whose last byte (the end of the OutputLut) is followed by
// an inaccessible page.
class GuardedState {
public:
    GuardedState() : buffer_(sizeof(ProcessingState)) { buffer_.fill(0); }
    ProcessingState& state() { return *buffer_.as<ProcessingState>(); }
    const ProcessingState& state() const { return *reinterpret_cast<const ProcessingState*>(buffer_.data()); }

private:
    GuardedBuffer buffer_;
};

// N × N × N nodes of three f32 against a guard page (or none for N = 0).
class GuardedLut3D {
public:
    explicit GuardedLut3D(uint32_t n)
        : n_(n), buffer_(std::max<size_t>(size_t(n) * n * n * 3 * sizeof(float), 4)) {}
    float* data() { return n_ == 0 ? nullptr : buffer_.as<float>(); }
    uint32_t size() const { return n_; }
    size_t values() const { return size_t(n_) * n_ * n_ * 3; }

private:
    uint32_t n_;
    GuardedBuffer buffer_;
};

// The context a pipeline builds for the call.
struct ContextHolder {
    finishing::FinishContext context;

    ContextHolder(const ProcessingState& s, const float* table3d, uint32_t size3d, uint32_t plane)
        : context(finishing::makeFinishContext(s, table3d, size3d, plane)) {}
};

// 16 pixels of one run, as the planes store them.
struct SampleRun {
    uint16_t y[16];
    int16_t c1[16];
    int16_t c2[16];
};

// 16 pixels of one run as floats (the float form's lanes).
struct FloatRun {
    float y[16];
    float c1[16];
    float c2[16];

    static FloatRun of(const SampleRun& s) {
        FloatRun f;
        for (int i = 0; i < 16; ++i) f.y[i] = float(s.y[i]), f.c1[i] = float(s.c1[i]), f.c2[i] = float(s.c2[i]);
        return f;
    }
    void blocks(colour::PixelBlock& first8, colour::PixelBlock& last8) const {
        const float* channel[3] = {y, c1, c2};
        for (int c = 0; c < 3; ++c) {
            first8.channel[c] = simd::load<simd::Float8>(channel[c]);
            last8.channel[c] = simd::load<simd::Float8>(channel[c] + 8);
        }
    }
};

// The bits that finishBlock reads from ProcessingState::flags, and every
// combination of them with some stray bits above.
inline constexpr uint32_t kChainFlagBits[] = {KneeCurveOnPlanes,    HighlightChromaRolloff, HighlightReconstruction,
                                              CornerTransformBlend, InterpolateOutputLut,   MixAndExpandRange,
                                              ApplyLut3D};
inline constexpr int kChainFlagCombinations = 1 << 7;
inline uint32_t chainFlags(int combination, uint32_t stray) {
    uint32_t flags = 0;
    for (int b = 0; b < 7; ++b)
        if (combination & (1 << b)) flags |= kChainFlagBits[b];
    return flags | stray;
}
inline constexpr uint32_t kStrayFlagBits[] = {0, 0x20, 0x40, BottomUpRows, 0x400, 0x80000000u, 0xfffffe60u};

class StateRandom {
public:
    explicit StateRandom(uint32_t seed) : engine_(seed) {}

    uint32_t bits() { return uint32_t(engine_()); }
    int pick(int count) { return int(bits() % uint32_t(count)); }
    float uniform(float lo, float hi) { return lo + (hi - lo) * float(bits() >> 8) / 16777216.0f; }
    bool chance(int inCount) { return pick(inCount) == 0; }

    // A value no finite-input assumption survives.
    float hostile() {
        static const float values[] = {kNaN,  -kNaN, kInf,   -kInf,   3.4e38f, -3.4e38f, 1e30f, -1e30f,
                                       1e-40f, -0.0f, 0.0f,   -1.0f,   -4096.0f, 1e9f,   -1e9f, 16777217.0f};
        return values[pick(std::size(values))];
    }
    // Mostly v, sometimes hostile.
    float maybeHostile(float v, bool hostileState) { return hostileState && chance(3) ? hostile() : v; }

    SampleRun samples() {
        SampleRun run;
        const int kind = pick(6);
        const uint16_t flatY = uint16_t(bits() % 4096);
        const int16_t flatC1 = int16_t(int(bits() % 4096) - 2048), flatC2 = int16_t(int(bits() % 4096) - 2048);
        for (int i = 0; i < 16; ++i) {
            switch (kind) {
                case 0:  // flat
                    run.y[i] = flatY, run.c1[i] = flatC1, run.c2[i] = flatC2;
                    break;
                case 1:  // ramps
                    run.y[i] = uint16_t(flatY + 256 * i) % 4096, run.c1[i] = int16_t(flatC1 / 2 + 100 * i),
                    run.c2[i] = int16_t(flatC2 / 2 - 100 * i);
                    break;
                case 2: {  // extremes of the 16-bit values and of the planes' ranges
                    static const uint16_t ys[] = {0, 1, 4095, 4096, 2048, 65535, 32768};
                    static const int16_t cs[] = {0, -2048, 2047, -32768, 32767, 1, -1};
                    run.y[i] = ys[pick(std::size(ys))], run.c1[i] = cs[pick(std::size(cs))],
                    run.c2[i] = cs[pick(std::size(cs))];
                    break;
                }
                case 3:  // grey
                    run.y[i] = uint16_t(bits() % 4096), run.c1[i] = 0, run.c2[i] = 0;
                    break;
                default:
                    run.y[i] = uint16_t(bits() % 4096), run.c1[i] = int16_t(int(bits() % 4096) - 2048),
                    run.c2[i] = int16_t(int(bits() % 4096) - 2048);
                    break;
            }
        }
        return run;
    }

    // Float lanes: fractional, out of the planes' ranges, and (hostile) NaN
    // and infinities.
    FloatRun floats(bool hostileValues) {
        FloatRun run = FloatRun::of(samples());
        float* channel[3] = {run.y, run.c1, run.c2};
        for (float* ch : channel)
            for (int i = 0; i < 16; ++i) {
                switch (pick(4)) {
                    case 0: ch[i] += uniform(-1.0f, 1.0f); break;
                    case 1: ch[i] = uniform(-6000.0f, 9000.0f); break;
                    default: break;
                }
                if (hostileValues && chance(6)) ch[i] = hostile();
            }
        return run;
    }

    CornerEntry corner(float r, float g, float b, float spread) {
        return {r + uniform(-spread, spread), g + uniform(-spread, spread), b + uniform(-spread, spread), kNaN};
    }
    void corners(CornerTable& t, float spread) {
        t.corners[0] = corner(1, 0, 0, spread);
        t.corners[1] = corner(0, 1, 0, spread);
        t.corners[2] = corner(0, 0, 1, spread);
        t.corners[3] = corner(0, 1, 1, spread);
        t.corners[4] = corner(1, 0, 1, spread);
        t.corners[5] = corner(1, 1, 0, spread);
    }

    // Every field that finishBlock reads, on plausible scales for samples of
    // 0..4095 (hostile: any float field may be NaN, ±∞, huge or negative);
    // the OutputLut is left to fillTable.
    void fill(ProcessingState& s, uint32_t flags, bool hostileState) {
        const auto f = [&](float v) { return maybeHostile(v, hostileState); };
        corners(s.primaryCorners, pick(2) ? 0.05f : 0.6f);
        corners(s.secondaryCorners, pick(2) ? 0.05f : 0.6f);
        for (CornerTable* t : {&s.primaryCorners, &s.secondaryCorners})
            for (CornerEntry& e : t->corners) e.r = f(e.r), e.g = f(e.g), e.b = f(e.b);
        s.flags = flags;
        s.rgbOwnWeight = f(uniform(-1.0f, 1.5f));
        s.rgbCrossWeight = f(uniform(-1.0f, 1.0f));
        s.rgbCeiling = f(chance(8) ? -5.0f : uniform(1000.0f, 70000.0f));
        s.knee = {f(uniform(0.5f, 1.5f)),   f(uniform(-50.0f, 50.0f)), f(uniform(-2e-4f, 1e-4f)),
                  f(uniform(0.5f, 2.0f)),   f(uniform(-900.0f, 100.0f)), f(uniform(0.0f, 5000.0f)),
                  f(uniform(-10.0f, 10.0f))};
        s.kneeCeiling = f(uniform(2000.0f, 70000.0f));
        s.gainCeiling = f(uniform(1000.0f, 70000.0f));
        s.channelMix = f(uniform(-0.5f, 0.5f));
        s.lutShift = chance(6) ? bits() % 64 : bits() % 4;
        if (chance(20)) s.lutShift = 0xffffffffu;
        s.lutScale = f(uniform(0.5f, 9.0f));
        s.rolloffLumaOffset = f(uniform(-100.0f, 500.0f));
        s.blendBlackOffset = f(uniform(-50.0f, 50.0f));
        for (int c = 0; c < 3; ++c) {
            s.channelOffsets[c] = f(uniform(-300.0f, 300.0f));
            s.channelGains[c] = f(uniform(0.3f, 3.0f));
        }
        s.clipScale = f(uniform(1e-4f, 1e-3f));
        s.clipOffset = f(uniform(-3.0f, 0.0f));
        s.referenceChannel = pick(3);
        for (HighlightSource& h : s.highlightSources)
            h = {int16_t(pick(3)), int16_t(pick(3)), f(uniform(0.0f, 2.0f)), f(uniform(0.0f, 2.0f))};
        s.blend = {f(uniform(-1e-3f, 1e-3f)), f(uniform(-1.0f, 1.0f)), f(uniform(-1.0f, 1.0f)),
                   f(uniform(-0.5f, 0.5f)),   f(uniform(0.0f, 1.5f)),  f(uniform(0.0f, 1.0f))};
        s.rolloff = {f(uniform(500.0f, 4000.0f)), f(uniform(1e-4f, 1e-2f)), f(uniform(-0.5f, 0.5f)),
                     f(uniform(0.0f, 2.0f)),      f(uniform(-1.0f, 1.0f)),  f(uniform(-1.0f, 1.0f))};
    }

    // Increasing codes with noise and out-of-range entries, or f32 values on
    // 0..1 with steps (hostile: some NaN, ±∞, huge).
    void fillTable(OutputLut& t, bool hostileState, bool floatTable) {
        const int shape = pick(3);
        for (int k = 0; k < OutputLut::kEntries; ++k) {
            const float ramp = float(k) / 32767.0f;
            if (floatTable) {
                float v = shape == 0 ? ramp : shape == 1 ? std::sqrt(ramp) : uniform(-0.1f, 1.1f);
                if (hostileState && chance(50)) v = hostile();
                t.values[k] = v;
            } else {
                uint32_t code = shape == 0 ? uint32_t(k * 2 + 1) : shape == 1 ? uint32_t(ramp * 255.0f) : bits() % 70000;
                if (chance(200)) code = bits();
                t.codes[k] = code;
            }
        }
    }

    // Node values near an identity table, with a twist (hostile: NaN, ∞).
    void fillLut3D(GuardedLut3D& t, bool hostileState) {
        const uint32_t n = t.size();
        float* v = t.data();
        for (uint32_t r = 0; r < n; ++r)
            for (uint32_t g = 0; g < n; ++g)
                for (uint32_t b = 0; b < n; ++b) {
                    float* node = v + ((size_t(r) * n + g) * n + b) * 3;
                    const float d = float(n - 1);
                    node[0] = float(r) / d + uniform(-0.05f, 0.05f);
                    node[1] = float(g) / d * 0.9f + float(b) / d * 0.1f;
                    node[2] = float(b) / d + uniform(-0.05f, 0.05f);
                    if (hostileState && chance(40)) node[pick(3)] = hostile();
                }
    }

private:
    std::mt19937 engine_;
};

}  // namespace vantorix::test
