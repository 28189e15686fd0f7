/*
 * Resizes one plane through the library's extended API, keeping the settings in a local
 * STBIR_RESIZE that lasts a single call.
 */
#include "transforms/StbImageResizeLibrary.h"

#include "tests/transforms/StbDirect.h"

namespace vantorix::test {

namespace {

void setUp(STBIR_RESIZE* r, const void* input, int inputWidth, int inputHeight, void* output, int outputWidth,
           int outputHeight, stbir_pixel_layout layout, stbir_datatype type) {
    // Must come first, since it resets filters and edge modes to defaults; stride 0 means tightly
    // packed rows.
    stbir_resize_init(r, input, inputWidth, inputHeight, 0, output, outputWidth, outputHeight, 0, layout, type);
    stbir_set_filters(r, STBIR_FILTER_CATMULLROM, STBIR_FILTER_CATMULLROM);
    stbir_set_edgemodes(r, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP);
}

}  // namespace

void directResize(const void* input, int inputWidth, int inputHeight, void* output, int outputWidth,
                  int outputHeight, stbir_pixel_layout layout, stbir_datatype type) {
    STBIR_RESIZE r;
    setUp(&r, input, inputWidth, inputHeight, output, outputWidth, outputHeight, layout, type);
    // With no samplers built beforehand, this call builds and frees its own.
    stbir_resize_extended(&r);
}

}  // namespace vantorix::test
