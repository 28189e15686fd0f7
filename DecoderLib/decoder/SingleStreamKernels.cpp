// The SingleStream decode kernels: one driver, instantiated per scale,
// output kind and (Full pixel output) edge-smoothing member.
//
// Per call: one noise step, the reader at stream 0, three DC chains at 0;
// then per macroblock in row order the noise fill of its four blocks, luma
// block 0, luma block 1, C1, C2 (each decoded and, for pixel output, turned
// into samples at once; at Full and Half C1 and C2 together, on 8 lanes,
// once C2 is decoded), and its side-information bits; after the last row the
// Full pixel members smooth Y.
//
// A macroblock in which a block fails (a code past the stream's end, or no
// code at all) is finished without reading further: its remaining blocks
// keep their noise fill and are still transformed and stored, which is what
// they would hold if decoded on (past the end each would fail on its DC code,
// as the read position only moves forward; after an invalid code nothing in
// the stream can be trusted). The call then returns false without reading
// the macroblock's side information or smoothing. So a failing call reads no
// further past the stream than the failing code's refill, and every read stays
// inside the slack that DecodeKernel (vantorix/Vantorix.h) asks of hosts.
//
// The members, one per scale: luma scan and block placed / C scan and block
// placed / generator steps per macroblock / side information kept:
//   Full     Z8, 8x8 at (8j, 16m)      / ZP4, 8x4 at (4j, 8m) / 10 / stored
//   Half     Z8, 4x4 at (4j, 8m)       / ZP4, 8x4 at (4j, 8m) / 10 / dropped
//   Quarter  Z8, 2x2 at (2j, 4m)       / ZP4, 4x2 at (2j, 4m) / 10 / dropped
//   Eighth   DC only, 1x1 at (j, 2m)   / ZP4Eighth, 2x1 at (j, 2m) / 6 / dropped
// Coefficient output: 192 entries per macroblock at Full, Half and Quarter
// (both luma blocks, C1, C2, whole, in transposed order), 12 at Eighth (the
// two luma DCs, then C1 and C2 entries 0, 4, 12, 20, 28).
#include "decoder/SingleStreamKernels.h"

#include <cstddef>
#include <cstdint>

#include "common/Attributes.h"
#include "common/Rows.h"
#include "decoder/BlockDims.h"
#include "decoder/EdgeSmoothing.h"
#include "decoder/InverseTransform.h"
#include "decoder/InverseTransformLanes8.h"
#include "decoder/NoiseFill.h"
#include "decoder/NoiseGenerator.h"
#include "decoder/ScanOrders.h"
#include "decoder/SingleStreamBlockDecoding.h"
#include "decoder/SingleStreamReader.h"

