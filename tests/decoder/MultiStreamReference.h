// The multi-stream decode kernels restated for the tests: the member table
// (block sizes, positions decoded, scans, fills, side information, smoothing
// per profile and scale), random sparse jobs written by the test encoder, and
// the outputs a job must give, computed block by block from the coded values
// with the plain statements of the noise fills, the inverse transforms with
// their scale rows and the edge smoothing (no code of the module).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "encoder/EncodedFrame.h"
#include "encoder/MultiStreamEncoder.h"
#include "encoder/StreamLayouts.h"
#include "tests/decoder/DequantReference.h"
#include "tests/decoder/EdgeSmoothingReference.h"
#include "tests/decoder/InverseTransformReference.h"
#include "tests/decoder/NoiseReference.h"

namespace vantorix::test::reference::multistream {

// ---------------------------------------------------------------------------
// The member table.

enum class Fill { LumaPair8x8, LumaPair12x12, LumaPair4x4, Macroblock2x2, None };

struct MemberCase {
    CodingProfile profile;
    int scale;
    int lumaRows, lumaWidth;      // output luma block
    int chromaRows, chromaWidth;  // output colour-difference block
    int lumaKept;                 // coefficients a luma block keeps (1: the DC only)
    int chromaKept;
    std::vector<uint8_t> lumaScan;  // position -> index at this scale (empty: DC only)
    std::vector<uint8_t> chromaScan;
    Fill fill;
    int noiseSteps;      // per macroblock
    bool storesSideInfo;  // and, for pixel output, smooths Y
    int smoothWidth, smoothHeight;

    int lumaPositions() const { return int(lumaScan.size()); }
    int slotEntries() const { return 2 * lumaKept + 2 * chromaKept; }
};

inline const std::vector<MemberCase>& memberCases() {
    using P = CodingProfile;
    using tools::pairScan;
    using tools::squareScan;
    static const std::vector<MemberCase> memberCases = {
        {P::MultiStream8x8, 0, 8, 8, 4, 8, 64, 32, squareScan(8), pairScan(4), Fill::LumaPair8x8, 20, true, 8, 8},
        {P::MultiStream8x8, 1, 4, 4, 2, 4, 16, 8, squareScan(4), pairScan(2), Fill::LumaPair4x4, 20, false, 0, 0},
        {P::MultiStream8x8, 2, 2, 2, 1, 2, 4, 2, squareScan(2), pairScan(1), Fill::Macroblock2x2, 12, false, 0, 0},
        {P::MultiStream8x8, 3, 1, 1, 1, 2, 1, 2, {}, pairScan(1), Fill::None, 0, false, 0, 0},
        {P::MultiStream12x12, 0, 12, 12, 6, 12, 144, 72, squareScan(12), pairScan(6), Fill::LumaPair12x12, 20, true,
         12, 12},
        {P::MultiStream12x12, 1, 8, 8, 4, 8, 64, 32, squareScan(8), pairScan(4), Fill::LumaPair8x8, 20, true, 8, 8},
        {P::MultiStream12x12, 2, 4, 4, 2, 4, 16, 8, squareScan(4), pairScan(2), Fill::LumaPair4x4, 20, false, 0, 0},
        {P::MultiStream12x12, 3, 2, 2, 1, 2, 4, 2, squareScan(2), pairScan(1), Fill::Macroblock2x2, 12, false, 0, 0},
        {P::MultiStream12x6, 1, 8, 8, 4, 8, 64, 32, tools::squareScanRowsSixSevenLast(), pairScan(4),
         Fill::LumaPair8x8, 20, true, 8, 8},
        {P::MultiStream12x6, 2, 4, 4, 2, 4, 16, 8, squareScan(4), pairScan(2), Fill::LumaPair4x4, 20, false, 0, 0},
        {P::MultiStream12x6, 3, 2, 2, 1, 2, 4, 2, squareScan(2), pairScan(1), Fill::Macroblock2x2, 12, false, 0, 0},
    };
    return memberCases;
}

inline const MemberCase& memberCaseOf(CodingProfile profile, int scale) {
    for (const MemberCase& memberCase : memberCases())
        if (memberCase.profile == profile && memberCase.scale == scale) return memberCase;
    throw std::invalid_argument("no multi-stream member");
}

// Side-information bits per macroblock of a profile at sideInfoLevel.
inline int sideInfoBitsFor(CodingProfile profile, int level) {
    return 4 * level * (profile == CodingProfile::MultiStream12x12 ? 2 : 1);
}

using reference::advanced;
using reference::dequantised;

// ---------------------------------------------------------------------------
// Random sparse jobs.

// Coded values of one job, by stream position of the profile's layout:
// blocks[4 * macroblock + b] for b = luma 0, luma 1, C1, C2, in row order.
struct CodedJob {
    CodingProfile profile;
    int perRow = 0, rows = 0;
    int sideInfoBits = 0;
    std::vector<std::vector<int32_t>> blocks;
    std::vector<uint32_t> sideInfo;  // per macroblock, sideInfoBits bits

