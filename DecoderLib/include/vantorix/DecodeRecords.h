// Records the host shares with the frame decoder: the frame header, the
// decode job, the decode options and the caller-owned decode constants.
// All little-endian with fixed byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorix {

// FrameHeader::codingProfile.
enum class CodingProfile : uint8_t {
    SingleStream = 0,      // one stream per job, 8x8 luma, 8x4 chroma blocks
    MultiStream8x8 = 1,    // up to four frequency-partitioned streams
    MultiStream12x12 = 2,
    MultiStream12x6 = 3,
};

// codingFlags bits 3-4 (block width x height; chroma in brackets).
enum class BlockShape : uint8_t {
    Shape8x8 = 0,    // 8x8 (8x4)
    Shape12x12 = 1,  // 12x12 (12x6)
    Shape12x6 = 2,   // 12x6 (12x6)
};

// Output size of each block relative to its coded size.
enum class DecodeScale : int32_t { Full = 0, Half = 1, Quarter = 2, Eighth = 3 };

// Bit of selectDecodeKernel's flags: pixel output (else coefficient output).
inline constexpr uint8_t kDecodePixelOutput = 0x02;

// Four 16-bit weight pairs of the block-edge smoothing, chosen by 2-bit
// codes: low byte = side weight, high byte = centre weight (sixteenths).
struct EdgeFilterWeights {
    uint16_t pair[4];
};

// Per-frame header filled by the host and only read by the module. The
// module reads the named fields; the hostData bytes are never touched. Who
// reads what: selectDecodeKernel codingProfile and codingFlags bits 1-4; the
// multi-stream kernels streamCount and codingProfile; edge smoothing
// edgeWeights; prepareDecodeConstants the rest.
struct FrameHeader {
    uint8_t hostData000[0x009];
    uint8_t quality;                // 0x009 quantiser quality Q: every dequantisation factor
                                    //       grows with Q + 4 (0..255)
    uint8_t hostData00a[0x008];
    uint16_t codingFlags;           // 0x012 bits 1-2 sideInfoLevel (0..3: 4 bits of side
                                    //       information per level and macroblock, twice that
                                    //       for Shape12x12), bits 3-4 blockShape (BlockShape;
                                    //       codingProfile − 1 for a multi-stream frame), bit 11
                                    //       capFirstAc (lumaDcCap also bounds the first two
                                    //       luma AC factors); other bits unread
    EdgeFilterWeights edgeWeights;  // 0x014 weight pairs of the block-edge smoothing
    uint16_t lumaNoise;             // 0x01c luma noise level, 8.8 fixed point (256 = 1.0)
    uint16_t chromaNoise;           // 0x01e C1 / C2 noise level, 8.8 fixed point
    uint16_t lumaDcCap;             // 0x020 largest luma DC factor, in 1/32 (0xffff: no bound)
    uint16_t chromaDcCap;           // 0x022 largest C1 / C2 DC factor, in 1/32
    uint8_t quantLevels;            // 0x024 built-in matrix level + 1: bits 0-2 luma, 4-6 C1 / C2
                                    //       (0 and 1 both mean level 0; levels 0..3)
    uint8_t hostData025[0x1080 - 0x025];
    int16_t lumaMatrix[64];         // 0x1080 SingleStream only: the frame's 8x8 luma matrix, row by row
    int16_t chromaMatrix[32];       // 0x1100 SingleStream only: its 4-row by 8-column C matrix
    uint8_t hostData1140[0x11ee - 0x1140];
    uint8_t streamCount;            // 0x11ee multi-stream frames: coefficient streams per job, 1-4
    CodingProfile codingProfile;    // 0x11ef 0..3; any other value gets the refusing kernel
};

