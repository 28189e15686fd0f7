// What a host allocates for the frame decoder: the samples a macroblock covers
// in the planes at each scale, the entries of a coefficient slot, the
// readable slack behind the streams, and the extents of a job's planes and
// slots. Plain constexpr functions compiled into the host; the module exports
// none of them.
//
// A decode job covers macroblocksPerRow × macroblockRows macroblocks. With
// pixel output, macroblock (j, m) (row j of the job, column m) fills
//   Y:      rows j·lumaRows … + lumaRows − 1, columns m·lumaColumns … + lumaColumns − 1
//           (its two luma blocks side by side, each lumaColumns / 2 wide);
//   C1, C2: rows j·chromaRows … + chromaRows − 1, columns m·chromaColumns … + chromaColumns − 1
// counted from job->yPlane (pitch yStride) and job->c1Plane / c2Plane (pitch
// cStride). A kernel writes exactly those samples and nothing between or
// after them. With coefficient output, macroblock (j, m) fills the
// coefficientEntries(profile, scale) values at
// job->coefficients + (j·macroblockPitch + m)·entries. Side information,
// where the kernel stores it, takes sideInfoBytes bytes at
// job->sideInfo + (j·macroblockPitch + m)·sideInfoBytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vantorix/DecodeRecords.h"

