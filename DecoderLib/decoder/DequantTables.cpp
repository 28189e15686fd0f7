#include "decoder/DequantTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "decoder/BlockDims.h"
#include "decoder/QuantMatrices.h"

namespace vantorix::decoder {

namespace {

constexpr int kTableEntries = 144;

// Where one component's factors come from and how large its block is.
struct ComponentSource {
    const int16_t* matrix = nullptr;
    int stride = 0;  // matrix row stride
    int rows = 0;    // block rows R at the decode scale
    int columns = 0; // block columns W at the decode scale
};

// Resolves both components; false when the header names no usable matrix
// or block size (the tables are then zero).
bool resolveSources(DecodeScale scale, const FrameHeader* header, ComponentSource& luma, ComponentSource& chroma) {
    const CodingProfile profile = header->codingProfile;
    if (!isKnownProfileAndScale(profile, scale)) return false;
    if (profile == CodingProfile::SingleStream) {
        // The header's own matrices, always at their full size.
        luma = {header->lumaMatrix, 8, 8, 8};
        chroma = {header->chromaMatrix, 8, 4, 8};
        return true;
    }
    const unsigned shape = blockShapeBits(header->codingFlags);
    if (shape > 2) return false;
    const BlockDims dims = blockDims(profile, scale);
    const BuiltInMatrixTable& lumaTable = kLumaMatrixTables[shape];
    const BuiltInMatrixTable& chromaTable = kChromaMatrixTables[shape];
    luma = {lumaQuantMatrix(header), (LumaMatrixDimsTable[shape] >> 8) / 2, dims.lumaRows, dims.lumaColumns / 2};
    chroma = {chromaQuantMatrix(header), ChromaMatrixDimsTable[shape] >> 8, dims.chromaRows, dims.chromaColumns};
    // A header whose block shape does not belong to its profile may name a
    // matrix smaller than the profile's blocks; reading it would leave the
    // table.
    const auto fits = [](const ComponentSource& source, const BuiltInMatrixTable& table) {
        return source.columns <= table.stride && source.rows <= table.rows;
    };
    return fits(luma, lumaTable) && fits(chroma, chromaTable);
}

// factor[c * R + r] = entry (r, c) * scaleFactor for the block's R x W corner.
void transposedFactors(const ComponentSource& source, float scaleFactor, float* factor) {
    for (int r = 0; r < source.rows; ++r)
        for (int c = 0; c < source.columns; ++c)
            factor[c * source.rows + r] = static_cast<float>(source.matrix[r * source.stride + c]) * scaleFactor;
}

}  // namespace

void buildDequantTables(DecodeConstants* out, DecodeScale scale, const FrameHeader* header) {
    std::memset(out, 0, offsetof(DecodeConstants, noiseAmplitudes));
    ComponentSource luma, chroma;
    if (!resolveSources(scale, header, luma, chroma)) return;

    const int q = header->quality;
    const float lumaScale = static_cast<float>(q + 4) * 0.03125f;
    const float chromaScale = std::max(std::floor(static_cast<float>(q + 4 + 1) * 0.5f), 4.0f) * 0.03125f;
    float factor[kTableEntries] = {};

    // Luma, with the DC cap and, with capFirstAc, the first two AC caps.
    transposedFactors(luma, lumaScale, factor);
    const float lumaCap = static_cast<float>(header->lumaDcCap) * 0.03125f;
    factor[0] = std::min(factor[0], lumaCap);
    if (capFirstAc(header->codingFlags)) {
        const uint16_t positions = firstAcCapPositions(header->codingProfile, scale);
        for (const unsigned index : {positions & 0xffu, unsigned{positions} >> 8})
            if (index != 0xff) factor[index] = std::min(factor[index], lumaCap);
    }
    const int lumaCount = luma.rows * luma.columns;
    for (int k = 0; k < lumaCount; ++k) {
        out->lumaDequant[k] = factor[k];
        out->lumaDequantFixed[k] = toFixed16(factor[k]);
    }

    // Colour difference: both blocks' copies back to back, and the pair
    // tables with every transposed column written twice side by side.
    transposedFactors(chroma, chromaScale, factor);
    factor[0] = std::min(factor[0], static_cast<float>(header->chromaDcCap) * 0.03125f);
    const int chromaCount = chroma.rows * chroma.columns;
    const int half = chroma.columns / 2;
    for (int k = 0; k < chromaCount; ++k) {
        const float f = factor[k];
        const uint32_t x = toFixed16(f);
        out->chromaDequant[k] = out->chromaDequant[chromaCount + k] = f;
        out->chromaDequantFixed[k] = out->chromaDequantFixed[chromaCount + k] = x;
        const int j = chroma.columns * (k / half) + k % half;
        out->chromaPairDequant[j] = out->chromaPairDequant[j + half] = f;
        out->chromaPairDequantFixed[j] = out->chromaPairDequantFixed[j + half] = x;
    }
}

}  // namespace vantorix::decoder
