// Host interface of the AVX kernel module.
//
// A host loads libvantorix_avx.so, looks up the C symbol GetVantorix, and
// talks to the module only through the returned services object. Every kernel
// it hands out is a plain function (or a std::function holding its few bound
// values): reentrant, allocation-free, keeping no state between calls, so
// jobs and bands writing disjoint outputs may run concurrently on any threads.
// Records and buffers belong to the host, which must not free one while a
// kernel, callable or resize job that uses it is still running.
//
// Loading (host contract):
// - Check the processor for AVX before loading the module (for instance
//   __builtin_cpu_supports("avx"), which also checks that the operating
//   system saves the 256-bit registers). The module's load-time constants are
//   filled with AVX instructions while it loads, so on a processor without
//   AVX dlopen itself faults; nothing in the module can check first.
// - dlopen("libvantorix_avx.so") by bare name finds the library only on the
//   loader's search path (LD_LIBRARY_PATH, the host's run path, the system's
//   library folders); otherwise pass the library's path.
// - The services class's type information is not exported. A host built with
//   UndefinedBehaviorSanitizer's vptr check must exclude that check for its
//   calls into the services object (-fno-sanitize=vptr for those sources, or
//   __attribute__((no_sanitize("vptr"))) on the calling functions), or the
//   check reports every call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "vantorix/DecodeRecords.h"
#include "vantorix/DecodeSizes.h"
#include "vantorix/Geometry.h"
#include "vantorix/ProcessingState.h"
#include "vantorix/ResourceFormat.h"
#include "vantorix/Version.h"

