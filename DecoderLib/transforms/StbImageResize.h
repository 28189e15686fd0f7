// The module's whole use of stb_image_resize2: four calls on one plane's
// resize record. The library itself is compiled into StbImageResize.cpp only,
// with internal linkage, so nothing of it is visible outside that file (and
// nothing of it can clash with another copy in a host or a test program).
// Other files include this header for the record type and the library's
// enumerations, and call the library only through these functions.
#pragma once

#include <stb_image_resize2.h>

namespace vantorix::transforms {

// Sets *plane up afresh (every field value-initialised first, the library's
// split count included) as stbir_resize_init does for the whole input
// (inputWidth x inputHeight pixels at input, rows tightly packed) onto the
// whole output (outputWidth x outputHeight at output, tightly packed), both
// in one pixel layout and data type, both edges clamped, and then sets both
// filters to Catmull-Rom. No samplers are built and nothing is allocated.
// The record's user data points at the record itself, so the record must not
// move while it has samplers.
void setUpPlaneResize(STBIR_RESIZE* plane, const void* input, int inputWidth, int inputHeight, void* output,
                      int outputWidth, int outputHeight, stbir_pixel_layout layout, stbir_datatype type);

// Builds the plane's samplers for up to `splits` (>= 1) shares of the output
// rows and returns how many shares the library made (its own limit keeps at
// least four output rows in each), or 0 when nothing was built (the library
// could not allocate, or either side has no pixels; plane->samplers is then
// null and plane->splits 0).
//
// The share count is also lowered, down to 1, where the library's split
// resize would go wrong: on a vertical gather (upscaling, and mild
// downscaling), a share primes its ring buffer with the first input row of
// its first output row, so a share whose later output row starts on an
// earlier input row (this happens where an output row's centre falls
// exactly on an input row, e.g. 5 -> 9 rows in 2 shares, or 1080 -> 1800 in
// 7) would read that row from a ring slot never loaded: an assertion in
// debug builds, rows from uninitialised memory otherwise. The count returned
// is the largest, up to the library's, whose every share is free of it, so
// that the shares together always give the unsplit result.
int buildPlaneSamplers(STBIR_RESIZE* plane, int splits);

// Resizes share `split` of the plane's output rows. Does nothing when the
// plane has no samplers or split lies outside 0 .. plane->splits - 1. Shares
// of one plane may run concurrently (each has its own working memory and
// output rows); the record is only read.
void resizePlaneSplit(STBIR_RESIZE* plane, int split);

// Releases the plane's samplers (nothing when it has none).
void freePlaneSamplers(STBIR_RESIZE* plane);

}  // namespace vantorix::transforms
