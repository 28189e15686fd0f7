// Inlining and branch hints for the decoder's hot paths. The block decoder,
// the bit reader and the noise fills are written as small functions that the
// kernels instantiate per (profile, scale); they must melt into the kernel
// loop, so they are forced inline rather than left to the heuristics.
#pragma once

#define VANTORIX_FORCE_INLINE inline __attribute__((always_inline))
#define VANTORIX_LIKELY(x) __builtin_expect(!!(x), 1)
#define VANTORIX_UNLIKELY(x) __builtin_expect(!!(x), 0)
