// Every SingleStream decode kernel on arbitrary streams: raw input bytes, or
// a valid job written from a seed in the input and then cut and corrupted
// where the input says. The stream is followed by exactly the readable
// bytes the host keeps and then a guard page: 38 bytes on a first call; a
// call that succeeds must give the same with only 11 (and one that fails the
// same with 14, the bound the kernels state). Outputs sit against guard pages
// with sentinel margins that must stay untouched, and a successful call must
// have advanced the generator by its fixed step count.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "decoder/SingleStreamKernels.h"
#include "tests/decoder/SingleStreamReference.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/GuardedStreams.h"

namespace {

using namespace vantorix;
using namespace vantorix::test;
using namespace vantorix::test::reference::single_stream;

constexpr uint16_t kSentinel = 0xa5a5;

struct Kernel {
    DecodeScale scale;
    bool pixels;
    int column;
};

const Kernel kKernels[10] = {
    {DecodeScale::Full, true, 0},    {DecodeScale::Full, true, 1},     {DecodeScale::Full, true, 2},
    {DecodeScale::Half, true, 0},    {DecodeScale::Quarter, true, 0},  {DecodeScale::Eighth, true, 0},
    {DecodeScale::Full, false, 0},   {DecodeScale::Half, false, 0},    {DecodeScale::Quarter, false, 0},
    {DecodeScale::Eighth, false, 0},
};

struct Result {
    bool ok;
    NoiseState noise;
    std::vector<uint8_t> y, c1, c2, coefficients, side;
};

struct Shape {
    int K, R, pitch;
    unsigned sideInfoBits;
    // Y and C: rows, width, stride (samples); coefficient entries; side bytes.
    size_t yRows, yWidth, yStride, cRows, cWidth, cStride, entries, sideBytes;
};

Shape shapeOf(const Kernel& k, int K, int R, unsigned sideInfoBits) {
    static const int dims[4][4] = {{8, 16, 4, 8}, {4, 8, 4, 8}, {2, 4, 2, 4}, {1, 2, 1, 2}};
    const int* d = dims[static_cast<int>(k.scale)];
    Shape s{K, R, K + 1, sideInfoBits, size_t(R) * d[0], size_t(K) * d[1], size_t(K) * d[1] + 3,
            size_t(R) * d[2], size_t(K) * d[3], size_t(K) * d[3] + 1, 0, 0};
    const size_t slots = R > 0 ? size_t(R - 1) * s.pitch + K : 0;
    s.entries = slots * (k.scale == DecodeScale::Eighth ? 12 : 192);
    s.sideBytes = slots * ((sideInfoBits + 7) / 8);
    return s;
}

size_t planeSamples(size_t rows, size_t width, size_t stride) { return rows ? (rows - 1) * stride + width : 0; }

std::vector<uint8_t> bytesOf(const GuardedBuffer& b) { return std::vector<uint8_t>(b.data(), b.data() + b.size()); }

// Margins between plane rows hold the sentinel.
void checkMargins(const GuardedBuffer& plane, size_t rows, size_t width, size_t stride) {
    const auto* s = reinterpret_cast<const uint16_t*>(plane.data());
    for (size_t r = 0; r + 1 < rows; ++r)
        for (size_t x = width; x < stride; ++x)
            if (s[r * stride + x] != kSentinel) __builtin_trap();
}

// The output buffers of a job, allocated once and reset for every call.
struct Buffers {
    GuardedBuffer y, c1, c2, coefficients, side;
    explicit Buffers(const Shape& s)
        : y(planeSamples(s.yRows, s.yWidth, s.yStride) * 2), c1(planeSamples(s.cRows, s.cWidth, s.cStride) * 2),
          c2(c1.size()), coefficients(s.entries * 2), side(s.sideBytes) {}
};

Result decode(const Kernel& k, const Shape& s, Buffers& out, const std::vector<uint8_t>& stream, size_t slack,
              uint8_t fill, const NoiseState& seed, const DecodeConstants& constants, const FrameHeader& header) {
    GuardedStreams streams({stream}, slack, fill);
    for (GuardedBuffer* b : {&out.y, &out.c1, &out.c2, &out.coefficients, &out.side}) b->fill(0xa5);
    DecodeJob job{};
    if (k.pixels) {
        job.yPlane = out.y.as<uint16_t>();
    } else {
        job.coefficients = out.coefficients.as<int16_t>();
    }
    job.c1Plane = out.c1.as<int16_t>();
    job.c2Plane = out.c2.as<int16_t>();
    job.sideInfo = out.side.data();
    job.frameHeader = &header;
    job.noiseState = seed;
    job.streamOffset[0] = streams.offsets()[0];
    job.streamSize[0] = streams.sizes()[0];
    job.macroblocksPerRow = uint16_t(s.K);
    job.macroblockRows = uint16_t(s.R);
    job.sideInfoBits = uint8_t(s.sideInfoBits);
    job.sideInfoBytes = uint8_t((s.sideInfoBits + 7) / 8);
    job.macroblockPitch = uint16_t(s.pitch);
    job.yStride = uint16_t(s.yStride);
    job.cStride = uint16_t(s.cStride);
    const int index = static_cast<int>(k.scale);
    const DecodeKernel kernel = k.pixels ? decoder::kSingleStreamPixelKernels[index][k.column]
                                         : decoder::kSingleStreamCoefficientKernels[index];
    Result r{kernel(&job, &constants, streams.base()), job.noiseState, {}, {}, {}, {}, {}};
    if (k.pixels) {
        checkMargins(out.y, s.yRows, s.yWidth, s.yStride);
        checkMargins(out.c1, s.cRows, s.cWidth, s.cStride);
        checkMargins(out.c2, s.cRows, s.cWidth, s.cStride);
        for (size_t i = 0; i < out.coefficients.size(); ++i)
            if (out.coefficients.data()[i] != 0xa5) __builtin_trap();
    }
    if (k.scale != DecodeScale::Full)
        for (size_t i = 0; i < out.side.size(); ++i)
            if (out.side.data()[i] != 0xa5) __builtin_trap();
    r.y = bytesOf(out.y);
    r.c1 = bytesOf(out.c1);
    r.c2 = bytesOf(out.c2);
    r.coefficients = bytesOf(out.coefficients);
    r.side = bytesOf(out.side);
    return r;
}

uint64_t splitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// A job for a raw stream: its shape, pitch K + 1 (as shapeOf), and
// factors, amplitudes, edge weights and seed from `seed`.
JobCase rawJob(int K, int R, unsigned sideInfoBits, uint64_t seed) {
    JobCase jobCase;
    jobCase.macroblocksPerRow = K;
    jobCase.macroblockRows = R;
    jobCase.macroblockPitch = K + 1;
    jobCase.sideInfoBits = sideInfoBits;
    uint64_t x = seed;
    jobCase.seed = {splitMix(x), splitMix(x)};
    for (uint32_t& f : jobCase.constants.lumaDequantFixed) f = uint32_t(splitMix(x)) >> (splitMix(x) & 15);
    for (uint32_t& f : jobCase.constants.chromaDequantFixed) f = uint32_t(splitMix(x)) >> (splitMix(x) & 15);
    for (auto& vector : jobCase.constants.noiseAmplitudes.lanes)
        for (int16_t& lane : vector) lane = int16_t(splitMix(x));
    for (uint16_t& pair : jobCase.edgeWeights.pair) pair = uint16_t(splitMix(x));
    return jobCase;
}

bool same(const Result& a, const Result& b) {
    return a.ok == b.ok && a.noise.s0 == b.noise.s0 && a.noise.s1 == b.noise.s1 && a.y == b.y && a.c1 == b.c1 &&
           a.c2 == b.c2 && a.coefficients == b.coefficients && a.side == b.side;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    // Header: kernel, macroblocks per row (1-6), rows (0-4), side-information
    // size, slack fill, mode, and a seed for the generated job.
    const Kernel& k = kKernels[data[0] % 10];
    const int K = 1 + data[1] % 6, R = data[2] % 5;
    const unsigned sizes[6] = {0, 4, 8, 12, 16, 24};
    const unsigned pixelFullSizes[3][2] = {{0, 0}, {4, 8}, {12, 16}};
    const unsigned sideInfoBits =
        k.pixels && k.scale == DecodeScale::Full ? pixelFullSizes[k.column][data[3] & 1] : sizes[data[3] % 6];
    const uint8_t fill = data[4];
    const bool generated = data[5] & 1;
    const uint32_t seed = uint32_t(data[6]) | uint32_t(data[7]) << 8;
    data += 8;
    size -= 8;

    // Raw streams need only constants, drawn cheaply; generated jobs are kept
    // small, their generation being the costly part of a run.
    JobCase jobCase;
    if (generated) {
        std::mt19937 random(seed);
        jobCase = randomJob(random, 1 + K % 4, R % 3, sideInfoBits);
    } else {
        jobCase = rawJob(K, R, sideInfoBits, seed);
    }
    std::vector<uint8_t> stream;
    bool intact = false;
    if (generated) {
        // The job's valid stream, then per 3 input bytes: cut it (first pair
        // 0xffff: no cut) or flip bits at an offset.
        stream = writeJob(jobCase).bytes;
        intact = true;
        for (size_t i = 0; i + 2 < size; i += 3) {
            const size_t at = (size_t(data[i]) << 8 | data[i + 1]);
            if (i == 0) {
                if (at != 0xffff && at < stream.size()) {
                    stream.resize(at);
                    intact = false;
                }
                continue;
            }
            if (!stream.empty() && data[i + 2]) {
                stream[at % stream.size()] ^= data[i + 2];
                intact = false;
            }
        }
    } else {
        stream.assign(data, data + size);
    }

    FrameHeader header{};
    header.edgeWeights = jobCase.edgeWeights;
    const int macroblocks = jobCase.macroblocksPerRow * jobCase.macroblockRows;
    const Shape shape = shapeOf(k, jobCase.macroblocksPerRow, jobCase.macroblockRows, sideInfoBits);
    Buffers buffers(shape);
    const Result first = decode(k, shape, buffers, stream, 38, fill, jobCase.seed, jobCase.constants, header);
    const Result tight = decode(k, shape, buffers, stream, first.ok ? 11 : 14, fill, jobCase.seed, jobCase.constants, header);
    if (!same(first, tight)) __builtin_trap();
    if (intact && !first.ok) __builtin_trap();
    if (first.ok) {
        const int steps = k.scale == DecodeScale::Eighth ? 6 : 10;
        const NoiseState after = advanced(jobCase.seed, 1 + steps * macroblocks);
        if (first.noise.s0 != after.s0 || first.noise.s1 != after.s1) __builtin_trap();
    }
    // An intact job's coefficient blocks are the reference's.
    if (intact && !k.pixels && k.scale != DecodeScale::Eighth) {
        const std::vector<ExpectedMacroblock> expected = expectMacroblocks(jobCase, false);
        const int perRow = jobCase.macroblocksPerRow;
        for (int i = 0; i < macroblocks; ++i) {
            const size_t slot = (size_t(i / perRow) * shape.pitch + i % perRow) * 192 * 2;
            if (std::memcmp(first.coefficients.data() + slot, expected[i].blocks.data(), 192 * 2) != 0)
                __builtin_trap();
        }
    }
    return 0;
}
