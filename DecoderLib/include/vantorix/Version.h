// The module's version, the one place the number is written: the build reads
// it from here for the library's file name, the CMake package and the
// pkg-config file. A host compares it with the version it was written for.
#pragma once

#define VANTORIX_VERSION_MAJOR 0
#define VANTORIX_VERSION_MINOR 1
#define VANTORIX_VERSION_PATCH 0

// MAJOR · 10000 + MINOR · 100 + PATCH, for #if comparisons.
#define VANTORIX_VERSION (VANTORIX_VERSION_MAJOR * 10000 + VANTORIX_VERSION_MINOR * 100 + VANTORIX_VERSION_PATCH)
