// The processing-state record: colour and tone settings plus the output
// lookup table, filled by the host and read (never written) by the module.
// Little-endian, fixed byte offsets, 131,664 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vantorix/Geometry.h"

namespace vantorix {

// Colour to which one corner of the RGB cube is carried.
struct CornerEntry {
    float r, g, b;
    float pad;  // loaded with the entry, never used
};

// Corners in the order red, green, blue, cyan, magenta, yellow.
struct CornerTable {
    CornerEntry corners[6];
};

// Weights of the weighted luma-ratio reconstruction for one colour-difference
// plane. Around each corner where four cells meet there are four output
// pixels q (0 UL, 1 UR, 2 LL, 3 LR) and four cells c (0 LL, 1 LR, 2 UR, 3 UL);
// pixelWeights[q][c] weighs cell c for pixel q. siteWeights[s] weighs the Y
// sample at site s of a cell (s in the cells' order) in that cell's luma.
struct ChromaWeights {
    float pixelWeights[4][4];
    float siteWeights[4];
};

// Bits of ProcessingState::flags. Bits 0x20, 0x40 and above 0x200 are not read.
enum ProcessingFlags : uint32_t {
    KneeCurveOnPlanes = 0x1,
    HighlightChromaRolloff = 0x2,
    HighlightReconstruction = 0x4,
    CornerTransformBlend = 0x8,
    InterpolateOutputLut = 0x10,
    MixAndExpandRange = 0x80,
    ApplyLut3D = 0x100,
    BottomUpRows = 0x200,
};

// Sites of the C1 and C2 samples inside each 2x2 cell of Y.
enum class CellPhase : uint32_t {
    Grbg = 0,  // C1 lower-left,  C2 upper-right
    Gbrg = 1,  // C1 upper-right, C2 lower-left
    Rggb = 2,  // C1 lower-right, C2 upper-left
    Bggr = 3,  // C1 upper-left,  C2 lower-right
};

// Knee curve. Luma form: x < threshold ? lowSlope*x + lowOffset
//                                      : (highSquare*x + highSlope)*x + highOffset
struct KneeCurve {
    float lowSlope;
    float lowOffset;
    float highSquare;
    float highSlope;
    float highOffset;
    float threshold;
    float chromaZero;
};

// Active area of a plane: size, and the widths of the left and top borders.
struct PlaneGeometry {
    int32_t activeWidth;
    int32_t activeHeight;
    int32_t originX;
    int32_t originY;
};

// Layout of the colour-difference planes as the pipelines see them.
enum class ChromaLayout : uint8_t {
    FullResolution = 0,  // C planes at Y's resolution
    PerCell = 1,         // one C1 and one C2 sample per 2x2 cell of Y
};

// One entry of the highlight reconstruction.
struct HighlightSource {
    int16_t targetChannel;  // 0 R, 1 G, 2 B
    int16_t sourceChannel;
    float referenceWeight;
    float sourceWeight;
};

// Weight of the blend between the two corner transforms.
struct SaturationBlendParams {
    float levelSlope;
    float levelOffset;
    float saturationSlope;
    float saturationOffset;
    float strength;
    float saturationThreshold;
};

// Pull of C1 and C2 toward multiples of luma as luma rises.
struct HighlightRolloffParams {
    float start;
    float rate;
    float weightBase;
    float weightGain;
    float c1PerLuma;
    float c2PerLuma;
};

// 32768 four-byte entries: u32 output codes on the integer route of the 8-
// and 16-bit formats, f32 values on the float route and for the f32 formats.
struct OutputLut {
    static constexpr int kEntries = 32768;
    union {
        uint32_t codes[kEntries];
        float values[kEntries];
    };
};

struct ProcessingState {
    CornerTable primaryCorners;                    // 0
    CornerTable secondaryCorners;                  // 96
    ChromaWeights c1Weights;                       // 192
    ChromaWeights c2Weights;                       // 272
    uint32_t flags;                                // 352, ProcessingFlags bits
    CellPhase cellPhase;                           // 356
    float rgbOwnWeight;                            // 360, k0
    float rgbCrossWeight;                          // 364, k1
    float rgbCeiling;                              // 368
    KneeCurve knee;                                // 372
    float kneeCeiling;                             // 400
    float gainCeiling;                             // 404
    float lumaFloor;                               // 408
    float channelMix;                              // 412
    uint32_t lutShift;                             // 416
    float lutScale;                                // 420
    float rolloffLumaOffset;                       // 424
    float blendBlackOffset;                        // 428
    float blackLevel;                              // 432
    float channelOffsets[3];                       // 436
    float channelGains[3];                         // 448
    PlaneGeometry lumaGeometry;                    // 460
    PlaneGeometry chromaGeometry;                  // 476
    int32_t chromaStepX;                           // 492
    int32_t chromaStepY;                           // 496
    ChromaLayout chromaLayout;                     // 500
    uint8_t unused501[3];                          // 501, not read
    float clipScale;                               // 504
    float clipOffset;                              // 508
    int32_t referenceChannel;                      // 512
    HighlightSource highlightSources[2];           // 516
    SaturationBlendParams blend;                   // 540
    HighlightRolloffParams rolloff;                // 564
    DesqueezeMode desqueeze;                       // 588
    OutputLut outputLut;                           // 592
};

static_assert(sizeof(CornerEntry) == 16, "CornerEntry layout");
static_assert(sizeof(CornerTable) == 96, "CornerTable layout");
static_assert(sizeof(ChromaWeights) == 80, "ChromaWeights layout");
static_assert(offsetof(ChromaWeights, siteWeights) == 64, "ChromaWeights layout");
static_assert(sizeof(KneeCurve) == 28, "KneeCurve layout");
static_assert(offsetof(KneeCurve, threshold) == 20, "KneeCurve layout");
static_assert(offsetof(KneeCurve, chromaZero) == 24, "KneeCurve layout");
static_assert(sizeof(PlaneGeometry) == 16, "PlaneGeometry layout");
static_assert(sizeof(HighlightSource) == 12, "HighlightSource layout");
static_assert(offsetof(HighlightSource, sourceChannel) == 2, "HighlightSource layout");
static_assert(offsetof(HighlightSource, referenceWeight) == 4, "HighlightSource layout");
static_assert(offsetof(HighlightSource, sourceWeight) == 8, "HighlightSource layout");
static_assert(sizeof(SaturationBlendParams) == 24, "SaturationBlendParams layout");
static_assert(sizeof(HighlightRolloffParams) == 24, "HighlightRolloffParams layout");
static_assert(sizeof(OutputLut) == 131072, "OutputLut layout");

static_assert(offsetof(ProcessingState, primaryCorners) == 0, "ProcessingState layout");
static_assert(offsetof(ProcessingState, secondaryCorners) == 96, "ProcessingState layout");
static_assert(offsetof(ProcessingState, c1Weights) == 192, "ProcessingState layout");
static_assert(offsetof(ProcessingState, c2Weights) == 272, "ProcessingState layout");
static_assert(offsetof(ProcessingState, flags) == 352, "ProcessingState layout");
static_assert(offsetof(ProcessingState, cellPhase) == 356, "ProcessingState layout");
static_assert(offsetof(ProcessingState, rgbOwnWeight) == 360, "ProcessingState layout");
static_assert(offsetof(ProcessingState, rgbCrossWeight) == 364, "ProcessingState layout");
static_assert(offsetof(ProcessingState, rgbCeiling) == 368, "ProcessingState layout");
static_assert(offsetof(ProcessingState, knee) == 372, "ProcessingState layout");
static_assert(offsetof(ProcessingState, kneeCeiling) == 400, "ProcessingState layout");
static_assert(offsetof(ProcessingState, gainCeiling) == 404, "ProcessingState layout");
static_assert(offsetof(ProcessingState, lumaFloor) == 408, "ProcessingState layout");
static_assert(offsetof(ProcessingState, channelMix) == 412, "ProcessingState layout");
static_assert(offsetof(ProcessingState, lutShift) == 416, "ProcessingState layout");
static_assert(offsetof(ProcessingState, lutScale) == 420, "ProcessingState layout");
static_assert(offsetof(ProcessingState, rolloffLumaOffset) == 424, "ProcessingState layout");
static_assert(offsetof(ProcessingState, blendBlackOffset) == 428, "ProcessingState layout");
static_assert(offsetof(ProcessingState, blackLevel) == 432, "ProcessingState layout");
static_assert(offsetof(ProcessingState, channelOffsets) == 436, "ProcessingState layout");
static_assert(offsetof(ProcessingState, channelGains) == 448, "ProcessingState layout");
static_assert(offsetof(ProcessingState, lumaGeometry) == 460, "ProcessingState layout");
static_assert(offsetof(ProcessingState, chromaGeometry) == 476, "ProcessingState layout");
static_assert(offsetof(ProcessingState, chromaStepX) == 492, "ProcessingState layout");
static_assert(offsetof(ProcessingState, chromaStepY) == 496, "ProcessingState layout");
static_assert(offsetof(ProcessingState, chromaLayout) == 500, "ProcessingState layout");
static_assert(offsetof(ProcessingState, clipScale) == 504, "ProcessingState layout");
static_assert(offsetof(ProcessingState, clipOffset) == 508, "ProcessingState layout");
static_assert(offsetof(ProcessingState, referenceChannel) == 512, "ProcessingState layout");
static_assert(offsetof(ProcessingState, highlightSources) == 516, "ProcessingState layout");
static_assert(offsetof(ProcessingState, blend) == 540, "ProcessingState layout");
static_assert(offsetof(ProcessingState, rolloff) == 564, "ProcessingState layout");
static_assert(offsetof(ProcessingState, desqueeze) == 588, "ProcessingState layout");
static_assert(offsetof(ProcessingState, outputLut) == 592, "ProcessingState layout");
static_assert(sizeof(ProcessingState) == 131664, "ProcessingState is 131,664 bytes");

}  // namespace vantorix
