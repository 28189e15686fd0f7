// Inlining of the per-block reconstruction kernels. The output pipelines and
// band functions call them once per block in their inner loops; the kernels
// are large enough that the compiler's own heuristics would call them, passing
// every intermediate block through memory, so they and their parts are forced
// inline into each caller.
#pragma once

#define VANTORIX_KERNEL_INLINE inline __attribute__((always_inline))
