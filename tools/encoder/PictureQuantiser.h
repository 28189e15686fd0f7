// The profile-independent half of the test encoder: a picture cut into
// macroblocks, each block forward-transformed (orthonormal DCT) and quantised
// by the frame's dequantisation factors. The per-profile stream layers
// (MultiStreamEncoder.h, and one per further profile) write the result.
//
// The picture is taken at the output size of one decode scale, the
// geometry's reference scale (Full, or the largest scale a profile decodes
// into planes): a decoder at that scale reproduces it up to the quantisation
// (and any block-edge smoothing).
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/TestPicture.h"
#include "vantorix/DecodeRecords.h"

namespace vantorix::tools {

// Blocks of one profile at the reference scale.
struct CodingGeometry {
    int lumaRows = 0;       // one luma block: rows x columns of picture samples
    int lumaColumns = 0;    // (a macroblock is two luma blocks side by side)
    int chromaRows = 0;     // one colour-difference block per plane
    int chromaColumns = 0;
    // Gain of the decoder's reduced transform along each direction, by
    // frequency: sqrt(M / N) times the luma taper where the reference scale
    // reduces the coded block, 1 at a coded size. The coded coefficient is
    // the picture's DCT coefficient divided by both gains.
    std::vector<double> lumaGainH, lumaGainV, chromaGainH, chromaGainV;

    int lumaCount() const { return lumaRows * lumaColumns; }
    int chromaCount() const { return chromaRows * chromaColumns; }
};

// A picture as quantised coefficient blocks, macroblock by macroblock in row
// order; each macroblock luma block 0, luma block 1, C1, C2, each block in
// the decoder's transposed order (coefficient (r, c) at c * rows + r).
struct QuantisedPicture {
    int macroblocksPerRow = 0;
    int macroblockRows = 0;
    int lumaCount = 0;    // coefficients of one luma block
    int chromaCount = 0;  // of one colour-difference block
    std::vector<int32_t> coefficients;

    int macroblockEntries() const { return 2 * lumaCount + 2 * chromaCount; }
    int32_t* macroblock(int row, int column) {
        return coefficients.data() + (size_t(row) * macroblocksPerRow + column) * macroblockEntries();
    }
    const int32_t* macroblock(int row, int column) const {
        return coefficients.data() + (size_t(row) * macroblocksPerRow + column) * macroblockEntries();
    }
};

// All-zero blocks for a frame of the given macroblock counts.
QuantisedPicture emptyQuantisedPicture(const CodingGeometry& geometry, int macroblocksPerRow, int macroblockRows);

// Cuts picture into macroblocks (edges replicated where the picture is not a
// whole number of them; chroma samples at the geometry's chroma block size),
// transforms Y - 2048, C1 and C2 block by block and quantises coefficient k
// to round(dct[k] / (gainH * gainV) / factor[k]); factors are in transposed
// order at the reference scale (DecodeConstants::lumaDequant and the first
// chromaCount entries of chromaDequant), a factor of 0 gives 0. Values are
// clamped to the codes' range (+-4095), so that every DC difference fits too.
QuantisedPicture quantisePicture(const TestPicture& picture, const CodingGeometry& geometry, const float* lumaFactors,
                                 const float* chromaFactors);

inline QuantisedPicture quantisePicture(const TestPicture& picture, const CodingGeometry& geometry,
                                        const DecodeConstants& constants) {
    return quantisePicture(picture, geometry, constants.lumaDequant, constants.chromaDequant);
}

}  // namespace vantorix::tools
