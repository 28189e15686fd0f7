// stb_image_resize2, compiled into the module with the module's own flags
// (AVX, no FMA or F16C), every function of it static
// (transforms/StbImageResizeLibrary.h), and the four calls the module makes.
#include "transforms/StbImageResizeLibrary.h"

#include "transforms/StbImageResize.h"

namespace vantorix::transforms {

namespace {

// Whether every share of `count` over the rows of `rows` (the library's rule
// for cutting outputRows output rows into shares: each takes what is left
// divided by the shares still to come) can be gathered by itself: no output
// row after a share's first starts on an input row before the first input
// row of the share's first output row, which is where the library primes the
// share's ring buffer. The first share starts where the unsplit resize does.
bool sharesPrimeCleanly(const stbir__contributors* rows, int outputRows, int count) {
    int start = 0;
    int left = outputRows;
    for (int share = 0; share < count; ++share) {
        const int each = left / (count - share);
        if (share > 0) {
            const int primed = rows[start].n0;
            for (int y = start + 1; y < start + each; ++y)
                if (rows[y].n0 < primed) return false;
        }
        start += each;
        left -= each;
    }
    return true;
}

// The same test on the shares the library actually built.
bool builtSharesPrimeCleanly(const stbir__info* info) {
    if (!info->vertical.is_gather) return true;
    const stbir__contributors* rows = info->vertical.contributors;
    for (int share = 1; share < info->splits; ++share) {
        const int first = info->split_info[share].start_output_y;
        const int end = info->split_info[share].end_output_y;
        for (int y = first + 1; y < end; ++y)
            if (rows[y].n0 < rows[first].n0) return false;
    }
    return true;
}

}  // namespace

void setUpPlaneResize(STBIR_RESIZE* plane, const void* input, int inputWidth, int inputHeight, void* output,
                      int outputWidth, int outputHeight, stbir_pixel_layout layout, stbir_datatype type) {
    *plane = STBIR_RESIZE{};
    stbir_resize_init(plane, input, inputWidth, inputHeight, 0, output, outputWidth, outputHeight, 0, layout, type);
    stbir_set_filters(plane, STBIR_FILTER_CATMULLROM, STBIR_FILTER_CATMULLROM);
}

int buildPlaneSamplers(STBIR_RESIZE* plane, int splits) {
    if (splits < 1) splits = 1;
    for (;;) {
        if (stbir_build_samplers_with_splits(plane, splits) <= 0 || plane->samplers == nullptr) {
            stbir_free_samplers(plane);
            plane->splits = 0;
            return 0;
        }
        const stbir__info* info = plane->samplers;
        if (plane->splits <= 1 || builtSharesPrimeCleanly(info)) return plane->splits;
        // The largest smaller count whose shares are all clean (1 always is),
        // chosen on this build's row contributors, then built afresh.
        splits = plane->splits - 1;
        while (splits > 1 &&
               !sharesPrimeCleanly(info->vertical.contributors, info->vertical.scale_info.output_sub_size, splits))
            --splits;
        stbir_free_samplers(plane);
        plane->splits = 0;
    }
}

void resizePlaneSplit(STBIR_RESIZE* plane, int split) {
    if (plane->samplers == nullptr || split < 0 || split >= plane->splits) return;
    stbir_resize_extended_split(plane, split, 1);
}

void freePlaneSamplers(STBIR_RESIZE* plane) { stbir_free_samplers(plane); }

}  // namespace vantorix::transforms
