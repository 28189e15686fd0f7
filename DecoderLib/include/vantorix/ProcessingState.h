// The processing-state record: the colour and tone settings of the output
// pipelines and band functions, followed by the output lookup table. The host
// fills it and keeps it unchanged while any call that was given it runs; the
// module only reads it. Little-endian, fixed byte offsets, 131,664 bytes.
//
// A zeroed record is not neutral (it gives a black picture: the RGB weights,
// gains and output table are all 0). The neutral value of each setting, the
// one that leaves its step without effect, is given at the field (marked
// "neutral:"); a host that starts from a zeroed record and sets those fields
// gets the decoded colours through unchanged apart from the output table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vantorix/Geometry.h"

namespace vantorix {

// The colour a corner of the RGB cube is carried to (any finite values).
struct CornerEntry {
    float r, g, b;
    float pad;  // loaded with the entry, never used
};

// A six-corner colour transform (finishing step 6 at OutputPipeline). Each
// pixel is split into its smallest channel (grey), a step from there toward a
// secondary corner and a step toward a primary corner; the two steps are
// taken along these corners' images instead. Corners in the order red, green,
// blue, cyan, magenta, yellow.
// neutral (the identity): every corner carried to itself, so entry k holds
// the coordinates of corner k, from {1, 0, 0} for red to {1, 1, 0} for yellow.
struct CornerTable {
    CornerEntry corners[6];
};

// Weights of the weighted luma-ratio reconstruction of one colour-difference
// plane (WeightedLumaRatio pipelines and band function). Around each corner
// where four cells meet there are four output pixels q (0 UL, 1 UR, 2 LL,
// 3 LR) and four cells c (0 LL, 1 LR, 2 UR, 3 UL); a pixel's value is its luma
// times (Σ pixelWeights[q][c] · C of cell c) / (Σ pixelWeights[q][c] · luma
// of cell c), a cell's luma being Σ siteWeights[s] · Y at site s of the cell
// (s in the cells' order). Positive weights keep the denominators positive.
// A plain average: every pixelWeights and siteWeights entry 0.25.
struct ChromaWeights {
    float pixelWeights[4][4];
    float siteWeights[4];
};

// Bits of ProcessingState::flags. Bits 0x20, 0x40 and above 0x200 are not read.
// neutral: 0 (every step below off, the integer route, rows top-down).
enum ProcessingFlags : uint32_t {
    KneeCurveOnPlanes = 0x1,        // the knee curve on the planes (LumaRatio and WeightedLumaRatio
                                    // families and band functions) instead of in finishing step 4
    HighlightChromaRolloff = 0x2,   // finishing step 2
    HighlightReconstruction = 0x4,  // finishing step 5 rebuilds clipped channels
    CornerTransformBlend = 0x8,     // finishing step 6 blends two corner transforms
    InterpolateOutputLut = 0x10,    // float route: interpolated table lookup (else nearest entry)
    MixAndExpandRange = 0x80,       // float route, with the channel mix and range expansion
    ApplyLut3D = 0x100,             // float route, with the 3D table
    BottomUpRows = 0x200,           // output row r at memory row H − 1 − r
};

// Sites of the C1 and C2 samples inside each 2x2 cell of Y, for the Guided
// reconstruction; a cell's upper-left sample has an even row and column
// index in Y. Values above 3 are refused (OutputPipeline,
// ReconstructionBand).
enum class CellPhase : uint32_t {
    Grbg = 0,  // C1 lower-left,  C2 upper-right
    Gbrg = 1,  // C1 upper-right, C2 lower-left
    Rggb = 2,  // C1 lower-right, C2 upper-left
    Bggr = 3,  // C1 upper-left,  C2 lower-right
};

// Knee curve, in two forms:
//   luma form (Y, and R, G, B in finishing step 4):
//     x < threshold ? lowSlope·x + lowOffset : (highSquare·x + highSlope)·x + highOffset
//   chroma form (C1, C2 with KneeCurveOnPlanes), with t = |4x| + threshold:
//     (highSlope·t + highOffset + highSquare·t·t − chromaZero) · (x < 0 ? −0.5 : 0.5)
// neutral (luma form the identity): lowSlope 1, lowOffset 0, threshold
// 3.4e38 (FLT_MAX; every finite value takes the linear part); the other four
// are then unused by the luma form.
struct KneeCurve {
    float lowSlope;
    float lowOffset;
    float highSquare;
    float highSlope;
    float highOffset;
    float threshold;
    float chromaZero;
};

// Area of a plane: activeWidth × activeHeight samples whose first sample is
// at column originX, row originY of the plane (the widths of the left and top
// borders; the same borders are taken to lie right of and below the area).
struct PlaneGeometry {
    int32_t activeWidth;
    int32_t activeHeight;
    int32_t originX;
    int32_t originY;
};

// Layout of the colour-difference planes as the output pipelines see them.
enum class ChromaLayout : uint8_t {
    FullResolution = 0,  // C planes at Y's resolution and sample positions
    PerCell = 1,         // one C1 and one C2 sample per 2x2 cell of Y (every other value reads as this)
};

// One entry of the highlight reconstruction (finishing step 5 with
// HighlightReconstruction): where the target channel is clipped it is
// rebuilt from an estimate referenceWeight·reference + sourceWeight·source.
struct HighlightSource {
    int16_t targetChannel;  // 0 R, 1 G, 2 B; any other value skips the entry
    int16_t sourceChannel;  // 0 R, 1 G, 2 B; any other value skips the entry
    float referenceWeight;
    float sourceWeight;
};

// Weight of the blend between the two corner transforms (finishing step 6
// with CornerTransformBlend). With x the primary result's channels less
// blendBlackOffset, S = max(x.r + x.g + x.b, 1e-4) the level and
// s = (max(x) + S − 4·min(x)) / (2S) the saturation (0 grey, 1 a pure primary):
//   ratio  = s > saturationThreshold ? (saturationSlope·s + saturationOffset) / s : 1
//   level  = clamp(levelSlope·S + levelOffset, 0, 1)
//   w      = −(ratio − 1)·level·strength
//   result = primary + (secondary − primary)·w, per channel.
struct SaturationBlendParams {
    float levelSlope;
    float levelOffset;
    float saturationSlope;
    float saturationOffset;
    float strength;             // neutral: 0 (the primary transform alone)
    float saturationThreshold;
};

// Pull of C1 and C2 toward c1PerLuma·d and c2PerLuma·d as luma rises
// (finishing step 2 with HighlightChromaRolloff), d = Y − rolloffLumaOffset:
// w = clamp(weightBase + weightGain · clamp((d − start)·rate, 0, 1), 0, 1),
// C = C + (target − C)·w. neutral: weightBase 0 and weightGain 0 (w = 0).
struct HighlightRolloffParams {
    float start;
    float rate;
    float weightBase;
    float weightGain;
    float c1PerLuma;
    float c2PerLuma;
};

// The output table, 32768 four-byte entries, read in one of two ways:
// - codes (u32), on the integer route (flags without MixAndExpandRange and
//   ApplyLut3D) of the 8- and 16-bit formats: a channel value x takes entry
//   min(max(trunc(x) >> lutShift, 0), 32767), and the code is stored as it is,
//   saturated to the format's range (0..255 for RgbaU8 and BgraU8, 0..65535
//   for the four 16-bit formats; a code with the top bit set stores 0);
// - values (f32), on the integer route of the f32 formats (interpolated at
//   x·lutScale, clamped to 0..32766) and on the float route of every format,
//   the 8-bit ones included (nearest entry at x·lutScale clamped to 0..32767,
//   or interpolated with InterpolateOutputLut); the looked-up values are then
//   stored by the format (scaled by 255 or 65535 and rounded for the 8- and
//   16-bit formats, as they are for f32), so they are fractions of full scale.
// Setting MixAndExpandRange or ApplyLut3D therefore changes what the table
// must hold for the 8- and 16-bit formats, from codes to f32 values.
// A straight table for 12-bit values into RgbaU8 on the integer route:
// lutShift 0, codes[k] = min(k, 4095) · 255 / 4095 (rounded).
struct OutputLut {
    static constexpr int kEntries = 32768;
    union {
        uint32_t codes[kEntries];
        float values[kEntries];
    };
};

// The record. Who reads each field is given beside it; "finishing" is the
// chain at OutputPipeline (its step numbers), "pipelines" the three families.
// Sample values are in the planes' units: Y 0..4095, C1 and C2 −2048..2047
// as the decoder writes them.
struct ProcessingState {
    CornerTable primaryCorners;                    // 0    finishing 6. neutral: the identity table
    CornerTable secondaryCorners;                  // 96   finishing 6 with CornerTransformBlend
    ChromaWeights c1Weights;                       // 192  WeightedLumaRatio pipelines and band: C1
    ChromaWeights c2Weights;                       // 272  the same for C2
    uint32_t flags;                                // 352  ProcessingFlags bits. neutral: 0
    CellPhase cellPhase;                           // 356  Guided pipelines (per-cell chroma) and band: 0..3
    float rgbOwnWeight;                            // 360  finishing 3, k0: R = Y + k1·C1 + k0·C2, B = Y + k0·C1 + k1·C2
    float rgbCrossWeight;                          // 364  finishing 3, k1: G = Y + k1·(C1 + C2). For planes
                                                   //      made as Y = (R + G + B)/3, C1 = B − G, C2 = R − G:
                                                   //      k0 = 2/3, k1 = −1/3; for grey (R = G = B = Y): 0, 0
    float rgbCeiling;                              // 368  finishing 3: R, G, B clamped to 0..rgbCeiling.
                                                   //      neutral: above every value (3.4e38)
    KneeCurve knee;                                // 372  finishing 4 (luma form; not chromaZero), pipelines
                                                   //      and luma-ratio bands with KneeCurveOnPlanes
    float kneeCeiling;                             // 400  finishing 4: clamp after the knee. neutral: 3.4e38
    float gainCeiling;                             // 404  finishing 5 (plain gains): upper clamp. neutral: 3.4e38
    float lumaFloor;                               // 408  all reconstructions: the smallest luma term (luma
                                                   //      ratios) or luma step (Guided) that counts; the 16-bit
                                                   //      kernels take trunc(lumaFloor) & 0xffff. Typically 1..64
    float channelMix;                              // 412  finishing 10: a + m·((b − a) − (a − c)). neutral: 0
    uint32_t lutShift;                             // 416  finishing 13 (codes): right shift of trunc(x), 0..31
    float lutScale;                                // 420  finishing 8, and 13 for the f32 formats: x·lutScale
                                                   //      indexes the table's values
    float rolloffLumaOffset;                       // 424  finishing 2: d = Y − rolloffLumaOffset
    float blendBlackOffset;                        // 428  finishing 6 with CornerTransformBlend
    float blackLevel;                              // 432  LumaRatio / WeightedLumaRatio: subtracted from Y in
                                                   //      the luma terms (16-bit kernels: truncated as lumaFloor)
    float channelOffsets[3];                       // 436  finishing 5: x = gain·x + offset (R, G, B). neutral: 0
    float channelGains[3];                         // 448  finishing 5 (R, G, B). neutral: 1
    PlaneGeometry lumaGeometry;                    // 460  LumaRatio / WeightedLumaRatio pipelines (the Y area the
                                                   //      image comes from), weighted band (the plane's area)
    PlaneGeometry chromaGeometry;                  // 476  the same for the per-cell C planes, whose pitch is
                                                   //      activeWidth + 2·originX samples (activeHeight unread)
    int32_t chromaStepX;                           // 492  Y columns per C sample (per-cell chroma), at least 1;
                                                   //      2 for 2x2 cells (the band functions take only 2)
    int32_t chromaStepY;                           // 496  Y rows per C sample, the same
    ChromaLayout chromaLayout;                     // 500  pipelines: 0 full-resolution C planes, else per cell
    uint8_t unused501[3];                          // 501  not read
    float clipScale;                               // 504  finishing 5 (HighlightReconstruction): the clip
    float clipOffset;                              // 508  measure clamp(x·clipScale + clipOffset, 0, 1)
    int32_t referenceChannel;                      // 512  finishing 5: 0 R, 1 G, 2 B (else no rebuild)
    HighlightSource highlightSources[2];           // 516  finishing 5: applied in order
    SaturationBlendParams blend;                   // 540  finishing 6 with CornerTransformBlend
    HighlightRolloffParams rolloff;                // 564  finishing 2 with HighlightChromaRolloff
    DesqueezeMode desqueeze;                       // 588  pipelines: 0 none (neutral), 1..6 a ratio, above 6
                                                   //      as 0 (Geometry.h)
    OutputLut outputLut;                           // 592  finishing 9 and 13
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
