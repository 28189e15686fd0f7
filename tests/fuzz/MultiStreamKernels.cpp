// Fuzzes the multi-stream decode kernels as selectDecodeKernel hands them
// out: the first bytes pick profile, scale, output kind, side-information
// level and size, stream count, job size, strides and pitch, the frame's
// quality, matrices, caps and noise, and the noise seed; the rest is dealt
// out in chunks to the four streams. Each stream is followed by exactly the
// 8 readable bytes a host keeps, then a guard page; every output buffer is
// exactly as large as the job needs, against a guard page at its end or its
// start. The kernel must neither fault nor trip a sanitizer, whatever it
// returns.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "decoder/BlockDims.h"
#include "decoder/DecodeServices.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/GuardedStreams.h"

using namespace vantorix;
using namespace vantorix::decoder;
using vantorix::test::GuardedBuffer;

namespace {

constexpr size_t kHeaderBytes = 20;

// Coefficients per macroblock slot.
int slotEntries(CodingProfile profile, DecodeScale scale) {
    const BlockDims d = blockDims(profile, scale);
    if (profile == CodingProfile::MultiStream8x8 && scale == DecodeScale::Eighth) return 6;
    return d.lumaRows * d.lumaColumns + 2 * d.chromaRows * d.chromaColumns;
}

// Bytes of `rows` rows of `width` entries `stride` apart (the last row ends
// at the buffer's end); at least 1.
size_t extent(size_t rows, size_t width, size_t stride, size_t entryBytes) {
    if (rows == 0 || width == 0) return 1;
    return ((rows - 1) * stride + width) * entryBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    const CodingProfile profile = static_cast<CodingProfile>(1 + data[0] % 3);
    const DecodeScale scale = static_cast<DecodeScale>((data[0] / 3) % 4);
    const bool pixels = data[1] & 1;
    const unsigned level = (data[1] >> 1) & 3;
    const GuardedBuffer::Placement placement =
        (data[1] & 8) ? GuardedBuffer::Placement::AgainstStart : GuardedBuffer::Placement::AgainstEnd;
    const int streamCount = data[2] % 6;
    const int perRow = data[3] % 6, rows = data[4] % 6;
    // Side-information bits as the header implies (the smoothing members
    // read the bytes of their column, which the host matches), or, for the
    // coefficient kernels, any multiple of 4 up to 36 (beyond what frames
    // carry); the bytes always match the bits.
    const unsigned shape = unsigned(profile) - 1;
    const unsigned sideBits =
        (!pixels && (data[5] & 1)) ? (data[5] >> 1) % 10 * 4 : 4 * level * (shape == 1 ? 2 : 1);
    const unsigned sideBytes = (sideBits + 7) / 8;
    const unsigned stridePad = data[6] % 5, pitchPad = data[7] % 3;
    const size_t chunk = 1 + data[8] % 32;

    auto header = std::make_unique<FrameHeader>();
    std::memset(header.get(), 0, sizeof(FrameHeader));
    header->quality = data[9];
    header->codingFlags = uint16_t(level << 1 | shape << 3 | (data[10] & 1) << 11);
    header->quantLevels = data[11];
    header->lumaNoise = uint16_t(data[12] << 2);
    header->chromaNoise = uint16_t(data[13] << 2);
    header->lumaDcCap = uint16_t(data[14] << 4 | 0xf);
    header->chromaDcCap = uint16_t(data[15] << 4 | 0xf);
    for (int k = 0; k < 4; ++k) header->edgeWeights.pair[k] = uint16_t(0x0804 + data[16 + k]);
    header->streamCount = uint8_t(streamCount);
    header->codingProfile = profile;
    auto options = std::make_unique<DecodeOptions>();
    std::memset(options.get(), 0, sizeof(DecodeOptions));
    options->noiseFillEnabled = data[10] & 2;
    DecodeConstants constants;
    prepareDecodeConstants(&constants, scale, header.get(), options.get());

    std::vector<std::vector<uint8_t>> streams(4);
    for (size_t i = kHeaderBytes; i < size; ++i) streams[((i - kHeaderBytes) / chunk) % 4].push_back(data[i]);
    const vantorix::test::GuardedStreams guarded(streams, 8);

    const BlockDims d = blockDims(profile, scale);
    const size_t yStride = size_t(perRow) * d.lumaColumns + stridePad;
    const size_t cStride = size_t(perRow) * d.chromaColumns + stridePad;
    const size_t pitch = size_t(perRow) + pitchPad;
    const size_t slot = size_t(slotEntries(profile, scale));
    GuardedBuffer y(extent(size_t(rows) * d.lumaRows, size_t(perRow) * d.lumaColumns, yStride, 2), placement);
    GuardedBuffer c1(extent(size_t(rows) * d.chromaRows, size_t(perRow) * d.chromaColumns, cStride, 2), placement);
    GuardedBuffer c2(extent(size_t(rows) * d.chromaRows, size_t(perRow) * d.chromaColumns, cStride, 2), placement);
    GuardedBuffer coefficients(extent(rows, perRow * slot, pitch * slot, 2), placement);
    GuardedBuffer side(extent(rows, perRow * sideBytes, pitch * sideBytes, 1), placement);

    DecodeJob job;
    std::memset(&job, 0, sizeof job);
    if (pixels) {
        job.yPlane = y.as<uint16_t>();
    } else {
        job.coefficients = coefficients.as<int16_t>();
    }
    job.c1Plane = c1.as<int16_t>();
    job.c2Plane = c2.as<int16_t>();
    job.sideInfo = sideBytes ? side.data() : nullptr;
    job.frameHeader = header.get();
    job.noiseState = {uint64_t(data[17]) * 0x9e3779b97f4a7c15ull, uint64_t(data[18]) << 32 | data[19]};
    for (int k = 0; k < 4; ++k) {
        job.streamOffset[k] = guarded.offsets()[k];
        job.streamSize[k] = guarded.sizes()[k];
    }
    job.macroblocksPerRow = uint16_t(perRow);
    job.macroblockRows = uint16_t(rows);
    job.sideInfoBits = uint8_t(sideBits);
    job.sideInfoBytes = uint8_t(sideBytes);
    job.macroblockPitch = uint16_t(pitch);
    job.yStride = uint16_t(yStride);
    job.cStride = uint16_t(cStride);
    selectDecodeKernel(pixels ? kDecodePixelOutput : 0, scale, header.get())(&job, &constants, guarded.base());
    return 0;
}
