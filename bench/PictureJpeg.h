// The benchmarks' test picture as a JPEG, for the libjpeg-turbo baselines:
// Y, C1, C2 reduced to 8 bits (Y / 16, C / 16 + 128, clamped to 0..255) and
// compressed as 4:2:0 at the given libjpeg quality. Empty when libjpeg-turbo
// fails, with its reason on stderr.
#pragma once

#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "encoder/TestPicture.h"

namespace vantorix::bench {

inline std::vector<uint8_t> compressAsJpeg(const tools::TestPicture& p, int quality) {
    auto toByte = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
    std::vector<uint8_t> y(p.y.size()), cb(p.c1.size()), cr(p.c2.size());
    for (size_t i = 0; i < y.size(); ++i) y[i] = toByte(p.y[i] >> 4);
    for (size_t i = 0; i < cb.size(); ++i) {
        cb[i] = toByte(p.c1[i] / 16 + 128);
        cr[i] = toByte(p.c2[i] / 16 + 128);
    }
    const unsigned char* planes[3] = {y.data(), cb.data(), cr.data()};
    const int strides[3] = {p.width, p.width / 2, p.width / 2};
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> result;
    if (tjCompressFromYUVPlanes(handle, planes, p.width, strides, p.height, TJSAMP_420, &out, &size, quality, 0) == 0)
        result.assign(out, out + size);
    else
        std::fprintf(stderr, "JPEG compression failed: %s\n", tjGetErrorStr2(handle));
    tjFree(out);
    tjDestroy(handle);
    return result;
}

}  // namespace vantorix::bench