namespace vantorix {

// Four-character code of the processor extension a module is built for.
enum class Isa : uint32_t {
    Avx = 0x6176785f,  // 'avx_'
};

// ---------------------------------------------------------------------------
// Decoding

// Decodes one job. constants: the block prepareDecodeConstants filled for the
// frame at the same scale. bitstream: base of the job's streamOffset values.
// Buffer sizes, plane layout and the readable slack the kernels need behind
// the streams (kMultiStreamSlack, kSingleStreamSlack): vantorix/DecodeSizes.h.
//
// Side information: a pixel kernel stores job->sideInfoBytes bytes per
// macroblock, and the kernels that smooth Y read back the byte count of their
// selectDecodeKernel column, which comes from the frame header's
// sideInfoLevel. A job that stores fewer bytes per macroblock than its
// kernel's column reads (header and job disagree) is smoothed with the fixed
// weights, reading no side information; no kernel reads or writes outside
// the job's side-information slots.
//
// Returns false when a stream ran past its end (or held no valid code);
// outputs are then complete only for the macroblocks before the failing one.
// Writes only its planes (or coefficients), its side information and
// job->noiseState.
using DecodeKernel = bool (*)(DecodeJob* job, const DecodeConstants* constants,
                              const uint8_t* bitstream);

// ---------------------------------------------------------------------------
// Output pipelines

// Source rectangle of a pipeline call, in Y samples. width is also the output
// row length in pixels, height the number of output rows before de-squeeze.
// x and y are read by the Guided full-resolution path and every de-squeeze
// path; the other two families place their full-resolution reads by the
// state's lumaGeometry and chromaGeometry instead.
struct SourceRect {
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
};

// Turns one band of rows of the Y, C1, C2 planes into finished pixels of the
// pipeline's format in dst: H rows of sourceRect.width pixels, each row
// directly behind the one before (pitch = width × bytes per pixel); the
// planar formats as three planes of width × H pixels back to back. H is
// sourceRect.height, or sourceRect.height / den × num under the state's
// desqueeze (1..6; other values act as 0). With BottomUpRows output row r is
// memory row H − 1 − r. stride: row pitch of Y in samples.
//
// The finishing chain, per pixel and in this order (ProcessingState's fields
// name these step numbers):
//   1  Y, C1, C2 as floats (from the planes, or from the reconstruction);
//   2  HighlightChromaRolloff: C1 and C2 pulled toward values proportional to Y;
//   3  RGB: R = Y + k1·C1 + k0·C2, G = Y + k1·C1 + k1·C2, B = Y + k0·C1 + k1·C2
//      (RgbU16 and RgbU16Planar: G = Y + k1·(C1 + C2)), each clamped to
//      0..rgbCeiling;
//   4  the knee curve on R, G, B, then clamped to 0..kneeCeiling (left out
//      with KneeCurveOnPlanes);
//   5  gain·x + offset up to gainCeiling per channel, or with
//      HighlightReconstruction the rebuild of clipped channels;
//   6  the corner transform by primaryCorners, or with CornerTransformBlend
//      the blend of the primary and secondary transforms;
//   7  the route: the float route when MixAndExpandRange or ApplyLut3D is
//      set, the integer route otherwise;
//   float route: 8 x·lutScale, 9 the output table's values (nearest entry,
//      or interpolated with InterpolateOutputLut), 10 with MixAndExpandRange
//      the channel mix and the expansion x·256/219 − 16/219, 11 with ApplyLut3D
//      the 3D table, 12 stored (8- and 16-bit formats: ×255 or ×65535,
//      rounded, saturated; f32 formats as they are);
//   integer route: 13 the output table at each value (codes for the 8- and
//      16-bit formats, interpolated values for the f32 formats; OutputLut),
//      stored.
//
// The 3D table (step 11): lut3d points to lut3dSize³ nodes of three floats
// (output R, G, B); node (r, g, b) starts at float ((r·N + g)·N + b)·3 with
// N = lut3dSize, blue varying fastest, and holds the output for the input
// colour (r, g, b) / (N − 1). Inputs are clamped to 0..0.9999 (NaN to 0.9999)
// and interpolated tetrahedrally between the nodes around them; node values
// are any floats, in the output table's units (fractions of full scale). It
// is read only with ApplyLut3D; a null lut3d or a size outside 2..894 skips
// step 11 (the route stays the float route). That lut3d holds N³ nodes is the
// host's to keep.
//
// Paths, and which rows a band writes (never one at H or beyond; bandRows 0
// writes nothing but where the WeightedLumaRatio path says otherwise):
// - Guided (class 0), no de-squeeze: output rows bandStart … bandStart +
//   bandRows − 1 from source rows sourceRect.y + bandStart + i.
//   chromaLayout 0: C planes at Y's geometry; any other value: one C sample
//   per 2x2 cell, pitch stride / 2. No knee curve is applied in the plane
//   domain, also with KneeCurveOnPlanes.
// - LumaRatio (class ≠ 0, variant 0), no de-squeeze: row pairs r, r + 1 from
//   r = bandStart in steps of 2 below bandStart + bandRows (bandRows even, so
//   that bands write disjoint rows); the lower row of the last pair of an
//   odd-height image is left out. Positions from lumaGeometry /
//   chromaGeometry. chromaLayout 0: C at Y's index; other values: per-cell C
//   planes of pitch chromaGeometry.activeWidth + 2 × originX.
// - WeightedLumaRatio (the other classes and variants), no de-squeeze: runs
//   one row behind its band: [s, s + n) writes rows s − 1 … s + n − 2, and the
//   band ending at sourceRect.height also the last row (bandRows 0 there
//   writes it again); C always per-cell (chromaLayout is not read).
// - De-squeeze (any family): all three planes at Y's resolution and pitch;
//   bands start at multiples of den and all but the last span a multiple of
//   den rows; group k of den source rows from sourceRect.y + bandStart writes
//   num output rows from bandStart / den × num + k × num.
//
// Plane memory a band reads. "Rows a … b, columns c … d" of a plane of pitch
// p means the samples from index a·p + c to b·p + d of the plane pointer,
// all of them readable (negative indices lie before the pointer: the borders
// around the image). With (x, y, w, h) = sourceRect, E = min(bandStart +
// bandRows, h), w0 = w mod 16 (16 when 0), (ox, oy, aw) = lumaGeometry's
// originX, originY, activeWidth, (cx, cy) = chromaGeometry's origin and
// cp = chromaGeometry.activeWidth + 2·cx; the formulas for per-cell C are for
// 2x2 cells (both chroma steps 2):
// - Guided, chromaLayout 0: Y, C1, C2 (pitch stride) rows y + bandStart …
//   y + E − 1, columns x … x + w − 1.
// - Guided, per-cell C: Y rows y + bandStart − 1 … y + E, columns x − 1 …
//   x + w; C1, C2 (pitch stride / 2) rows (y + bandStart) / 2 − 1 … (y + E) / 2,
//   columns x / 2 − 1 … (x + w) / 2.
// - LumaRatio, with E2 = bandStart + 2·⌈(E − bandStart) / 2⌉ (whole pairs),
//   chromaLayout 0: Y, C1, C2 (pitch stride) rows oy + bandStart …
//   oy + min(E2, h) − 1, columns ox … ox + w − 1 (16-column chunks starting
//   at 0, w0, w0 + 16, … below aw).
// - LumaRatio, per-cell C: Y rows oy + bandStart − 1 … oy + E2, columns
//   ox − 1 … ox + w + 1; C1, C2 (pitch cp) rows cy + bandStart / 2 − 1 …
//   cy + E2 / 2, columns cx − 1 … cx + w / 2 + 7. (Other steps sx, sy: per
//   pair r, C rows cy + r / sy − 1 … cy + r / sy + 1; per chunk, C columns
//   cx − 1 + t … cx + t + 15, t = 0 for the first chunk and
//   w0 / sx + (k − 1)·(16 / sx) for chunk k ≥ 1.) The LumaRatio column
//   bounds are reached for aw = w; a narrower aw reads less.
// - WeightedLumaRatio, with F = bandStart + bandRows when that is below h,
//   else h + 2: Y rows oy + bandStart − 2 … oy + F − 1, columns ox − 2 …
//   ox + aw + 1; C1, C2 (pitch cp) rows cy + bandStart / 2 − 1 … cy + F / 2 − 1,
//   columns cx − 1 … cx + aw / 2 + 7. (The column bounds hold for aw = w; for
//   a narrower aw, Y columns end at ox + v + 17 and C columns at
//   cx + v / 2 + 15, v the first of w0, w0 + 16, … not below aw − 16.)
// - De-squeeze: only inside the rectangle, rows y … y + h − 1, columns x …
//   x + w − 1 of each plane (pitch stride).
//
// Refused calls, which write nothing and read no plane:
// - sourceRect.width below 32 (Guided, no de-squeeze), 16 or less or odd
//   (WeightedLumaRatio, no de-squeeze), below 16 (every other path);
// - Guided without de-squeeze, and every de-squeeze path: sourceRect.x +
//   sourceRect.width above stride;
// - LumaRatio and WeightedLumaRatio without de-squeeze: lumaGeometry with a
//   negative origin, originX + activeWidth above stride, or activeWidth above
//   sourceRect.width;
// - per-cell chroma: for Guided a cellPhase above 3 or an odd sourceRect.x or
//   width; for LumaRatio an odd sourceRect.width or bandStart; for LumaRatio
//   and WeightedLumaRatio a chromaStepX or chromaStepY below 1 or a negative
//   chromaGeometry origin;
// - WeightedLumaRatio without de-squeeze: an odd sourceRect.height, bandStart
//   or bandRows.
// Not checked, the host's to keep: planes holding the memory above, dst
// holding the H rows, and bands that write disjoint rows when they run at
// once.
using OutputPipeline = void (*)(uint8_t* dst, const ProcessingState* state, const uint16_t* yPlane,
                                const int16_t* c1Plane, const int16_t* c2Plane,
                                const SourceRect* sourceRect, uint16_t stride, uint16_t bandStart,
                                uint16_t bandRows, const float* lut3d, uint32_t lut3dSize);

// ---------------------------------------------------------------------------
// Reconstruction bands

// ReconstructionMethod values of selectReconstructionBand.
enum ReconstructionMethod : uint8_t {
    NoReconstruction = 0,
    Guided = 1,
    LumaRatio = 2,
    WeightedLumaRatio = 3,
};

// Rebuilds full-resolution C1, C2 for rows [firstRow, firstRow + rowCount)
// from planes with one C1 and one C2 sample per 2x2 cell; the two luma-ratio
// methods also write yOut (a copy of Y, or its knee-curve image when the
// state's flags have KneeCurveOnPlanes), Guided leaves it alone.
// WeightedLumaRatio writes one row earlier, [firstRow − 1,
// firstRow + rowCount − 1), plus the margin row below the active area in the
// band that ends it.
//
// width is both the row pitch of Y and of the three outputs and the number of
// columns processed: a band covers whole rows 0 … width − 1 (the weighted one
// the active area's columns and a margin column each side). The C planes hold
// cell (k, m) (Y rows 2k, 2k + 1, columns 2m, 2m + 1) at row k, column m,
// pitch width / 2 (the weighted band counts from the origins: Y column
// ox + 2i lies in C column cx + i). Every pointer addresses sample 0 of row 0
// of its plane; outputs and inputs do not overlap.
//
// Plane memory a band reads (rows and columns as at OutputPipeline; negative
// ones are borders before the pointer), with end = firstRow + rowCount:
// - Guided: Y rows firstRow − 1 … end, columns −1 … width; C rows
//   firstRow / 2 − 1 … end / 2, columns −1 … width / 2.
// - LumaRatio: Y rows firstRow − 1 … end, columns −1 … width + 1; C rows
//   firstRow / 2 − 1 … end / 2, columns −1 … width / 2 + 7.
// - WeightedLumaRatio, with (aw, ah, ox, oy) the lumaGeometry, cx the
//   chromaGeometry's originX and F = end + 2 for the band ending the active
//   area (end = oy + ah), else end: Y rows firstRow − 2 … F − 1, columns
//   ox − 2 … ox + aw + 1; C rows firstRow / 2 − 1 … F / 2 − 1, columns
//   cx − 1 … cx + aw / 2 + 7.
//
// Limits: width even (Guided: at least 32, LumaRatio: at least 16); for the
// two luma-ratio methods firstRow and rowCount even and the state's
// chromaStepX and chromaStepY both 2; for WeightedLumaRatio the state's
// lumaGeometry with activeWidth even and at least 14, 0 ≤ originX,
// originX + activeWidth ≤ width and 0 ≤ originY, and the band inside the
// planes' 2 × originY + activeHeight rows (firstRow + rowCount at most that).
// A band outside its limits reads and writes nothing (debug builds of the
// module assert). Guided and LumaRatio read no geometry: that their planes
// hold the band's rows and borders is the host's to keep.
using ReconstructionBand = void (*)(uint16_t* yOut, int16_t* c1Out, int16_t* c2Out,
                                    const uint16_t* yPlane, const int16_t* c1Plane,
                                    const int16_t* c2Plane, const ProcessingState* state,
                                    uint16_t width, uint16_t firstRow, uint16_t rowCount);

// ---------------------------------------------------------------------------
// Orientation copies and resizing

// Copies source rows [firstRow, firstRow + rowCount) of a finished
// width x height image into dst, each pixel to its place under the rotation
// and flip that makeOrientedCopy was given.
// Images: src and dst address the first rows of the complete images, whatever
// the band, both tightly packed in the format's layout: each row directly
// behind the one before; planar formats as three planes R, G, B of
// width x height x bytesPerComponent bytes back to back, in the same order in
// both. width and height are always the source's. The destination has the
// same byte size and must not overlap the source; it holds width rows of
// height pixels for a quarter turn, transpose or anti-transpose, and height
// rows of width pixels otherwise. Byte offsets are formed in 64 bits.
// Bands: the rows of a band outside 0 … height − 1 are left out (neither
// read nor written); rowCount <= 0 (or width <= 0) copies nothing. A call
// reads only its own source rows and writes exactly their destination
// pixels, so bands of disjoint rows may run in any order, also concurrently
// on several threads, into one destination. The callable keeps no state and
// allocates nothing when made, copied or called; it runs code of the module,
// so the host drops every copy of it before unloading the module.
// Empty: only for 'rgba' and 'bgra', whose requests go to four 4-byte-pixel
// kernels: NoFlip with Rotate90, Rotate180 or Rotate270, and Horizontal with
// any rotation (the mirror alone; the rotation is not applied). Every other
// request on those two formats (no rotation and no flip, Vertical, Both, or a
// value above 3) gives an empty callable: the module offers no copy, and the
// host copies by itself. Calling an empty callable throws
// std::bad_function_call.
// Every other format code gets a callable, never empty: the flip is applied
// first, then the rotation, except that Rotate180 ignores the flip and
// Rotate90 / Rotate270 ignore Both; a rotation or flip above 3 counts as none,
// and no rotation with no flip is a plain copy. A code that is none of the
// fourteen formats gets a callable that writes nothing.
using OrientedCopy =
    std::function<void(int firstRow, int rowCount, const uint8_t* src, uint8_t* dst, int width, int height)>;

// Resizes one share of the destination rows of one plane. Refers into its
// Resizer and the two buffers, which must outlive every run of it. Holds its
// values inside the function object: making, copying and calling it
// allocate nothing. May do nothing (see createResizer).
using ResizeJob = std::function<void()>;

// Scales an image plane by plane in split jobs. Each getNext returns the next
// job, plane 0's splits 0 … n−1 first, then those of planes 1 and 2, and an
// empty job once all are out; call it from one thread at a time. The jobs
// themselves may run in any order and on any threads, also at once, before
// or after getNext runs dry; the destination is complete once all of them
// have run. Delete the Resizer
// (through this pointer type) only when no job runs; jobs not run by then
// must not be run after.
class Resizer {
public:
    virtual ~Resizer() = default;
    virtual ResizeJob getNext() = 0;
};

// ---------------------------------------------------------------------------
// Services object

// The process-wide, stateless services object. Never delete it.
class Vantorix {
public:
    virtual ~Vantorix();