static_assert(offsetof(FrameHeader, quality) == 0x009, "FrameHeader layout");
static_assert(offsetof(FrameHeader, codingFlags) == 0x012, "FrameHeader layout");
static_assert(offsetof(FrameHeader, edgeWeights) == 0x014, "FrameHeader layout");
static_assert(offsetof(FrameHeader, lumaNoise) == 0x01c, "FrameHeader layout");
static_assert(offsetof(FrameHeader, chromaNoise) == 0x01e, "FrameHeader layout");
static_assert(offsetof(FrameHeader, lumaDcCap) == 0x020, "FrameHeader layout");
static_assert(offsetof(FrameHeader, chromaDcCap) == 0x022, "FrameHeader layout");
static_assert(offsetof(FrameHeader, quantLevels) == 0x024, "FrameHeader layout");
static_assert(offsetof(FrameHeader, lumaMatrix) == 0x1080, "FrameHeader layout");
static_assert(offsetof(FrameHeader, chromaMatrix) == 0x1100, "FrameHeader layout");
static_assert(offsetof(FrameHeader, streamCount) == 0x11ee, "FrameHeader layout");
static_assert(offsetof(FrameHeader, codingProfile) == 0x11ef, "FrameHeader layout");
static_assert(sizeof(FrameHeader) == 4592, "FrameHeader is at least 4,592 bytes");

// codingFlags fields.
constexpr unsigned sideInfoLevel(uint16_t codingFlags) { return (codingFlags >> 1) & 3u; }
constexpr unsigned blockShapeBits(uint16_t codingFlags) { return (codingFlags >> 3) & 3u; }
constexpr bool capFirstAc(uint16_t codingFlags) { return (codingFlags >> 11) & 1u; }

// State of the job's xoroshiro128+ noise generator, seeded by the host and
// advanced in place by every decode kernel.
struct NoiseState {
    uint64_t s0;
    uint64_t s1;
};

// One decode kernel call: a run of whole macroblock rows of a frame. The
// module reads the first 116 bytes and writes only noiseState back; the
// hostData bytes are never touched. The host keeps every pointed-to buffer
// alive while the kernel runs. Sizes of the buffers: vantorix/DecodeSizes.h.
struct DecodeJob {
    union {
        uint16_t* yPlane;       // 0x00 pixel output: sample 0 of the job's first Y row
        int16_t* coefficients;  //      coefficient output: slot 0 of the job
    };
    int16_t* c1Plane;                 // 0x08 pixel output: sample 0 of the job's first C1 row
    int16_t* c2Plane;                 // 0x10 pixel output: the same for C2
    uint8_t* sideInfo;                // 0x18 slot 0 of the job's side information; null: none
                                      //      is stored (and the coded smoothing uses fixed weights)
    const FrameHeader* frameHeader;   // 0x20 the frame's header
    NoiseState noiseState;            // 0x28 seeded by the host, advanced in place by the kernel
    uint32_t streamOffset[4];         // 0x38 byte offset of each stream from the kernel's
                                      //      bitstream argument (SingleStream: entry 0 only)
    uint32_t streamSize[4];           // 0x48 bytes of each stream; 0 = stream absent
    uint8_t hostData58[8];            // 0x58
    uint16_t macroblocksPerRow;       // 0x60 macroblocks in each row of the job
    uint16_t macroblockRows;          // 0x62 macroblock rows of the job
    uint8_t hostData64[4];            // 0x64
    uint8_t sideInfoBits;             // 0x68 bits after each macroblock in stream 0: 0, 4, 8, 12,
                                      //      16 or 24, as the header's sideInfoLevel implies
    uint8_t sideInfoBytes;            // 0x69 bytes stored per macroblock: (sideInfoBits + 7) >> 3
    uint16_t macroblockPitch;         // 0x6a slots between rows of sideInfo and coefficients
                                      //      (at least macroblocksPerRow)
    uint8_t hostData6c[4];            // 0x6c
    uint16_t yStride;                 // 0x70 pitch of Y in samples (pixel output)
    uint16_t cStride;                 // 0x72 pitch of C1 and C2 in samples (pixel output)
    uint8_t hostData74[4];            // 0x74 not read
};