namespace vantorix::decoder {

namespace {

enum class Output { Pixels, Coefficients };

constexpr int kLumaCoefficients = 64;
constexpr int kChromaCoefficients = 32;
constexpr int kEntriesPerMacroblock = 192;        // Full, Half, Quarter coefficient output
constexpr int kEighthEntriesPerMacroblock = 12;   // Eighth coefficient output
constexpr int kEighthChromaIndices[5] = {0, 4, 12, 20, 28};

// The member's transforms of one block into its plane (strideBytes apart).
template <DecodeScale Scale>
VANTORIX_INLINE void lumaToSamples(uint16_t* out, int32_t strideBytes, const int16_t* block) {
    if constexpr (Scale == DecodeScale::Full) {
        inverseTransformSingle8x8Lanes8(out, strideBytes, block);
    } else if constexpr (Scale == DecodeScale::Half) {
        inverseTransformSingle4x4(out, strideBytes, block);
    } else if constexpr (Scale == DecodeScale::Quarter) {
        inverseTransformSingle2x2(out, strideBytes, block);
    } else {
        inverseTransformSingle1x1(out, strideBytes, block);
    }
}

template <DecodeScale Scale>
VANTORIX_INLINE void chromaToSamples(int16_t* out, int32_t strideBytes, const int16_t* block) {
    if constexpr (Scale == DecodeScale::Full || Scale == DecodeScale::Half) {
        inverseTransformSingle8x4(out, strideBytes, block);
    } else if constexpr (Scale == DecodeScale::Quarter) {
        inverseTransformSingle4x2(out, strideBytes, block);
    } else {
        inverseTransformSingle2x1(out, strideBytes, block);
    }
}

// One block of the macroblock, unless an earlier one failed (then nothing is
// read and the block keeps its noise fill); failed is set on failure.
template <bool DcOnly>
VANTORIX_INLINE int32_t decodeLuma(int16_t* block, const uint32_t* dequant, SingleStreamReader& reader,
                                         int32_t predictor, bool& failed) {
    if (failed) return StreamOverrun;
    int32_t result;
    if constexpr (DcOnly) {
        result = decodeDcOnlyBlockSingleStream(block, dequant, reader, predictor);
    } else {
        result = decodeBlockSingleStream<kLumaCoefficients, false>(block, dequant, reader, kScanZ8.data(), predictor);
    }
    failed = result == StreamOverrun;
    return result;
}

// MayDrop: the scan is ZP4Eighth, whose dropped positions are tested.
template <bool MayDrop>
VANTORIX_INLINE int32_t decodeChroma(int16_t* block, const uint32_t* dequant, SingleStreamReader& reader,
                                           const uint8_t* scan, int32_t predictor, bool& failed) {
    if (failed) return StreamOverrun;
    const int32_t result = decodeBlockSingleStream<kChromaCoefficients, MayDrop>(block, dequant, reader, scan, predictor);
    failed = result == StreamOverrun;
    return result;
}

// The job fields a call reads, copied once: the kernel's stores into planes
// and coefficient buffers could otherwise alias them and force reloads.
struct JobView {
    uint16_t* yPlane;
    int16_t* coefficients;
    int16_t* c1Plane;
    int16_t* c2Plane;
    uint8_t* sideInfo;
    unsigned macroblocksPerRow;
    unsigned macroblockRows;
    unsigned sideInfoBits;
    unsigned sideInfoBytes;
    size_t macroblockPitch;
    size_t yStride;
    size_t cStride;
};

VANTORIX_INLINE JobView viewOf(const DecodeJob& job) {
    return {job.yPlane,        job.coefficients,    job.c1Plane,        job.c2Plane,
            job.sideInfo,      job.macroblocksPerRow, job.macroblockRows, job.sideInfoBits,
            job.sideInfoBytes, job.macroblockPitch,   job.yStride,        job.cStride};
}

// The side-information field after a macroblock's C2 block: its value,
// first bit most significant. A field of up to 24 bits (every size a frame
// carries) is already in the window, since at least 28 bits are left after
// the EOB that closed C2, so no refill happens for it. The refills are for
// longer fields from a corrupt job record: they are consumed whole, keep
// their low 32 bits, and no shift ever leaves the window.
VANTORIX_INLINE uint32_t takeSideInformation(SingleStreamReader& reader, unsigned bits) {
    while (VANTORIX_UNLIKELY(bits > 32)) {
        const unsigned skipped = bits - 32 < 16 ? bits - 32 : 16;
        reader.refill();
        reader.consume(skipped);
        bits -= skipped;
    }
    if (reader.available < static_cast<int32_t>(bits)) reader.refill();
    return reader.take(bits);
}

// value little-endian in `bytes` bytes (bytes past the fourth are 0).
VANTORIX_INLINE void storeSideInformation(uint8_t* slot, uint32_t value, unsigned bytes) {
    for (unsigned b = 0; b < bytes; ++b) slot[b] = static_cast<uint8_t>(b < 4 ? value >> (8 * b) : 0);
}

template <DecodeScale Scale, Output Kind, EdgeWeightSource Weights>
bool decodeSingleStream(DecodeJob* job, const DecodeConstants* constants, const uint8_t* bitstream) {
    constexpr bool kPixels = Kind == Output::Pixels;
    constexpr bool kEighth = Scale == DecodeScale::Eighth;
    constexpr bool kStoresSideInfo = Scale == DecodeScale::Full;
    constexpr bool kPairsChroma = Scale == DecodeScale::Full || Scale == DecodeScale::Half;
    constexpr BlockDims kDims = blockDims(CodingProfile::SingleStream, Scale);
    const JobView view = viewOf(*job);
    const uint32_t* const lumaDequant = constants->lumaDequantFixed;
    const uint32_t* const chromaDequant = constants->chromaDequantFixed;
    const NoiseAmplitudes& amplitudes = constants->noiseAmplitudes;
    const uint8_t* const chromaScan = kEighth ? kScanZP4Eighth.data() : kScanZP4.data();
    const int32_t yStrideBytes = static_cast<int32_t>(2 * view.yStride);
    const int32_t cStrideBytes = static_cast<int32_t>(2 * view.cStride);

    NoiseState noise = job->noiseState;
    advanceNoise(noise, 1);
    SingleStreamReader reader = startSingleStreamReader(bitstream, job->streamOffset[0], job->streamSize[0]);
    int32_t lumaChain = 0, c1Chain = 0, c2Chain = 0;

    // Scratch of the pixel members (and of the Eighth colour-difference
    // blocks, which the coefficient member keeps only five entries of).
    alignas(16) int16_t scratch[2 * kLumaCoefficients + 2 * kChromaCoefficients];

    for (unsigned j = 0; j < view.macroblockRows; ++j) {
        for (unsigned m = 0; m < view.macroblocksPerRow; ++m) {
            const size_t macroblock = size_t{j} * view.macroblockPitch + m;
            int16_t* blocks = scratch;
            if constexpr (!kPixels && !kEighth) blocks = view.coefficients + macroblock * kEntriesPerMacroblock;
            int16_t* const luma0 = blocks;
            int16_t* const luma1 = blocks + kLumaCoefficients;
            int16_t* const c1 = blocks + 2 * kLumaCoefficients;
            int16_t* const c2 = c1 + kChromaCoefficients;

            // Noise: 4 + 4 + 1 + 1 steps; at Eighth four steps stand for the
            // luma fills, whose blocks only need their DCs (cleared here so
            // that a failed DC code leaves a defined value).
            if constexpr (kEighth) {
                advanceNoise(noise, 4);
                luma0[0] = 0;
                luma1[0] = 0;
            } else {
                fillNoiseLuma8x8Single(luma0, noise, amplitudes);
                fillNoiseLuma8x8Single(luma1, noise, amplitudes);
            }
            fillNoiseChroma8x4Single(c1, noise, amplitudes);
            fillNoiseChroma8x4Single(c2, noise, amplitudes);

            // The four blocks; after a failing block the rest of the
            // macroblock is not read.
            bool failed = false;
            const size_t lumaOffset =
                size_t(common::planeIndex(int64_t{j} * kDims.lumaRows, view.yStride, int64_t{m} * kDims.lumaColumns));
            const size_t chromaOffset = size_t(
                common::planeIndex(int64_t{j} * kDims.chromaRows, view.cStride, int64_t{m} * kDims.chromaColumns));
            const int32_t r0 = decodeLuma<kEighth>(luma0, lumaDequant, reader, lumaChain, failed);
            if constexpr (kPixels) lumaToSamples<Scale>(view.yPlane + lumaOffset, yStrideBytes, luma0);
            lumaChain = decodeLuma<kEighth>(luma1, lumaDequant, reader, r0, failed);
            if constexpr (kPixels)
                lumaToSamples<Scale>(view.yPlane + lumaOffset + kDims.lumaColumns / 2, yStrideBytes, luma1);
            c1Chain = decodeChroma<kEighth>(c1, chromaDequant, reader, chromaScan, c1Chain, failed);
            if constexpr (kPixels && !kPairsChroma)
                chromaToSamples<Scale>(view.c1Plane + chromaOffset, cStrideBytes, c1);
            c2Chain = decodeChroma<kEighth>(c2, chromaDequant, reader, chromaScan, c2Chain, failed);
            if constexpr (kPixels && kPairsChroma) {
                // Full and Half: C1 and C2 on 8 lanes together (a block that
                // was not decoded holds its noise fill either way).
                inverseTransformSinglePair8x4Lanes8(view.c1Plane + chromaOffset, view.c2Plane + chromaOffset,
                                                    cStrideBytes, c1, c2);
            } else if constexpr (kPixels) {
                chromaToSamples<Scale>(view.c2Plane + chromaOffset, cStrideBytes, c2);
            }

            if constexpr (!kPixels && kEighth) {
                int16_t* const out = view.coefficients + macroblock * kEighthEntriesPerMacroblock;
                out[0] = luma0[0];
                out[1] = luma1[0];
                for (int k = 0; k < 5; ++k) {
                    out[2 + k] = c1[kEighthChromaIndices[k]];
                    out[7 + k] = c2[kEighthChromaIndices[k]];
                }
            }
            if (VANTORIX_UNLIKELY(failed)) {
                job->noiseState = noise;
                return false;
            }

            // Side information, stored only at Full and only with a place
            // to store it; no end test.
            const uint32_t side = takeSideInformation(reader, view.sideInfoBits);
            if constexpr (kStoresSideInfo) {
                if (view.sideInfo != nullptr)
                    storeSideInformation(view.sideInfo + macroblock * view.sideInfoBytes, side, view.sideInfoBytes);
            }
        }
    }

    job->noiseState = noise;
    if constexpr (kPixels && Scale == DecodeScale::Full) smoothBlockEdges<EdgeBlockShape::Block8x8, Weights>(job);
    return true;
}

template <DecodeScale Scale, EdgeWeightSource Weights = EdgeWeightSource::Fixed>
constexpr DecodeKernel kPixelMember = &decodeSingleStream<Scale, Output::Pixels, Weights>;

template <DecodeScale Scale>
constexpr DecodeKernel kCoefficientMember =
    &decodeSingleStream<Scale, Output::Coefficients, EdgeWeightSource::Fixed>;

}  // namespace

const DecodeKernel kSingleStreamPixelKernels[4][3] = {
    {kPixelMember<DecodeScale::Full, EdgeWeightSource::Fixed>, kPixelMember<DecodeScale::Full, EdgeWeightSource::OneByte>,
     kPixelMember<DecodeScale::Full, EdgeWeightSource::TwoByte>},
    // No smoothing below Full: one member in all three columns.
    {kPixelMember<DecodeScale::Half>, kPixelMember<DecodeScale::Half>, kPixelMember<DecodeScale::Half>},
    {kPixelMember<DecodeScale::Quarter>, kPixelMember<DecodeScale::Quarter>, kPixelMember<DecodeScale::Quarter>},
    {kPixelMember<DecodeScale::Eighth>, kPixelMember<DecodeScale::Eighth>, kPixelMember<DecodeScale::Eighth>},
};

const DecodeKernel kSingleStreamCoefficientKernels[4] = {
    kCoefficientMember<DecodeScale::Full>, kCoefficientMember<DecodeScale::Half>,
    kCoefficientMember<DecodeScale::Quarter>, kCoefficientMember<DecodeScale::Eighth>};

}  // namespace vantorix::decoder