    const std::vector<int32_t>& block(int j, int m, int b) const { return blocks[4 * (size_t(j) * perRow + m) + b]; }
};

// A value of a random size category (small ones more often).
inline int32_t randomValue(std::mt19937_64& random, int largestCategory) {
    const int category = 1 + int(random() % 3 == 0 ? random() % largestCategory : random() % 3);
    const int32_t magnitude = int32_t((1u << (category - 1)) + random() % (1u << (category - 1)));
    return random() % 2 ? magnitude : -magnitude;
}

// One block of `count` positions: a DC in -4095..4095 (so that every
// difference fits a DC code), a last coded position (often one the
// partition or the reduced scales single out), and nonzero values at a
// random density below it.
inline std::vector<int32_t> randomBlock(std::mt19937_64& random, int count) {
    std::vector<int32_t> values(count, 0);
    values[0] = int32_t(random() % 8191) - 4095;
    if (random() % 8 == 0) return values;  // DC and EOB only
    const int favourites[] = {1, 2, 3, 7, 15, 16, 30, 31, 62, 63, 71, count - 1};
    int last = random() % 2 ? favourites[random() % 12] : int(random() % count);
    if (last >= count || last < 1) last = count - 1;
    const double densities[] = {0.03, 0.2, 0.7};
    const double density = densities[random() % 3];
    for (int p = 1; p < last; ++p)
        if (double(random() % 1000) < 1000 * density) values[p] = randomValue(random, 12);
    values[last] = randomValue(random, 12);
    return values;
}

inline CodedJob randomCodedJob(std::mt19937_64& random, CodingProfile profile, int perRow, int rows, int sideBits) {
    CodedJob job;
    job.profile = profile;
    job.perRow = perRow;
    job.rows = rows;
    job.sideInfoBits = sideBits;
    const int lumaCount = tools::lumaBlockLayout(profile).count;
    const int chromaCount = tools::chromaBlockLayout(profile).count;
    for (int i = 0; i < perRow * rows; ++i) {
        for (int b = 0; b < 4; ++b) job.blocks.push_back(randomBlock(random, b < 2 ? lumaCount : chromaCount));
        const uint64_t mask = sideBits >= 32 ? ~uint64_t{0} : (uint64_t{1} << sideBits) - 1;
        job.sideInfo.push_back(uint32_t(random() & mask));
    }
    return job;
}

// The job written by the test encoder (one encoded job of all its rows).
inline tools::EncodedFrame encodeJob(const CodedJob& job) {
    const tools::CodingGeometry geometry = tools::multiStreamGeometry(job.profile);
    tools::QuantisedPicture blocks = tools::emptyQuantisedPicture(geometry, job.perRow, job.rows);
    const tools::BlockLayout layouts[2] = {tools::lumaBlockLayout(job.profile), tools::chromaBlockLayout(job.profile)};
    for (int j = 0; j < job.rows; ++j)
        for (int m = 0; m < job.perRow; ++m) {
            int32_t* out = blocks.macroblock(j, m);
            const int offsets[4] = {0, blocks.lumaCount, 2 * blocks.lumaCount, 2 * blocks.lumaCount + blocks.chromaCount};
            for (int b = 0; b < 4; ++b) {
                const tools::BlockLayout& layout = layouts[b < 2 ? 0 : 1];
                for (int p = 0; p < layout.count; ++p) out[offsets[b] + layout.scan[p]] = job.block(j, m, b)[p];
            }
        }
    tools::MultiStreamOptions options;
    options.rowsPerJob = job.rows > 0 ? job.rows : 1;
    options.sideInfoBits = job.sideInfoBits;
    options.sideInfo = [&job](int j, int m) { return job.sideInfo[size_t(j) * job.perRow + m]; };
    return tools::encodeMultiStream(job.profile, blocks, options);
}

// ---------------------------------------------------------------------------
// What a job gives.

struct ReferenceJob {
    NoiseState noise;
    // Pixel output: planes, tightly packed (perRow * LC wide).
    std::vector<uint16_t> y;
    std::vector<int16_t> c1, c2;
    // Coefficient output: slots in macroblock order, tightly packed.
    std::vector<int16_t> coefficients;
    // Side information as stored (empty when the member stores none).
    std::vector<uint8_t> sideInfo;
};

inline void fillNoise(const MemberCase& memberCase, int16_t* l0, int16_t* l1, int16_t* c1, int16_t* c2, NoiseState& noise,
                      const NoiseAmplitudes& amplitudes) {
    using reference::NoiseFillKind;
    using reference::fill;
    int16_t* const luma0[1] = {l0};
    int16_t* const luma1[1] = {l1};
    int16_t* const chroma[2] = {c1, c2};
    int16_t* const all[4] = {l0, l1, c1, c2};
    switch (memberCase.fill) {
        case Fill::LumaPair8x8:
            fill(NoiseFillKind::Luma8x8, luma0, noise, amplitudes);
            fill(NoiseFillKind::Luma8x8, luma1, noise, amplitudes);
            fill(NoiseFillKind::ChromaPair8x4, chroma, noise, amplitudes);
            break;
        case Fill::LumaPair12x12:
            fill(NoiseFillKind::Luma12x12, luma0, noise, amplitudes);
            fill(NoiseFillKind::Luma12x12, luma1, noise, amplitudes);
            fill(NoiseFillKind::ChromaPair12x6, chroma, noise, amplitudes);
            break;
        case Fill::LumaPair4x4:
            fill(NoiseFillKind::Luma4x4, luma0, noise, amplitudes);
            fill(NoiseFillKind::Luma4x4, luma1, noise, amplitudes);
            fill(NoiseFillKind::ChromaPair4x2, chroma, noise, amplitudes);
            break;
        case Fill::Macroblock2x2:
            fill(NoiseFillKind::Macroblock2x2, all, noise, amplitudes);
            break;
        case Fill::None:
            l0[0] = l1[0] = 0;
            c1[0] = c1[1] = c2[0] = c2[1] = 0;
            break;
    }
}

// The positions below the member's count overwrite the noise where they are
// coded nonzero; the DC always.
inline void placeValues(const std::vector<int32_t>& values, const std::vector<uint8_t>& scan, int kept,
                        const uint32_t* factors, int16_t* block) {
    block[0] = dequantised(factors[0], values[0]);
    if (scan.empty()) return;  // DC only
    for (int p = 1; p < kept && p < int(values.size()); ++p)
        if (values[p] != 0) block[scan[p]] = dequantised(factors[scan[p]], values[p]);
}

// The samples of one block into out (rows strideSamples apart).
template <class Sample>
inline void storeSamples(const reference::BlockSamples& b, Sample* out, int strideSamples) {
    for (int r = 0; r < b.height; ++r)
        for (int x = 0; x < b.width; ++x)
            out[size_t(r) * strideSamples + x] = Sample(b.samples[size_t(r) * b.width + x]);
}

inline void transformLuma(const MemberCase& memberCase, uint16_t* out, int strideSamples, const int16_t* block) {
    if (memberCase.lumaKept == 1) {
        // MultiStream8x8 at Eighth: one sample from the DC, kL = 0.124999993.
        out[0] = uint16_t(reference::roundLuma(float(block[0]) * 0.124999993f));
        return;
    }
    storeSamples(reference::multiStreamSamples(block, memberCase.lumaWidth, memberCase.lumaKept / memberCase.lumaWidth, true,
                                               int(memberCase.profile), memberCase.scale),
                 out, strideSamples);
}

inline void transformChroma(const MemberCase& memberCase, int16_t* out, int strideSamples, const int16_t* block) {
    if (memberCase.lumaKept == 1) {
        // MultiStream8x8 at Eighth: kC0 = kC1 = 0.17677669, exact rounding.
        const float a0 = float(block[0]) * 0.17677669f, a1 = float(block[1]) * 0.17677669f;
        out[0] = int16_t(reference::roundChromaExact(a1 + a0));
        out[1] = int16_t(reference::roundChromaExact(a0 - a1));
        return;
    }
    storeSamples(reference::multiStreamSamples(block, memberCase.chromaWidth, memberCase.chromaKept / memberCase.chromaWidth, false,
                                               int(memberCase.profile), memberCase.scale),
                 out, strideSamples);
}

// The outputs of decoding `job` (whose blocks all decode) with the member
// `memberCase`, the constants and header given, from noise state `seed`.
// sideInfoBytes: the column of the pixel member (which smoothing it calls).
inline ReferenceJob decodedJob(const MemberCase& memberCase, const CodedJob& job, const DecodeConstants& constants,
                               const FrameHeader& header, NoiseState seed, bool pixels, int sideInfoBytes) {
    ReferenceJob out;
    NoiseState noise = advanced(seed, 1);
    const int lumaWidth = 2 * memberCase.lumaWidth;
    const int yStride = job.perRow * lumaWidth;
    const int cStride = job.perRow * memberCase.chromaWidth;
    out.y.assign(size_t(yStride) * job.rows * memberCase.lumaRows, 0);
    out.c1.assign(size_t(cStride) * job.rows * memberCase.chromaRows, 0);
    out.c2 = out.c1;
    for (int j = 0; j < job.rows; ++j)
        for (int m = 0; m < job.perRow; ++m) {
            std::vector<int16_t> slot(size_t(memberCase.slotEntries()) + 8, 0);
            int16_t* l0 = slot.data();
            int16_t* l1 = l0 + memberCase.lumaKept;
            int16_t* c1 = l1 + memberCase.lumaKept;
            int16_t* c2 = c1 + memberCase.chromaKept;
            fillNoise(memberCase, l0, l1, c1, c2, noise, constants.noiseAmplitudes);
            placeValues(job.block(j, m, 0), memberCase.lumaScan, memberCase.lumaKept, constants.lumaDequantFixed, l0);
            placeValues(job.block(j, m, 1), memberCase.lumaScan, memberCase.lumaKept, constants.lumaDequantFixed, l1);
            placeValues(job.block(j, m, 2), memberCase.chromaScan, memberCase.chromaKept, constants.chromaDequantFixed, c1);
            placeValues(job.block(j, m, 3), memberCase.chromaScan, memberCase.chromaKept, constants.chromaDequantFixed, c2);
            out.coefficients.insert(out.coefficients.end(), slot.begin(), slot.begin() + memberCase.slotEntries());
            uint16_t* y = out.y.data() + size_t(j) * memberCase.lumaRows * yStride + size_t(m) * lumaWidth;
            const size_t cOffset = size_t(j) * memberCase.chromaRows * cStride + size_t(m) * memberCase.chromaWidth;
            transformLuma(memberCase, y, yStride, l0);
            transformLuma(memberCase, y + memberCase.lumaWidth, yStride, l1);
            transformChroma(memberCase, out.c1.data() + cOffset, cStride, c1);
            transformChroma(memberCase, out.c2.data() + cOffset, cStride, c2);
        }
    out.noise = noise;
    const int bytes = (job.sideInfoBits + 7) / 8;
    if (memberCase.storesSideInfo && bytes > 0) {
        for (uint32_t value : job.sideInfo)
            for (int b = 0; b < bytes; ++b) out.sideInfo.push_back(b < 4 ? uint8_t(value >> (8 * b)) : 0);
    }
    if (pixels && memberCase.storesSideInfo) {
        const reference::Codes codes{sideInfoBytes, out.sideInfo.data(), job.perRow, memberCase.smoothWidth,
                                     memberCase.smoothHeight};
        reference::smooth(out.y.data(), size_t(yStride), memberCase.smoothWidth, memberCase.smoothHeight, job.rows, job.perRow, codes,
                                   header.edgeWeights.pair);
    }
    return out;
}

}  // namespace vantorix::test::reference::multistream