    // 'avx_' (0x6176785f).
    virtual Isa isaCode();

    // "AVX": a string constant of the module, returned at one fixed address.
    virtual const char* isaName();

    // Fills *out for one frame and one scale: dequantisation factors and
    // noise amplitudes.
    virtual void prepareDecodeConstants(DecodeConstants* out, DecodeScale scale,
                                        const FrameHeader* header, const DecodeOptions* options);

    // Decode kernel for the header's profile and side-information size, the
    // scale, and pixel (flags & kDecodePixelOutput) or coefficient output.
    // Never null: combinations the module does not decode get a kernel that
    // touches nothing and returns false: a profile or scale outside 0..3,
    // MultiStream12x6 at Full (decodesAt in vantorix/DecodeSizes.h), and
    // pixel output of Shape12x12 frames with sideInfoLevel 3 (24 bits per
    // macroblock, more than the edge smoothing reads).
    virtual DecodeKernel selectDecodeKernel(uint8_t flags, DecodeScale scale, const FrameHeader* header);

    // Band pipeline of a family and one of the ten pipeline formats, or null:
    // null for pipelineClass 1 with pipelineVariant 3 (whatever the format);
    // otherwise class 0 gives the Guided family, any other class LumaRatio for
    // variant 0 and WeightedLumaRatio for every other variant; null for every
    // format code outside the ten (the half-float formats included). ignored
    // is never read.
    virtual OutputPipeline selectOutputPipeline(const void* ignored, uint32_t pipelineClass,
                                                uint32_t pipelineVariant, ResourceFormat format);

