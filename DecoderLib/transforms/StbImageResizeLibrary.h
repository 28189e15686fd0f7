// Compiles a private copy of stb_image_resize2 into the including source
// file: every function of the library static (internal linkage, so copies in
// different programs or files never clash), built with that file's own
// target flags (the library picks its code paths from the compiler's target
// macros; its FMA option is never set). Include it first, in exactly one
// source file per copy, and mark that file with
// vantorix_stb_implementation_source() in CMake (sanitizer builds leave out
// the alignment check for it, cmake/StbImageResize2.cmake).
//
// The warnings the library raises under the project's -Wall -Wextra (API
// functions a file does not call, a variable set and never read, a parameter
// read only by assertions) are silenced around its include only; the code of
// the including file is not exempt from anything.
//
// The module's copy is transforms/StbImageResize.cpp; the resizer tests and
// benchmark compile their own, so their direct library calls do not go
// through the module.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize2.h>
#undef STB_IMAGE_RESIZE_IMPLEMENTATION
#pragma GCC diagnostic pop