namespace vantorix {

// Samples of one macroblock in the decoded planes: lumaRows × lumaColumns of
// Y (two blocks side by side) and chromaRows × chromaColumns of each of C1
// and C2 (one block per plane).
struct MacroblockSamples {
    int32_t lumaRows;
    int32_t lumaColumns;
    int32_t chromaRows;
    int32_t chromaColumns;
};

// Indexed [profile][scale]: one row per CodingProfile (SingleStream first),
// one entry per DecodeScale (Full first), each {Y rows, Y columns, C rows, C
// columns}. Below Full a 12×12 block shrinks to 8×8, not 6×6.
// MultiStream12x6 at Full lists the coded block sizes, but its kernels refuse
// every job (decodesAt is false there).
inline constexpr MacroblockSamples kMacroblockSamples[4][4] = {
    {{8, 16, 4, 8}, {4, 8, 4, 8}, {2, 4, 2, 4}, {1, 2, 1, 2}},
    {{8, 16, 4, 8}, {4, 8, 2, 4}, {2, 4, 1, 2}, {1, 2, 1, 2}},
    {{12, 24, 6, 12}, {8, 16, 4, 8}, {4, 8, 2, 4}, {2, 4, 1, 2}},
    {{6, 24, 6, 12}, {8, 16, 4, 8}, {4, 8, 2, 4}, {2, 4, 1, 2}},
};

constexpr bool isDecodeProfile(CodingProfile profile) { return static_cast<uint32_t>(profile) <= 3u; }
constexpr bool isDecodeScale(DecodeScale scale) { return static_cast<uint32_t>(scale) <= 3u; }

// Whether the module decodes the profile at the scale at all: every pair of
// known values except MultiStream12x6 at Full. (A frame can still be refused
// by its header: see selectDecodeKernel.)
constexpr bool decodesAt(CodingProfile profile, DecodeScale scale) {
    return isDecodeProfile(profile) && isDecodeScale(scale) &&
           !(profile == CodingProfile::MultiStream12x6 && scale == DecodeScale::Full);
}

// The table's entry; all zero for a profile or scale outside 0..3.
constexpr MacroblockSamples macroblockSamples(CodingProfile profile, DecodeScale scale) {
    if (!isDecodeProfile(profile) || !isDecodeScale(scale)) return {0, 0, 0, 0};
    return kMacroblockSamples[static_cast<uint32_t>(profile)][static_cast<uint32_t>(scale)];
}

// int16 entries of one macroblock's coefficient slot (coefficient output):
//   SingleStream: 192 at Full, Half and Quarter (whole 8x8 and 8x4 blocks), 12 at Eighth;
//   MultiStream8x8: 192, 48, 12, 6;  MultiStream12x12: 432, 192, 48, 12;
//   MultiStream12x6: 0 (not decoded), 192, 48, 12.
// 0 where decodesAt is false.
constexpr int32_t coefficientEntries(CodingProfile profile, DecodeScale scale) {
    if (!decodesAt(profile, scale)) return 0;
    if (profile == CodingProfile::SingleStream) return scale == DecodeScale::Eighth ? 12 : 192;
    if (profile == CodingProfile::MultiStream8x8 && scale == DecodeScale::Eighth) return 6;  // DC-only luma
    const MacroblockSamples s = macroblockSamples(profile, scale);
    return s.lumaRows * s.lumaColumns + 2 * s.chromaRows * s.chromaColumns;
}

// Readable bytes the decode kernels need behind the coded data (the kernels
// load whole 8-byte words; the bytes' values do not matter):
// - multi-stream profiles: kMultiStreamSlack after the end of every stream of
//   the job, and the kMultiStreamSlack bytes at the kernel's bitstream
//   argument itself;
// - SingleStream: kSingleStreamSlack after its stream wherever the stream may
//   be cut short or corrupt (data from a file or the network), or
//   kSingleStreamWholeSlack where it is known to be whole.
inline constexpr size_t kMultiStreamSlack = 8;
inline constexpr size_t kSingleStreamSlack = 38;
inline constexpr size_t kSingleStreamWholeSlack = 11;

// Samples (or slots) from the first of a block of `rows` rows of `columns`
// each, `pitch` apart, to the last one inclusive: (rows − 1)·pitch + columns,
// 0 when rows or columns is 0. The least a buffer holding them must have.
constexpr size_t planeExtent(size_t rows, size_t columns, size_t pitch) {
    return rows == 0 || columns == 0 ? 0 : (rows - 1) * pitch + columns;
}

// The samples of Y and of each of C1 and C2 that a pixel job writes, from
// job->yPlane (pitch yStride) and c1Plane / c2Plane (pitch cStride):
//   Y:      planeExtent(macroblockRows·lumaRows, macroblocksPerRow·lumaColumns, yStride)
//   C1, C2: planeExtent(macroblockRows·chromaRows, macroblocksPerRow·chromaColumns, cStride)
// yStride must be at least macroblocksPerRow·lumaColumns and cStride at
// least macroblocksPerRow·chromaColumns (both are 16-bit fields, so a job's
// rows are at most 65535 samples long).
constexpr size_t lumaExtent(CodingProfile profile, DecodeScale scale, const DecodeJob& job) {
    const MacroblockSamples s = macroblockSamples(profile, scale);
    return planeExtent(size_t(job.macroblockRows) * s.lumaRows, size_t(job.macroblocksPerRow) * s.lumaColumns,
                       job.yStride);
}
constexpr size_t chromaExtent(CodingProfile profile, DecodeScale scale, const DecodeJob& job) {
    const MacroblockSamples s = macroblockSamples(profile, scale);
    return planeExtent(size_t(job.macroblockRows) * s.chromaRows, size_t(job.macroblocksPerRow) * s.chromaColumns,
                       job.cStride);
}

// int16 values of a coefficient job's slots, from job->coefficients:
// planeExtent(macroblockRows, macroblocksPerRow, macroblockPitch) slots of
// coefficientEntries(profile, scale) each.
constexpr size_t coefficientExtent(CodingProfile profile, DecodeScale scale, const DecodeJob& job) {
    return planeExtent(job.macroblockRows, job.macroblocksPerRow, job.macroblockPitch) *
           size_t(coefficientEntries(profile, scale));
}

// Bytes of a job's side information, from job->sideInfo:
// planeExtent(macroblockRows, macroblocksPerRow, macroblockPitch) slots of
// sideInfoBytes each. Stored by the kernels whose output blocks are 8 or 12
// rows high (SingleStream and MultiStream8x8 at Full, MultiStream12x12 at
// Full and Half, MultiStream12x6 at Half), pixel and coefficient output
// alike, and only where sideInfo is not null; the other kernels read the
// bits and drop them.
constexpr size_t sideInfoExtent(const DecodeJob& job) {
    return planeExtent(job.macroblockRows, job.macroblocksPerRow, job.macroblockPitch) * job.sideInfoBytes;
}

}  // namespace vantorix
