// The band functions of selectReconstructionBand: each runs one chroma
// reconstruction kernel over the rows and columns of a band and stores
// full-resolution C1 and C2 (the luma-ratio ones also a Y plane) from cell
// planes.
//
// Common contract (all three are ReconstructionBand):
// - Every pointer addresses sample 0 of row 0 of its plane. The outputs have
//   the layout of Y: pitch `width`, a value at the row and column of its
//   pixel's Y sample. The C inputs hold cell (k, m) (Y rows 2k, 2k + 1,
//   columns 2m, 2m + 1) at C row k and column m, with pitch width / 2 for
//   the guided band and width / chromaStepX for the other two; the weighted
//   band counts columns from the origins instead (Y column ox + 2i lies in
//   C column cx + i). Outputs and inputs do not overlap.
// - The state's parameter blocks (floor and black vectors, knee curve, chroma
//   weights) are built once per call on the call's stack. No record field is
//   validated beyond the limits below; nothing is reported.
// - Reads (host contract): the kernels read around the samples they serve, one
//   Y row above and below the rows of the band (two for the weighted band), a
//   column or two beyond its columns, and a C row and column around the cells
//   it uses; the extents are given per function. That memory must be readable:
//   the planes carry borders, or the host keeps bands away from the edges.
// - Limits: width even; for the two luma-ratio bands (rows in pairs) also
//   firstRow and rowCount even and chromaStepX, chromaStepY both 2 (the 2x2
//   cells of the kernels, for which alone the read extents below hold). A
//   band outside its limits is the host's error: debug builds assert, other
//   builds read and write nothing.
// - Pure: no state, no allocation, stack scratch only. Bands that write
//   disjoint rows may run concurrently; inputs are only read.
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
// Limits: width even and at least 32.
// Reads: Y rows firstRow − 1 … firstRow + rowCount, columns −1 … width; C rows
// firstRow / 2 − 1 … (firstRow + rowCount) / 2, columns −1 … width / 2.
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
// Limits: width even and at least 16; firstRow and rowCount even; both chroma
// steps 2.
// Reads: Y rows firstRow − 1 … firstRow + rowCount, columns
// −1 … width + 1; C rows firstRow / 2 − 1 … (firstRow + rowCount) / 2,
// columns −1 … width / 2 + 7.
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
// Limits: width even; aw even and aw + 2 at least 16; 0 ≤ ox, ox + aw ≤
// width, 0 ≤ oy; firstRow and rowCount even; both chroma steps 2.
// Reads (end = the last step + 2): Y rows firstRow − 2 … end − 1,
// columns ox − 2 … ox + aw + 1; C rows firstRow / 2 − 1 … end / 2 − 1, columns
// cx − 1 … cx + aw / 2 + 7.
void reconstructBandWeighted(uint16_t* yOut, int16_t* c1Out, int16_t* c2Out, const uint16_t* yPlane,
                             const int16_t* c1Plane, const int16_t* c2Plane, const ProcessingState* state,
                             uint16_t width, uint16_t firstRow, uint16_t rowCount);

}  // namespace vantorix::reconstruction
