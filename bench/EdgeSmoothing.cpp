// Throughput of the smoothBlockEdges members in megapixels per second of
// the job's area, beside two baselines in the same run: memcpy of the plane,
// and a plain scalar statement of the fixed 8x8 member.
//   Plane/...      one job covering a 4096 x 2160 Y plane (as many whole
//                  macroblocks as fit): bound by memory traffic.
//   CachedJob/...  one 4096-wide job of about 96 rows, smoothed again and
//                  again, so it stays in cache as a just-decoded job would.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "decoder/EdgeSmoothing.h"

namespace {

using namespace vantorix;
using namespace vantorix::decoder;

constexpr int kWidth = 4096;
constexpr int kHeight = 2160;

// One job together with the memory it points at. The constructor aims `job` at this object's own
// `samples`, `side` and `header`, so a copied or moved JobPlane would carry a job that still
// points into the source object. Keep it in place while a job runs.
struct JobPlane {
    std::vector<uint16_t> samples;
    std::vector<uint8_t> side;
    FrameHeader header{};
    DecodeJob job{};

    JobPlane(int blockWidth, int blockHeight, int sideBytes, int height = kHeight) : samples(size_t(kWidth) * height) {
        // The fixed seed gives each run the same samples, 1024..3071, and the same side bytes.
        std::mt19937 rng(5);
        for (auto& s : samples) s = uint16_t(1024 + rng() % 2048);
        // Both divisions drop the remainder. For 12-wide blocks K = 4096 / 24 = 170, which covers
        // 4080 columns; the last 16 stay outside the job although the stride remains 4096.
        const int K = kWidth / (2 * blockWidth), R = height / blockHeight;
        // Sized for two bytes per macroblock whatever `sideBytes` is, so one allocation serves
        // each variant.
        side.resize(size_t(K) * R * 2);
        for (auto& b : side) b = uint8_t(rng());
        // In-range pairs (2s + c <= 16), so repeated smoothing stays in 0..4095.
        const uint16_t pairs[4] = {0x0804, 0x0a03, 0x0c02, 0x1000};
        std::memcpy(header.edgeWeights.pair, pairs, sizeof pairs);
        job.yPlane = samples.data();
        job.sideInfo = sideBytes ? side.data() : nullptr;
        job.frameHeader = &header;
        job.macroblocksPerRow = uint16_t(K);
        job.macroblockRows = uint16_t(R);
        job.macroblockPitch = uint16_t(K);
        job.sideInfoBytes = uint8_t(sideBytes);
        job.sideInfoBits = uint8_t(8 * sideBytes);
        job.yStride = uint16_t(kWidth);
    }

