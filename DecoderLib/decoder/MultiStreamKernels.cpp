// The multi-stream kernel driver, one template instantiated per (profile,
// scale, output kind, smoothing member), so that block sizes, tables, fills
// and transforms are compile-time constants in each member.
#include "decoder/MultiStreamKernels.h"

#include <cstddef>
#include <cstdint>

#include "common/Attributes.h"
#include "common/Rows.h"
#include "decoder/BlockDecoding.h"
#include "decoder/BlockDims.h"
#include "decoder/EdgeSmoothing.h"
#include "decoder/InverseTransform.h"
#include "decoder/InverseTransformLanes8.h"
#include "decoder/NoiseFill.h"
#include "decoder/RefusingKernel.h"

namespace vantorix::decoder {

namespace {

using P = CodingProfile;
using S = DecodeScale;

// What a (profile, scale) plugs into the driver.
template <CodingProfile Profile, DecodeScale Scale>
struct Member {
    static constexpr BlockDims dims = blockDims(Profile, Scale);
    static constexpr int lumaRows = dims.lumaRows;
    // A macroblock's two luma blocks lie side by side, so one block gets half of the macroblock's
    // luma columns. The chroma width below is not halved, because a single C1 block and a single
    // C2 block each span the macroblock.
    static constexpr int lumaWidth = dims.lumaColumns / 2;
    static constexpr int chromaRows = dims.chromaRows;
    static constexpr int chromaWidth = dims.chromaColumns;
    // MultiStream8x8 at Eighth: DC-only luma, its own sample arithmetic.
    static constexpr bool dcOnly = Profile == P::MultiStream8x8 && Scale == S::Eighth;
    // The DC-only member keeps one value per luma block, so its count is fixed at 1 and not
    // derived from the block's dimensions.
    static constexpr int lumaCount = dcOnly ? 1 : lumaRows * lumaWidth;
    static constexpr int chromaCount = chromaRows * chromaWidth;
    // Size in int16 entries of one macroblock in the coefficient output, laid out as luma0, luma1,
    // C1, C2. With 8x8 luma and 8x4 chroma blocks that is 2 * 64 + 2 * 32 = 192.
    static constexpr int slotEntries = 2 * lumaCount + 2 * chromaCount;
    // Output blocks of 8x8 or 12x12: side information stored, Y smoothed.
    static constexpr bool storesSideInfo = lumaRows >= 8;
    // Read only where storesSideInfo holds. For smaller blocks the value is Block8x8 as well, but
    // decodeToPixels then leaves the smoothing out.
    static constexpr EdgeBlockShape edgeShape = lumaRows == 12 ? EdgeBlockShape::Block12x12 : EdgeBlockShape::Block8x8;

