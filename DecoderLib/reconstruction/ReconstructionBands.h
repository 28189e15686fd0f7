// The band functions of selectReconstructionBand: each runs one chroma
// reconstruction kernel over the rows and columns of a band and stores
// full-resolution C1 and C2 (the luma-ratio ones also a Y plane) from cell
// planes. Their contract (layout, the plane memory each reads, the limits) is
// at ReconstructionBand in vantorix/Vantorix.h; below is how each keeps it.
// The state's parameter blocks (floor and black vectors, knee curve, chroma
// weights) are built once per call on the call's stack; a band outside its
// limits asserts in debug builds and returns before reading anything in
// others. No state, no allocation, stack scratch only.
#pragma once

#include <cstdint>

#include "vantorix/ProcessingState.h"

namespace vantorix::reconstruction {

// Guided reconstruction (reconstructChromaChunk), one row at a time in
// 32-column chunks at columns 0, w0, w0 + 32, … (w0 = width mod 32, or 32).
// Writes C1 and C2 at rows firstRow … firstRow + rowCount − 1, columns
// 0 … width − 1, the kernel's 16-bit results unchanged. Reads cellPhase and
// lumaFloor (truncated toward zero, low 16 bits) only: never the knee flag,
// and yOut is never written. A cellPhase above 3 writes nothing.
void reconstructBandGuided(uint16_t* yOut, int16_t* c1Out, int16_t* c2Out, const uint16_t* yPlane,
                           const int16_t* c1Plane, const int16_t* c2Plane, const ProcessingState* state,
                           uint16_t width, uint16_t firstRow, uint16_t rowCount);

// Luma-ratio reconstruction in blocks of 2 rows by 16 columns: row pairs r,
// r + 1 from firstRow, chunks at columns 0, w0, w0 + 16, … (w0 = width mod 16,
// or 16) with C columns 0, w0 / chromaStepX, w0 / chromaStepX + 8, …, C row
// r / chromaStepY. With KneeCurveOnPlanes set the curve kernel runs (float
// black level and floor, the knee curve on every sample) and yOut receives
// the luma form of Y; otherwise the plain kernel (black level and floor
// truncated toward zero, low 16 bits) and yOut receives a copy of Y. Results
// are rounded to nearest, ties to even, and saturated (Y 0 … 65535, C
// −32768 … 32767). Writes exactly rows firstRow … firstRow + rowCount − 1,
// columns 0 … width − 1, of the three outputs.
// Reads flags, knee, lumaFloor, blackLevel, chromaStepX, chromaStepY.
void reconstructBandLumaRatio(uint16_t* yOut, int16_t* c1Out, int16_t* c2Out, const uint16_t* yPlane,
                              const int16_t* c1Plane, const int16_t* c2Plane, const ProcessingState* state,
                              uint16_t width, uint16_t firstRow, uint16_t rowCount);

// Weighted luma-ratio reconstruction around cell junctions, with a lag of one
// row and one column. With aw, ah, ox, oy the lumaGeometry's activeWidth,
// activeHeight, originX, originY and cx the chromaGeometry's originX: each
// step r (r = firstRow, firstRow + 2, …) calls the kernel at Y (r − 2,
// ox − 2 + chunk start) and C (r / chromaStepY − 1, cx − 1 + C chunk start)
// and writes output rows r − 1 and r, columns ox − 1 … ox + aw (aw + 2
// columns, chunks as in the luma-ratio band). The band that ends the active
// area (firstRow + rowCount = oy + ah) takes one step more. So a band writes
// rows firstRow − 1 … firstRow + rowCount − 2, and bands that tile the active
// area in even steps from oy write its rows and one margin row above and
// below it, each row once, plus a margin column on each side.
// Margins that would fall outside the planes are not written: the row above
// the plane (row −1, when oy and firstRow are 0), the row below the active
// area when oy is 0 (the planes' rows are the active area with oy border rows
// above and below it), the column left of the row when ox is 0 and the column
// right of it when ox + aw equals width. Every other row and column named
// here is written.
// Curve and black level and floor (unchanged floats in both kernels) as in the
// luma-ratio band; yOut gets a copy of Y or its luma form. Reads flags, knee,
// lumaFloor, blackLevel, c1Weights, c2Weights, lumaGeometry, chromaGeometry
// originX, chromaStepX, chromaStepY.
void reconstructBandWeighted(uint16_t* yOut, int16_t* c1Out, int16_t* c2Out, const uint16_t* yPlane,
                             const int16_t* c1Plane, const int16_t* c2Plane, const ProcessingState* state,
                             uint16_t width, uint16_t firstRow, uint16_t rowCount);

}  // namespace vantorix::reconstruction
