// Fuzzes the smoothBlockEdges members: the first bytes pick the shape, the
// weight source, the side-information bytes the job stores per macroblock
// (0 to 3, so also fewer or more than the member reads), the job size, the
// row padding and the four weight pairs; the rest fills the side information
// and the samples. Plane and side information (sized for the job's bytes) end
// at guard pages; the result must equal the plain statement, which smooths
// with the fixed weights when the job stores fewer bytes than the member reads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/decoder/EdgeSmoothingMembers.h"
#include "tests/decoder/EdgeSmoothingReference.h"
#include "tests/support/GuardedBuffer.h"

using namespace vantorix;
using namespace vantorix::decoder;
using vantorix::test::GuardedBuffer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 13) return 0;
    const int shape = data[0] % 3;
    const int bytes = data[1] % 3;          // the member's
    const int jobBytes = (data[1] >> 2) % 4;  // the job's sideInfoBytes
    const int R = data[2] % 7, K = data[3] % 9, pad = data[4] % 4;
    const int bw = shape == 0 ? 8 : 12, bh = shape == 2 ? 6 : bw;
    auto header = std::make_unique<FrameHeader>();
    std::memset(header.get(), 0, sizeof(FrameHeader));
    for (int k = 0; k < 4; ++k) header->edgeWeights.pair[k] = uint16_t(data[5 + 2 * k] | data[6 + 2 * k] << 8);
    data += 13;
    size -= 13;
    auto next = [&, i = size_t(0)]() mutable { return size ? data[i++ % size] : uint8_t(0); };

    const int stride = K * 2 * bw + pad;
    const size_t samples = R * K == 0 ? 0 : size_t(R * bh - 1) * stride + size_t(K * 2 * bw);
    const size_t sideBytes = R * K == 0 ? 0 : (size_t(R - 1) * K + K) * jobBytes;
    GuardedBuffer plane(std::max<size_t>(1, samples) * 2);
    GuardedBuffer side(std::max<size_t>(1, sideBytes));
    for (size_t i = 0; i < sideBytes; ++i) side.data()[i] = next();
    auto* y = plane.as<uint16_t>();
    for (size_t i = 0; i < samples; ++i) y[i] = uint16_t(next() | next() << 8);

    std::vector<uint16_t> want(size_t(R * bh) * stride, 0);
    if (samples) std::memcpy(want.data(), y, samples * 2);
    const int codeBytes = jobBytes >= bytes ? bytes : 0;
    const vantorix::test::reference::Codes codes{codeBytes, side.data(), K, bw, bh};
    vantorix::test::reference::smooth(want.data(), size_t(stride), bw, bh, R, K, codes, header->edgeWeights.pair);

    DecodeJob job;
    std::memset(&job, 0, sizeof job);
    job.yPlane = y;
    job.sideInfo = jobBytes ? side.data() : nullptr;
    job.frameHeader = header.get();
    job.macroblocksPerRow = uint16_t(K);
    job.macroblockRows = uint16_t(R);
    job.macroblockPitch = uint16_t(K);
    job.sideInfoBytes = uint8_t(jobBytes);
    job.yStride = uint16_t(stride);
    vantorix::test::kEdgeSmoothingMembers[shape][bytes](&job);
    if (samples && std::memcmp(want.data(), y, samples * 2) != 0) __builtin_trap();
    return 0;
}
