// Function attributes shared by every folder of the module.
//
// VANTORIX_INLINE: the small kernels and vector operations are written as
// functions that must melt into their callers' loops (a call would pass every
// intermediate vector through memory), so they are forced inline rather than
// left to the compiler's heuristics.
// VANTORIX_NOINLINE: a function kept out of its callers on purpose (a large
// loop body whose callers are many, where one copy keeps the code small).
// VANTORIX_LIKELY / VANTORIX_UNLIKELY: branch hints for the hot paths.
#pragma once

#define VANTORIX_INLINE inline __attribute__((always_inline))
#define VANTORIX_NOINLINE __attribute__((noinline))
#define VANTORIX_LIKELY(x) __builtin_expect(!!(x), 1)
#define VANTORIX_UNLIKELY(x) __builtin_expect(!!(x), 0)