    // Band function of Guided (1), LumaRatio (2) or WeightedLumaRatio (3);
    // null for anything else.
    virtual ReconstructionBand selectReconstructionBand(uint8_t method);

    // Rotating / flipping copy of finished images in format (see
    // OrientedCopy); may be empty for 'rgba' and 'bgra'. Reads
    // orientation.rotation and orientation.flip once, here.
    virtual OrientedCopy makeOrientedCopy(ResourceFormat format, const Orientation& orientation);

    // New resizer of the image at src (srcSize pixels) into dst (dstSize
    // pixels), both in format and tightly packed (planar formats: three
    // planes, R, G, B, each width x height x component bytes, back to back).
    // Scales only (no conversion) with Catmull-Rom filters and clamped edges;
    // planar formats as three one-channel planes, four-channel formats as
    // four plain channels (no alpha weighting), 8-bit values as linear.
    // Hosts pass one of the fourteen formats; any other code is scaled as one
    // plane of 8-bit sRGB RGBA with alpha weighting (4 bytes per pixel).
    // splits: jobs per plane, the shares of the destination rows; a value
    // below 1 counts as 1. Each share keeps at least 4 rows, and a few
    // upscaling ratios take fewer shares than asked: the jobs beyond the
    // shares made do nothing, the others together write every row. Reads
    // only the source, writes only the destination. A side with no pixels
    // (a width or height of 0) leaves nothing to do: the jobs do nothing.
    // Throws std::bad_alloc when memory runs out, and when a side with
    // pixels is wider or higher than 2^24 (16777216) pixels.
    virtual std::unique_ptr<Resizer> createResizer(const void* src, Size srcSize, void* dst,
                                                   Size dstSize, ResourceFormat format, int splits);
};

}  // namespace vantorix

// The module's only export. Never null; the same address at every call.
extern "C" __attribute__((visibility("default"))) vantorix::Vantorix* GetVantorix();

// Type of GetVantorix for hosts that bind it with dlsym.
using GetVantorixFunction = vantorix::Vantorix* (*)();
