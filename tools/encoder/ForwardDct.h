// Orthonormal two-dimensional DCT-II of one block, the forward transform of
// the test encoder: coefficient (u, v) = sum over the block of
// c(u) c(v) x[r][c] cos(pi (2c + 1) u / 2W) cos(pi (2r + 1) v / 2R), with
// c(0) = sqrt(1 / n) and c(k) = sqrt(2 / n). Its inverse is the decoder's
// orthonormal inverse transform: a block holding only the DC F decodes to
// F / sqrt(R W) in every sample.
#pragma once

namespace vantorix::tools {

// samples: rows x columns, row by row. coefficients: rows x columns entries
// in the decoder's transposed order, horizontal frequency u and vertical
// frequency v at u * rows + v. Sizes 1, 2, 4, 6, 8 and 12 (any n >= 1 works).
void forwardDct(const double* samples, int rows, int columns, double* coefficients);

}  // namespace vantorix::tools