    // The fill and transform selectors below test for the larger counts and let their last branch
    // take the rest. This assertion keeps an unexpected block size from landing silently in the
    // 2x2 branch.
    static_assert(lumaCount == 144 || lumaCount == 64 || lumaCount == 16 || lumaCount == 4 || dcOnly,
                  "no multi-stream member of this block size");
    static_assert(blockDecoderMember(Profile, Scale, BlockComponent::Luma).count >= lumaCount,
                  "the luma decoder fills the block");
};

// The noise fill of one macroblock: four blocks whole, 20 generator steps
// (12 for 2x2 luma blocks, none for the DC-only member).
template <class M>
VANTORIX_INLINE void fillMacroblockNoise(int16_t* luma0, int16_t* luma1, int16_t* c1, int16_t* c2,
                                               NoiseState& noise, const NoiseAmplitudes& amplitudes) {
    // No generator step is taken here, so the noise state passes through unchanged. The zeros
    // still matter: the pixel member reuses its scratch blocks, which hold the previous
    // macroblock's values.
    if constexpr (M::dcOnly) {
        luma0[0] = 0;
        luma1[0] = 0;
        c1[0] = c1[1] = 0;
        c2[0] = c2[1] = 0;
    } else if constexpr (M::lumaCount == 144) {
        // The three calls advance one shared generator, so their order (luma0, luma1, then the
        // chroma pair) decides which noise each block receives. Swapping them would change the
        // output.
        fillNoiseLuma12x12(luma0, noise, amplitudes);
        fillNoiseLuma12x12(luma1, noise, amplitudes);
        fillNoiseChromaPair12x6(c1, c2, noise, amplitudes);
    } else if constexpr (M::lumaCount == 64) {
        fillNoiseLuma8x8(luma0, noise, amplitudes);
        fillNoiseLuma8x8(luma1, noise, amplitudes);
        fillNoiseChromaPair8x4(c1, c2, noise, amplitudes);
    } else if constexpr (M::lumaCount == 16) {
        fillNoiseLuma4x4(luma0, noise, amplitudes);
        fillNoiseLuma4x4(luma1, noise, amplitudes);
        fillNoiseChromaPair4x2(c1, c2, noise, amplitudes);
    } else {
        fillNoiseMacroblock2x2(luma0, luma1, c1, c2, noise, amplitudes);
    }
}

// A plane's scale rows, as floats (the 4-lane members) and broadcast to 8
// lanes once per job (the 8-lane members).
struct ScaleRows {
    TransformScaleRows rows;
    ScaleRowLanes8 horizontal;
    ScaleRowLanes8 vertical;
};

VANTORIX_INLINE void prepareScaleRows(ScaleRows& out, TransformScaleRows rows) {
    out.rows = rows;
    out.horizontal = broadcastScaleRow(rows.horizontal);
    out.vertical = broadcastScaleRow(rows.vertical);
}

// The luma and colour-difference transforms of the member's output blocks,
// one block at a time (the 4-lane members; the 8-lane 8x8 member for 8x8).
template <class M>
VANTORIX_INLINE void transformLuma(uint16_t* out, int32_t strideBytes, const int16_t* block,
                                   const ScaleRows& scales) {
    const TransformScaleRows& rows = scales.rows;
    if constexpr (M::lumaCount == 144) {
        inverseTransform12x12(out, strideBytes, block, rows.horizontal, rows.vertical);
    } else if constexpr (M::lumaCount == 64) {
        inverseTransform8x8Lanes8(out, strideBytes, block, scales.horizontal.lanes, scales.vertical.lanes);
    } else if constexpr (M::lumaCount == 16) {
        inverseTransform4x4(out, strideBytes, block, rows.horizontal, rows.vertical);
    } else {
        inverseTransform2x2(out, strideBytes, block, rows.horizontal, rows.vertical);
    }
}

template <class M>
VANTORIX_INLINE void transformChroma(int16_t* out, int32_t strideBytes, const int16_t* block,
                                     const ScaleRows& scales) {
    const TransformScaleRows& rows = scales.rows;
    if constexpr (M::chromaCount == 72) {
        inverseTransform12x6(out, strideBytes, block, rows.horizontal, rows.vertical);
    } else if constexpr (M::chromaCount == 32) {
        inverseTransform8x4(out, strideBytes, block, rows.horizontal, rows.vertical);
    } else if constexpr (M::chromaCount == 8) {
        inverseTransform4x2(out, strideBytes, block, rows.horizontal, rows.vertical);
    } else {
        inverseTransform2x1(out, strideBytes, block, rows.horizontal, rows.vertical);
    }
}

// The members whose two luma blocks (12x12) or whose C1 and C2 blocks (8x4,
// 12x6) are transformed together on 8 lanes, once both are decoded. A
// macroblock that fails at its second block of such a pair still gets the
// first block's samples, by the one-block member, as when each block is
// transformed right after its decoding.
template <class M>
inline constexpr bool kPairsLuma = M::lumaCount == 144;
template <class M>
inline constexpr bool kPairsChroma = M::chromaCount == 72 || M::chromaCount == 32;

template <class M>
VANTORIX_INLINE void transformLumaPair(uint16_t* out, int32_t strideBytes, const int16_t* block0,
                                       const int16_t* block1, const ScaleRows& scales) {
    inverseTransformPair12x12Lanes8(out, strideBytes, block0, block1, scales.horizontal.lanes, scales.vertical.lanes);
}

template <class M>
VANTORIX_INLINE void transformChromaPair(int16_t* c1Out, int16_t* c2Out, int32_t strideBytes, const int16_t* c1,
                                         const int16_t* c2, const ScaleRows& scales) {
    if constexpr (M::chromaCount == 72) {
        inverseTransformPair12x6Lanes8(c1Out, c2Out, strideBytes, c1, c2, scales.horizontal.lanes,
                                       scales.vertical.lanes);
    } else {
        inverseTransformPair8x4Lanes8(c1Out, c2Out, strideBytes, c1, c2, scales.horizontal.lanes,
                                      scales.vertical.lanes);
    }
}

// The side-information value of `bits` bits. Up to 32 bits in one read; a
// longer field (outside what any frame carries) keeps its low 32 bits, so
// that no shift leaves the 64-bit cache.
VANTORIX_INLINE uint32_t readSideInformation(BitReader& reader, unsigned bits) {
    // Precondition of the fast path: at most 32 bits, which covers the 4, 8, 12 and 16 bit fields
    // that selectDecodeKernel accepts for pixel output.
    if (VANTORIX_LIKELY(bits <= 32)) return readBits(reader, bits);
    while (bits > 32) {
        // Leading bits are discarded in steps of at most 16 until 32 remain. For a 56-bit field
        // the loop drops 16, then 8, and the final read returns the last 32 bits, leaving the
        // reader exactly at the field's end.
        const unsigned dropped = bits - 32 < 16 ? bits - 32 : 16;
        readBits(reader, dropped);
        bits -= dropped;
    }
    return readBits(reader, 32);
}

// value little-endian in `bytes` bytes (bytes past the fourth are 0).
VANTORIX_INLINE void storeSideInformation(uint8_t* slot, uint32_t value, unsigned bytes) {
    if (VANTORIX_LIKELY(bytes <= 4)) {
        // The lowest byte goes first: value 0xABC in 2 bytes is stored as 0xBC, 0x0A. The shift is
        // at most 24 here, inside the width of the value.
        for (unsigned b = 0; b < bytes; ++b) slot[b] = static_cast<uint8_t>(value >> (8 * b));
        return;
    }
    // The b < 4 test comes before the shift because shifting a 32-bit value by 32 or more is
    // undefined in C++.
    for (unsigned b = 0; b < bytes; ++b) slot[b] = b < 4 ? static_cast<uint8_t>(value >> (8 * b)) : 0;
}

// The eighth-scale samples of MultiStream8x8, from the six stored values
// (luma DCs d0, d1; C1 and C2 coefficients 0 and 1).
struct EighthFactors {
    float luma;     // kL
    float chroma0;  // kC0
    float chroma1;  // kC1
};

// Folds the horizontal and vertical scale into one factor per coefficient, once per job. The
// product is formed before a coefficient is applied; multiplying by the two scales in turn could
// round differently in float.
VANTORIX_INLINE EighthFactors eighthFactors(CodingProfile profile) {
    const TransformScaleRows luma = lumaScaleRows(profile, S::Eighth);
    const TransformScaleRows chroma = chromaScaleRows(profile, S::Eighth);
    return {luma.horizontal[0] * luma.vertical[0], chroma.vertical[0] * chroma.horizontal[0],
            chroma.vertical[0] * chroma.horizontal[1]};
}

// A two-point transform: the samples are the sum and the difference of the scaled coefficients.
// With a0 = 10 and a1 = 3 they are 13 and 7 before rounding.
VANTORIX_INLINE void storeEighthChroma(int16_t* out, const int16_t* coefficients, const EighthFactors& k) {
    const float a0 = float(coefficients[0]) * k.chroma0;
    const float a1 = float(coefficients[1]) * k.chroma1;
    out[0] = roundChromaExact(a1 + a0);
    out[1] = roundChromaExact(a0 - a1);
}

// Scratch of the pixel members: the macroblock's four blocks, each aligned
// for 128-bit loads.
template <class M>
struct MacroblockScratch {
    // Rounds up to a multiple of 8 entries, so that a 16-byte load starting at entry 0, 8, 16 and
    // so on stays inside the array. A count of 4 gives (4 + 7) / 8 * 8 = 8; 72 stays 72.
    static constexpr int padded(int count) { return (count + 7) / 8 * 8; }
    alignas(16) int16_t luma0[padded(M::lumaCount)];
    alignas(16) int16_t luma1[padded(M::lumaCount)];
    alignas(16) int16_t c1[padded(M::chromaCount)];
    alignas(16) int16_t c2[padded(M::chromaCount)];
};

// What one call reads from its job, its constants and its header.
struct JobContext {
    size_t rows;
    size_t perRow;
    size_t pitch;
    unsigned sideBits;
    unsigned sideBytes;
    uint8_t* sideInfo;  // null: nothing is stored
    const uint32_t* lumaDequant;
    const uint32_t* chromaDequant;
    const NoiseAmplitudes* amplitudes;
    uint16_t* yPlane;
    int16_t* c1Plane;
    int16_t* c2Plane;
    size_t yStride;
    size_t cStride;
    ScaleRows lumaRows;
    ScaleRows chromaRows;
    // Filled for the DC-only pixel member; in the others it stays zero and is not read.
    EighthFactors eighth;
};

// The value that decodeBlock returns for one block is passed in for the next block of the same
// component. Luma has a single chain running through both blocks of a macroblock and on into the
// next macroblock; C1 and C2 have one each.
struct Chains {
    int32_t luma = 0;
    int32_t c1 = 0;
    int32_t c2 = 0;
};

// Macroblock m of row j. False at the first block that overruns: decoding
// stops there, the noise fill (all of the macroblock's steps) already done.
template <CodingProfile Profile, DecodeScale Scale, bool Pixels>
VANTORIX_INLINE bool decodeMacroblock(const JobContext& job, int16_t* luma0, int16_t* luma1, int16_t* c1,
                                            int16_t* c2, BitReader& reader, NoiseState& noise, Chains& chains,
                                            size_t j, size_t m) {
    using M = Member<Profile, Scale>;
    constexpr bool transforms = Pixels && !M::dcOnly;
    fillMacroblockNoise<M>(luma0, luma1, c1, c2, noise, *job.amplitudes);

    uint16_t* yBlock = nullptr;
    size_t cOffset = 0;
    if constexpr (Pixels) {
        yBlock = common::rowAddress(job.yPlane, j * M::lumaRows, job.yStride) + m * 2 * M::lumaWidth;
        cOffset = size_t(common::planeIndex(j * M::chromaRows, job.cStride, m * M::chromaWidth));
    }
    const int32_t yStrideBytes = int32_t(2 * job.yStride);
    const int32_t cStrideBytes = int32_t(2 * job.cStride);

    constexpr bool pairsLuma = transforms && kPairsLuma<M>;
    constexpr bool pairsChroma = transforms && kPairsChroma<M>;

    const int32_t r0 = decodeBlock<Profile, Scale, BlockComponent::Luma>(luma0, job.lumaDequant, reader, chains.luma);
    if (VANTORIX_UNLIKELY(r0 == StreamOverrun)) return false;
    if constexpr (transforms && !pairsLuma) transformLuma<M>(yBlock, yStrideBytes, luma0, job.lumaRows);

    chains.luma = decodeBlock<Profile, Scale, BlockComponent::Luma>(luma1, job.lumaDequant, reader, r0);
    if (VANTORIX_UNLIKELY(chains.luma == StreamOverrun)) {
        if constexpr (pairsLuma) transformLuma<M>(yBlock, yStrideBytes, luma0, job.lumaRows);
        return false;
    }
    if constexpr (pairsLuma) {
        transformLumaPair<M>(yBlock, yStrideBytes, luma0, luma1, job.lumaRows);
    } else if constexpr (transforms) {
        transformLuma<M>(yBlock + M::lumaWidth, yStrideBytes, luma1, job.lumaRows);
    }

    chains.c1 = decodeBlock<Profile, Scale, BlockComponent::Chroma>(c1, job.chromaDequant, reader, chains.c1);
    if (VANTORIX_UNLIKELY(chains.c1 == StreamOverrun)) return false;
    if constexpr (transforms && !pairsChroma)
        transformChroma<M>(job.c1Plane + cOffset, cStrideBytes, c1, job.chromaRows);

    chains.c2 = decodeBlock<Profile, Scale, BlockComponent::Chroma>(c2, job.chromaDequant, reader, chains.c2);
    if (VANTORIX_UNLIKELY(chains.c2 == StreamOverrun)) {
        if constexpr (pairsChroma) transformChroma<M>(job.c1Plane + cOffset, cStrideBytes, c1, job.chromaRows);
        return false;
    }
    if constexpr (pairsChroma) {
        transformChromaPair<M>(job.c1Plane + cOffset, job.c2Plane + cOffset, cStrideBytes, c1, c2, job.chromaRows);
    } else if constexpr (transforms) {
        transformChroma<M>(job.c2Plane + cOffset, cStrideBytes, c2, job.chromaRows);
    }

    if constexpr (Pixels && M::dcOnly) {
        yBlock[0] = roundLuma(float(luma0[0]) * job.eighth.luma);
        yBlock[1] = roundLuma(float(luma1[0]) * job.eighth.luma);
        storeEighthChroma(job.c1Plane + cOffset, c1, job.eighth);
        storeEighthChroma(job.c2Plane + cOffset, c2, job.eighth);
    }

    // The side-information bits follow the C2 block in stream 0.
    if (job.sideBits != 0) {
        const uint32_t value = readSideInformation(reader, job.sideBits);
        if (M::storesSideInfo && job.sideInfo != nullptr)
            storeSideInformation(job.sideInfo + (j * job.pitch + m) * job.sideBytes, value, job.sideBytes);
    }
    return true;
}

// The whole driver: every macroblock of the job, without the smoothing.
template <CodingProfile Profile, DecodeScale Scale, bool Pixels>
VANTORIX_NOINLINE bool decodeMacroblocks(DecodeJob* job, const DecodeConstants* constants,
                                                 const uint8_t* bitstream) {
    using M = Member<Profile, Scale>;
    const FrameHeader& header = *job->frameHeader;

    BitReader reader;
    initBitReader(reader, bitstream, header.streamCount, job->streamOffset, job->streamSize);
    NoiseState noise = job->noiseState;
    nextNoiseOutput(noise);  // one step whose output nobody uses

    JobContext context{};
    context.rows = job->macroblockRows;
    context.perRow = job->macroblocksPerRow;
    context.pitch = job->macroblockPitch;
    context.sideBits = job->sideInfoBits;
    context.sideBytes = job->sideInfoBytes;
    context.sideInfo = M::storesSideInfo ? job->sideInfo : nullptr;
    context.lumaDequant = constants->lumaDequantFixed;
    context.chromaDequant = constants->chromaDequantFixed;
    context.amplitudes = &constants->noiseAmplitudes;
    if constexpr (Pixels) {
        context.yPlane = job->yPlane;
        context.c1Plane = job->c1Plane;
        context.c2Plane = job->c2Plane;
        context.yStride = job->yStride;
        context.cStride = job->cStride;
        // The transforms' scale rows follow the header's profile.
        prepareScaleRows(context.lumaRows, lumaScaleRows(header.codingProfile, Scale));
        prepareScaleRows(context.chromaRows, chromaScaleRows(header.codingProfile, Scale));
        if constexpr (M::dcOnly) context.eighth = eighthFactors(header.codingProfile);
    }

    Chains chains;
    MacroblockScratch<M> scratch;
    bool complete = true;
    for (size_t j = 0; j < context.rows && complete; ++j) {
        for (size_t m = 0; m < context.perRow; ++m) {
            bool ok;
            if constexpr (Pixels) {
                ok = decodeMacroblock<Profile, Scale, true>(context, scratch.luma0, scratch.luma1, scratch.c1,
                                                            scratch.c2, reader, noise, chains, j, m);
            } else {
                int16_t* const slot = job->coefficients + (j * context.pitch + m) * M::slotEntries;
                ok = decodeMacroblock<Profile, Scale, false>(context, slot, slot + M::lumaCount,
                                                             slot + 2 * M::lumaCount,
                                                             slot + 2 * M::lumaCount + M::chromaCount, reader, noise,
                                                             chains, j, m);
            }
            if (VANTORIX_UNLIKELY(!ok)) {
                complete = false;
                break;
            }
        }
    }
    job->noiseState = noise;
    return complete;
}

// decodeToPixels: the driver, then the smoothing member of the cell.
template <CodingProfile Profile, DecodeScale Scale, EdgeWeightSource Weights>
bool decodeToPixels(DecodeJob* job, const DecodeConstants* constants, const uint8_t* bitstream) {
    using M = Member<Profile, Scale>;
    // On an overrun the smoothing is skipped and the samples written so far stay in the planes
    // unsmoothed.
    if (!decodeMacroblocks<Profile, Scale, true>(job, constants, bitstream)) return false;
    // Runs once, after the last macroblock, when the job's Y samples and any stored side
    // information are complete.
    if constexpr (M::storesSideInfo) smoothBlockEdges<M::edgeShape, Weights>(job);
    return true;
}

// decodeToCoefficients.
template <CodingProfile Profile, DecodeScale Scale>
bool decodeToCoefficients(DecodeJob* job, const DecodeConstants* constants, const uint8_t* bitstream) {
    return decodeMacroblocks<Profile, Scale, false>(job, constants, bitstream);
}

// A pixel row: three members when the output blocks are smoothed, else one.
template <CodingProfile Profile, DecodeScale Scale>
constexpr DecodeKernel pixelKernel(EdgeWeightSource weights) {
    // Weights is used solely by the smoothing call, which these members leave out, so one member
    // serves all three columns.
    if (!Member<Profile, Scale>::storesSideInfo) return &decodeToPixels<Profile, Scale, EdgeWeightSource::Fixed>;
    switch (weights) {
        case EdgeWeightSource::OneByte:
            return &decodeToPixels<Profile, Scale, EdgeWeightSource::OneByte>;
        case EdgeWeightSource::TwoByte:
            return &decodeToPixels<Profile, Scale, EdgeWeightSource::TwoByte>;
        default:
            return &decodeToPixels<Profile, Scale, EdgeWeightSource::Fixed>;
    }
}

// The order Fixed, OneByte, TwoByte must match the column that selectDecodeKernel computes, the
// side-information bytes per macroblock. Level 1 with Shape12x12 gives 4 * 2 = 8 bits, hence
// column 1; level 3 with another shape gives 12 bits, rounded up to 2 bytes, hence column 2.
#define VANTORIX_PIXEL_ROW(profile, scale)                                                    \
    {pixelKernel<P::profile, S::scale>(EdgeWeightSource::Fixed),                              \
     pixelKernel<P::profile, S::scale>(EdgeWeightSource::OneByte),                            \
     pixelKernel<P::profile, S::scale>(EdgeWeightSource::TwoByte)}

}  // namespace

// MultiStream12x6 at Full is not decoded (the module has no scan, partition or
// transform for its blocks): both of its cells refuse.
const DecodeKernel kMultiStreamPixelKernels[3][4][3] = {
    {VANTORIX_PIXEL_ROW(MultiStream8x8, Full), VANTORIX_PIXEL_ROW(MultiStream8x8, Half),
     VANTORIX_PIXEL_ROW(MultiStream8x8, Quarter), VANTORIX_PIXEL_ROW(MultiStream8x8, Eighth)},
    {VANTORIX_PIXEL_ROW(MultiStream12x12, Full), VANTORIX_PIXEL_ROW(MultiStream12x12, Half),
     VANTORIX_PIXEL_ROW(MultiStream12x12, Quarter), VANTORIX_PIXEL_ROW(MultiStream12x12, Eighth)},
    {{refuseDecode, refuseDecode, refuseDecode}, VANTORIX_PIXEL_ROW(MultiStream12x6, Half),
     VANTORIX_PIXEL_ROW(MultiStream12x6, Quarter), VANTORIX_PIXEL_ROW(MultiStream12x6, Eighth)},
};
#undef VANTORIX_PIXEL_ROW

// Indexed by profile - 1 and scale, with no smoothing column because coefficient output is not
// smoothed. Row 6 of CoefficientKernelTable, profile 1 and scale 2, is cell [0][2], MultiStream8x8
// at Quarter. Reordering cells here would make the selector return a kernel for other block sizes.
const DecodeKernel kMultiStreamCoefficientKernels[3][4] = {
    {decodeToCoefficients<P::MultiStream8x8, S::Full>, decodeToCoefficients<P::MultiStream8x8, S::Half>,
     decodeToCoefficients<P::MultiStream8x8, S::Quarter>, decodeToCoefficients<P::MultiStream8x8, S::Eighth>},
    {decodeToCoefficients<P::MultiStream12x12, S::Full>, decodeToCoefficients<P::MultiStream12x12, S::Half>,
     decodeToCoefficients<P::MultiStream12x12, S::Quarter>, decodeToCoefficients<P::MultiStream12x12, S::Eighth>},
    {refuseDecode, decodeToCoefficients<P::MultiStream12x6, S::Half>,
     decodeToCoefficients<P::MultiStream12x6, S::Quarter>, decodeToCoefficients<P::MultiStream12x6, S::Eighth>},
};

}  // namespace vantorix::decoder