    // Counts only the area of whole macroblocks: 8x8 gives 256 * 16 * 270 * 8 = 8.85 Mpx, 12x12
    // gives 170 * 24 * 180 * 12 = 8.81 Mpx. The leading cast keeps the product in floating point.
    double megapixels(int blockWidth, int blockHeight) const {
        return double(job.macroblocksPerRow) * 2 * blockWidth * job.macroblockRows * blockHeight / 1e6;
    }
};

void reportRate(benchmark::State& state, double megapixels) {
    // The counter takes the megapixels of one iteration; the library multiplies by the iteration
    // count and divides by the time.
    state.counters["Mpx/s"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void Member(benchmark::State& state, EdgeBlockShape shape, int sideBytes, int height) {
    const int bw = shape == EdgeBlockShape::Block8x8 ? 8 : 12;
    const int bh = shape == EdgeBlockShape::Block12x6 ? 6 : bw;
    // Built once, outside the timed loop. The samples are smoothed in place, so later iterations
    // work on the output of earlier ones.
    JobPlane plane(bw, bh, sideBytes, height);
    using Smoothing = void (*)(DecodeJob*);
    using W = EdgeWeightSource;
#define VANTORIX_ROW(s) {&smoothBlockEdges<EdgeBlockShape::s, W::Fixed>, &smoothBlockEdges<EdgeBlockShape::s, W::OneByte>, \
                         &smoothBlockEdges<EdgeBlockShape::s, W::TwoByte>}
    // Indexed by the enumerator's value and then by `sideBytes` (0, 1 or 2), so the rows must stay
    // in enumerator order.
    const Smoothing members[3][3] = {VANTORIX_ROW(Block8x8), VANTORIX_ROW(Block12x12), VANTORIX_ROW(Block12x6)};
#undef VANTORIX_ROW
    const Smoothing smooth = members[int(shape)][sideBytes];
    for (auto _ : state) {
        smooth(&plane.job);
        benchmark::ClobberMemory();
    }
    reportRate(state, plane.megapixels(bw, bh));
}

void Plane(benchmark::State& state, EdgeBlockShape shape, int sideBytes) { Member(state, shape, sideBytes, kHeight); }
// 96 rows divide evenly by each block height: 12, 8 and 16 macroblock rows for heights 8, 12 and
// 6.
void CachedJob(benchmark::State& state, EdgeBlockShape shape, int sideBytes) { Member(state, shape, sideBytes, 96); }

#define MEMBERS(run)                                                                              \
    BENCHMARK_CAPTURE(run, 8x8Fixed, EdgeBlockShape::Block8x8, 0)->Unit(benchmark::kMicrosecond);     \
    BENCHMARK_CAPTURE(run, 8x8OneByte, EdgeBlockShape::Block8x8, 1)->Unit(benchmark::kMicrosecond);   \
    BENCHMARK_CAPTURE(run, 8x8TwoByte, EdgeBlockShape::Block8x8, 2)->Unit(benchmark::kMicrosecond);   \
    BENCHMARK_CAPTURE(run, 12x12Fixed, EdgeBlockShape::Block12x12, 0)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(run, 12x12OneByte, EdgeBlockShape::Block12x12, 1)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(run, 12x12TwoByte, EdgeBlockShape::Block12x12, 2)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(run, 12x6Fixed, EdgeBlockShape::Block12x6, 0)->Unit(benchmark::kMicrosecond);   \
    BENCHMARK_CAPTURE(run, 12x6OneByte, EdgeBlockShape::Block12x6, 1)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(run, 12x6TwoByte, EdgeBlockShape::Block12x6, 2)->Unit(benchmark::kMicrosecond)

MEMBERS(Plane);
MEMBERS(CachedJob);

void BaselineMemcpyPlane(benchmark::State& state) {
    std::vector<uint16_t> a(size_t(kWidth) * kHeight, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * sizeof(uint16_t));
        benchmark::ClobberMemory();
    }
    reportRate(state, double(kWidth) * kHeight / 1e6);
}
BENCHMARK(BaselineMemcpyPlane)->Unit(benchmark::kMicrosecond);

// The fixed 8x8 member written as plain scalar loops over every boundary.
void ScalarFixed8x8(benchmark::State& state, int height) {
    JobPlane plane(8, 8, 0, height);
    const int R = plane.job.macroblockRows, K = plane.job.macroblocksPerRow;
    uint16_t* y = plane.samples.data();
    // Both old values are saved first, because the second result needs `b` from before its
    // overwrite. With a = b = 1000 and c0 = d = 2000, b becomes (3000 * 4 + 8000) >> 4 = 1250 and
    // c0 becomes (3000 * 4 + 16000) >> 4 = 1750.
    auto filter = [](uint16_t& b, uint16_t& c0, unsigned a, unsigned d) {
        const unsigned ob = b, oc = c0;
        b = uint16_t(((a + oc) * 4 + ob * 8) >> 4);
        c0 = uint16_t(((d + ob) * 4 + oc * 8) >> 4);
    };
    for (auto _ : state) {
        // Boundaries between block rows come first across the whole plane; the loop below then
        // reads their results, so swapping the two passes changes samples near block corners. For
        // j = 1 the filter reads rows 6..9 and writes 7 and 8.
        for (int j = 1; j < R; ++j) {
            uint16_t* rb = y + size_t(j * 8 - 1) * kWidth;
            for (int x = 0; x < K * 16; ++x) filter(rb[x], rb[x + kWidth], rb[x - kWidth], rb[x + 2 * kWidth]);
        }
        // The first and last block rows get no filtering across columns.
        for (int j = 1; j + 1 < R; ++j)
            for (int r = j * 8; r < j * 8 + 8; ++r) {
                uint16_t* row = y + size_t(r) * kWidth;
                // Stopping at K - 2 makes x0 = 4080 the last boundary for K = 256; the one at
                // 4088, inside the last macroblock, is left alone.
                for (int m = 0; m + 1 < K; ++m)
                    for (int x0 : {m * 16 + 8, m * 16 + 16}) filter(row[x0 - 1], row[x0], row[x0 - 2], row[x0 + 1]);
            }
        benchmark::ClobberMemory();
    }
    reportRate(state, plane.megapixels(8, 8));
}
BENCHMARK_CAPTURE(ScalarFixed8x8, BaselinePlane, kHeight)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ScalarFixed8x8, BaselineCachedJob, 96)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