static_assert(offsetof(DecodeJob, yPlane) == 0x00, "DecodeJob layout");
static_assert(offsetof(DecodeJob, c1Plane) == 0x08, "DecodeJob layout");
static_assert(offsetof(DecodeJob, c2Plane) == 0x10, "DecodeJob layout");
static_assert(offsetof(DecodeJob, sideInfo) == 0x18, "DecodeJob layout");
static_assert(offsetof(DecodeJob, frameHeader) == 0x20, "DecodeJob layout");
static_assert(offsetof(DecodeJob, noiseState) == 0x28, "DecodeJob layout");
static_assert(offsetof(DecodeJob, noiseState) + offsetof(NoiseState, s1) == 0x30, "DecodeJob layout");
static_assert(offsetof(DecodeJob, streamOffset) == 0x38, "DecodeJob layout");
static_assert(offsetof(DecodeJob, streamSize) == 0x48, "DecodeJob layout");
static_assert(offsetof(DecodeJob, macroblocksPerRow) == 0x60, "DecodeJob layout");
static_assert(offsetof(DecodeJob, macroblockRows) == 0x62, "DecodeJob layout");
static_assert(offsetof(DecodeJob, sideInfoBits) == 0x68, "DecodeJob layout");
static_assert(offsetof(DecodeJob, sideInfoBytes) == 0x69, "DecodeJob layout");
static_assert(offsetof(DecodeJob, macroblockPitch) == 0x6a, "DecodeJob layout");
static_assert(offsetof(DecodeJob, yStride) == 0x70, "DecodeJob layout");
static_assert(offsetof(DecodeJob, cStride) == 0x72, "DecodeJob layout");
static_assert(sizeof(DecodeJob) == 0x78, "DecodeJob layout");

// Host decode options; the module reads only noiseFillEnabled.
struct DecodeOptions {
    uint8_t hostData000[0x85a];
    uint8_t noiseFillEnabled;  // 0x85a non-zero enables the noise amplitudes
};
static_assert(offsetof(DecodeOptions, noiseFillEnabled) == 0x85a, "DecodeOptions layout");

// Twelve vectors of eight signed 16-bit lanes that scale the noise fill.
struct NoiseAmplitudes {
    int16_t lanes[12][8];
};
static_assert(sizeof(NoiseAmplitudes) == 192, "NoiseAmplitudes layout");

// Per-frame constants, caller-owned, filled by prepareDecodeConstants and
// passed unchanged to every decode kernel of the frame at the same scale.
struct DecodeConstants {
    float lumaDequant[144];                // 0x000
    float chromaDequant[144];              // 0x240
    float chromaPairDequant[144];          // 0x480
    uint32_t lumaDequantFixed[144];        // 0x6c0 16.16
    uint32_t chromaDequantFixed[144];      // 0x900 16.16
    uint32_t chromaPairDequantFixed[144];  // 0xb40 16.16
    NoiseAmplitudes noiseAmplitudes;       // 0xd80
};
static_assert(offsetof(DecodeConstants, chromaDequant) == 0x240, "DecodeConstants layout");
static_assert(offsetof(DecodeConstants, chromaPairDequant) == 0x480, "DecodeConstants layout");
static_assert(offsetof(DecodeConstants, lumaDequantFixed) == 0x6c0, "DecodeConstants layout");
static_assert(offsetof(DecodeConstants, chromaDequantFixed) == 0x900, "DecodeConstants layout");
static_assert(offsetof(DecodeConstants, chromaPairDequantFixed) == 0xb40, "DecodeConstants layout");
static_assert(offsetof(DecodeConstants, noiseAmplitudes) == 0xd80, "DecodeConstants layout");
static_assert(sizeof(DecodeConstants) == 3648, "DecodeConstants is 3,648 bytes");

}  // namespace vantorix
