/*
 * Gives format-independent access to a packed image: rgb and alpha look up the format's layout on
 * each call and return components as doubles. picturePsnr and alphaIsOpaque build on them,
 * spreading rows over the pool and combining the per-row results once run has returned.
 */
#include "FinishedPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vantorix::demo {

FinishedPicture::FinishedPicture(ResourceFormat f, int w, int h, std::string name)
    : format(f), width(w), height(h), label(std::move(name)),
      bytes(size_t(describeFormat(f).bytesPerPixel()) * size_t(w) * size_t(h)) {}

size_t FinishedPicture::pitch() const {
    const FormatDescriptor d = describeFormat(format);
    return size_t(width) * (d.planar() ? d.bytesPerComponent() : d.bytesPerPixel());
}

namespace {

// Two-byte values are read low byte first: 0x34, 0x12 give 4660 / 65535. Widths other than 1 and 2
// are read as a four-byte float, through memcpy because p may be unaligned.
double component(const uint8_t* p, unsigned bytes) {
    if (bytes == 1) return p[0] / 255.0;
    if (bytes == 2) return (p[0] | p[1] << 8) / 65535.0;
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

}  // namespace

void FinishedPicture::rgb(size_t i, double out[3]) const {
    const FormatDescriptor d = describeFormat(format);
    const unsigned c = d.bytesPerComponent();
    if (d.planar()) {
        // Plane k starts k * planeSize() components in: with 4 x 2 pixels and two-byte components,
        // pixel 3 of plane 2 is at byte 38.
        for (int k = 0; k < 3; ++k) out[k] = component(&bytes[(size_t(k) * planeSize() + i) * c], c);
        return;
    }
    const uint8_t* p = &bytes[i * d.bytesPerPixel()];
    for (int k = 0; k < 3; ++k) out[d.blueFirst() ? 2 - k : k] = component(p + k * c, c);
}

double FinishedPicture::alpha(size_t i) const {
    const FormatDescriptor d = describeFormat(format);
    if (d.channelCount() < 4) return 1.0;
    const unsigned c = d.bytesPerComponent();
    return component(&bytes[i * d.bytesPerPixel() + 3 * c], c);
}

double picturePsnr(const FinishedPicture& a, const FinishedPicture& b, tools::WorkerPool& pool) {
    // One slot per row needs no lock, and summing in row order keeps the result independent of
    // scheduling. Indices come from a alone, so b must have the same size.
    std::vector<double> rowSums(size_t(a.height), 0.0);
    pool.run(rowSums.size(), [&](size_t r) {
        double sum = 0;
        for (size_t i = r * size_t(a.width), end = i + size_t(a.width); i < end; ++i) {
            double x[3], y[3];
            a.rgb(i, x);
            b.rgb(i, y);
            for (int k = 0; k < 3; ++k) sum += (x[k] - y[k]) * (x[k] - y[k]);
        }
        rowSums[r] = sum;
    });
    double sum = 0;
    for (double s : rowSums) sum += s;
    // Identical pictures would otherwise divide by zero below.
    if (sum == 0) return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(1.0 / (sum / (3.0 * double(a.planeSize()))));
}

bool alphaIsOpaque(const FinishedPicture& p, tools::WorkerPool& pool) {
    if (describeFormat(p.format).channelCount() < 4) return true;
    // Not a vector of bool, which packs neighbouring rows into shared storage that workers would
    // then write concurrently.
    std::vector<char> opaque(size_t(p.height), 1);
    pool.run(opaque.size(), [&](size_t r) {
        for (size_t i = r * size_t(p.width), end = i + size_t(p.width); i < end; ++i)
            if (p.alpha(i) != 1.0) opaque[r] = 0;
    });
    return std::find(opaque.begin(), opaque.end(), 0) == opaque.end();
}

}  // namespace vantorix::demo
