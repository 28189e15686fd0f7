// Throughput of small kernels written on the vector layer, each against a
// plain scalar loop that computes the same bytes (checked before timing).
// The kernels lean on the composed Int256 operations: widening, packs across
// halves with the permute that restores lane order, 16-bit multiplies on
// halves, cross-half lane permutes and masked gathers. Their bodies are kept
// out of line so that their disassembly can be inspected for calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "simd/VectorLayer.h"

namespace {

using namespace vantorix::simd;

// The baselines stay scalar: no auto-vectorisation.
#if defined(__clang__)
#define SCALAR_FUNCTION __attribute__((noinline))
#define SCALAR_LOOP _Pragma("clang loop vectorize(disable) interleave(disable)")
#else
#define SCALAR_FUNCTION __attribute__((noinline, optimize("no-tree-vectorize")))
#define SCALAR_LOOP
#endif

constexpr size_t kSamples = 16384;  // a working set that stays in L2

// ---------------------------------------------------------------------------
// u16 samples × gain, rounded to nearest even, saturated back to u16.

__attribute__((noinline)) void scaleU16(uint16_t* dst, const uint16_t* src, size_t n, float gain) {
    const Float8 g = broadcast<Float8>(gain);
    for (size_t i = 0; i < n; i += 16) {
        const Float8 lo = mul(toFloat(widenU16To32(load<Int128>(src + i))), g);
        const Float8 hi = mul(toFloat(widenU16To32(load<Int128>(src + i + 8))), g);
        const Float8 clampedLo = max(min(lo, VecMax16), VecZero);
        const Float8 clampedHi = max(min(hi, VecMax16), VecZero);
        // Packing keeps each half apart: {lo0–3, hi0–3, lo4–7, hi4–7} as
        // 64-bit lanes 0 1 2 3; lanes 0 2 1 3 restore the sample order.
        const Int256 packed = packUSat32To16(toIntRound(clampedLo), toIntRound(clampedHi));
        store(dst + i, permute64(packed, 0xd8));
    }
}

SCALAR_FUNCTION void scaleU16Scalar(uint16_t* dst, const uint16_t* src, size_t n, float gain) {
    SCALAR_LOOP
    for (size_t i = 0; i < n; ++i) {
        float x = float(src[i]) * gain;
        x = x < 65535.0f ? x : 65535.0f;
        x = x > 0.0f ? x : 0.0f;
        dst[i] = uint16_t(std::nearbyint(x));
    }
}

// ---------------------------------------------------------------------------
// Signed 16-bit: (a × gain) >> 16, plus an offset with saturation.

__attribute__((noinline)) void gainOffsetS16(int16_t* dst, const int16_t* src, size_t n, int16_t gain, int16_t offset) {
    const Int256 g = broadcast16<Int256>(gain);
    const Int256 o = broadcast16<Int256>(offset);
    for (size_t i = 0; i < n; i += 16) store(dst + i, addSat16(mulHigh16(load<Int256>(src + i), g), o));
}

SCALAR_FUNCTION void gainOffsetS16Scalar(int16_t* dst, const int16_t* src, size_t n, int16_t gain, int16_t offset) {
    SCALAR_LOOP
    for (size_t i = 0; i < n; ++i) {
        const int32_t high = (int32_t(src[i]) * gain) >> 16;
        const int32_t sum = high + offset;
        dst[i] = int16_t(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
    }
}

// ---------------------------------------------------------------------------
// Output-curve lookup: index = trunc(clamp(x × scale, 0, 32767)), entries
// loaded by the masked gather with every lane selected.

constexpr size_t kLutEntries = 32768;

__attribute__((noinline)) void lookupCurve(float* dst, const float* src, size_t n, const float* lut, float scale) {
    const Float8 s = broadcast<Float8>(scale);
    const Float8 all = bitCast<Float8>(VecGatherAll);
    for (size_t i = 0; i < n; i += 8) {
        const Float8 position = max(min(mul(load<Float8>(src + i), s), VecLutLastIndex), VecZero);
        store(dst + i, gatherMasked32(all, lut, toIntTrunc(position), all, 4));
    }
}

SCALAR_FUNCTION void lookupCurveScalar(float* dst, const float* src, size_t n, const float* lut, float scale) {
    SCALAR_LOOP
    for (size_t i = 0; i < n; ++i) {
        float x = src[i] * scale;
        x = x < 32767.0f ? x : 32767.0f;
        x = x > 0.0f ? x : 0.0f;
        dst[i] = lut[int32_t(x)];
    }
}

// ---------------------------------------------------------------------------
// Lane reversal of each run of 8 floats across the halves.

__attribute__((noinline)) void reverseRuns(float* dst, const float* src, size_t n) {
    const Int256 reverse = setLanes32(7, 6, 5, 4, 3, 2, 1, 0);
    for (size_t i = 0; i < n; i += 8) store(dst + i, permute32(load<Float8>(src + i), reverse));
}

SCALAR_FUNCTION void reverseRunsScalar(float* dst, const float* src, size_t n) {
    SCALAR_LOOP
    for (size_t i = 0; i < n; ++i) dst[i] = src[(i & ~size_t(7)) + 7 - (i & 7)];
}

// ---------------------------------------------------------------------------

struct Data {
    std::vector<uint16_t> u16 = std::vector<uint16_t>(kSamples);
    std::vector<int16_t> s16 = std::vector<int16_t>(kSamples);
    std::vector<float> f32 = std::vector<float>(kSamples);
    std::vector<float> lut = std::vector<float>(kLutEntries);
    Data() {
        std::mt19937 engine(1);
        for (size_t i = 0; i < kSamples; ++i) {
            u16[i] = uint16_t(engine() % 4096);
            s16[i] = int16_t(engine());
            f32[i] = float(engine() % 100000) / 80000.0f - 0.1f;
        }
        for (size_t i = 0; i < kLutEntries; ++i) lut[i] = std::sqrt(float(i) / float(kLutEntries - 1));
    }
};

const Data& data() {
    static const Data d;
    return d;
}

// Runs one kernel over the samples, after checking once that its bytes equal
// the other route's.
template <class T, class Kernel, class Reference>
void run(benchmark::State& state, size_t bytesPerSample, Kernel kernel, Reference reference) {
    std::vector<T> out(kSamples), check(kSamples);
    kernel(out.data());
    reference(check.data());
    if (std::memcmp(out.data(), check.data(), kSamples * sizeof(T)) != 0) {
        state.SkipWithError("vector and scalar results differ");
        return;
    }
    for (auto _ : state) {
        kernel(out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSamples * bytesPerSample));
}

constexpr float kGain = 13.7f;  // pushes some of the 12-bit samples past 65535
constexpr int16_t kGainS16 = -23170, kOffsetS16 = 12000;
constexpr float kLutScale = 32768.0f;

void ScaleU16_Vector(benchmark::State& state) {
    run<uint16_t>(state, 2, [](uint16_t* o) { scaleU16(o, data().u16.data(), kSamples, kGain); },
                  [](uint16_t* o) { scaleU16Scalar(o, data().u16.data(), kSamples, kGain); });
}
void ScaleU16_ScalarBaseline(benchmark::State& state) {
    run<uint16_t>(state, 2, [](uint16_t* o) { scaleU16Scalar(o, data().u16.data(), kSamples, kGain); },
                  [](uint16_t* o) { scaleU16(o, data().u16.data(), kSamples, kGain); });
}
void GainOffsetS16_Vector(benchmark::State& state) {
    run<int16_t>(state, 2, [](int16_t* o) { gainOffsetS16(o, data().s16.data(), kSamples, kGainS16, kOffsetS16); },
                 [](int16_t* o) { gainOffsetS16Scalar(o, data().s16.data(), kSamples, kGainS16, kOffsetS16); });
}
void GainOffsetS16_ScalarBaseline(benchmark::State& state) {
    run<int16_t>(state, 2, [](int16_t* o) { gainOffsetS16Scalar(o, data().s16.data(), kSamples, kGainS16, kOffsetS16); },
                 [](int16_t* o) { gainOffsetS16(o, data().s16.data(), kSamples, kGainS16, kOffsetS16); });
}
void LookupCurve_Vector(benchmark::State& state) {
    run<float>(state, 4, [](float* o) { lookupCurve(o, data().f32.data(), kSamples, data().lut.data(), kLutScale); },
               [](float* o) { lookupCurveScalar(o, data().f32.data(), kSamples, data().lut.data(), kLutScale); });
}
void LookupCurve_ScalarBaseline(benchmark::State& state) {
    run<float>(state, 4, [](float* o) { lookupCurveScalar(o, data().f32.data(), kSamples, data().lut.data(), kLutScale); },
               [](float* o) { lookupCurve(o, data().f32.data(), kSamples, data().lut.data(), kLutScale); });
}
void ReverseRuns_Vector(benchmark::State& state) {
    run<float>(state, 4, [](float* o) { reverseRuns(o, data().f32.data(), kSamples); },
               [](float* o) { reverseRunsScalar(o, data().f32.data(), kSamples); });
}
void ReverseRuns_ScalarBaseline(benchmark::State& state) {
    run<float>(state, 4, [](float* o) { reverseRunsScalar(o, data().f32.data(), kSamples); },
               [](float* o) { reverseRuns(o, data().f32.data(), kSamples); });
}

}  // namespace

BENCHMARK(ScaleU16_Vector);
BENCHMARK(ScaleU16_ScalarBaseline);
BENCHMARK(GainOffsetS16_Vector);
BENCHMARK(GainOffsetS16_ScalarBaseline);
BENCHMARK(LookupCurve_Vector);
BENCHMARK(LookupCurve_ScalarBaseline);
BENCHMARK(ReverseRuns_Vector);
BENCHMARK(ReverseRuns_ScalarBaseline);

BENCHMARK_MAIN();
