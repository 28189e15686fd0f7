// Images for the resizer tests: the formats as the library is to see them
// (written out here, not taken from the module), structured source images,
// guarded destinations, expected results from direct library calls, and ways
// of running a Resizer's jobs.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/PaddedOutput.h"
#include "tests/transforms/StbDirect.h"
#include "vantorix/Vantorix.h"

namespace vantorix::test {

enum class Component { U8, U16, F16, F32 };

struct ResizeFormat {
    const char* name;
    ResourceFormat format;
    int planes;    // 3: R, G, B planes back to back
    int channels;  // per plane
    Component component;
    stbir_pixel_layout layout;
    stbir_datatype type;
};

inline void PrintTo(const ResizeFormat& f, std::ostream* os) { *os << f.name; }

inline int componentBytes(Component c) {
    switch (c) {
    case Component::U8: return 1;
    case Component::U16:
    case Component::F16: return 2;
    case Component::F32: return 4;
    }
    return 0;
}

// A code that is none of the fourteen: one plane of 8-bit sRGB RGBA.
constexpr ResourceFormat kUnknownFormat = ResourceFormat(0x72676262);

inline const std::vector<ResizeFormat>& resizeFormats() {
    static const std::vector<ResizeFormat> formats = {
        {"RgbaU8", ResourceFormat::RgbaU8, 1, 4, Component::U8, STBIR_4CHANNEL, STBIR_TYPE_UINT8},
        {"BgraU8", ResourceFormat::BgraU8, 1, 4, Component::U8, STBIR_4CHANNEL, STBIR_TYPE_UINT8},
        {"RgbU16", ResourceFormat::RgbU16, 1, 3, Component::U16, STBIR_RGB, STBIR_TYPE_UINT16},
        {"RgbaU16", ResourceFormat::RgbaU16, 1, 4, Component::U16, STBIR_4CHANNEL, STBIR_TYPE_UINT16},
        {"BgraU16", ResourceFormat::BgraU16, 1, 4, Component::U16, STBIR_4CHANNEL, STBIR_TYPE_UINT16},
        {"RgbU16Planar", ResourceFormat::RgbU16Planar, 3, 1, Component::U16, STBIR_1CHANNEL, STBIR_TYPE_UINT16},
        {"RgbF32", ResourceFormat::RgbF32, 1, 3, Component::F32, STBIR_RGB, STBIR_TYPE_FLOAT},
        {"RgbaF32", ResourceFormat::RgbaF32, 1, 4, Component::F32, STBIR_4CHANNEL, STBIR_TYPE_FLOAT},
        {"BgraF32", ResourceFormat::BgraF32, 1, 4, Component::F32, STBIR_4CHANNEL, STBIR_TYPE_FLOAT},
        {"RgbF32Planar", ResourceFormat::RgbF32Planar, 3, 1, Component::F32, STBIR_1CHANNEL, STBIR_TYPE_FLOAT},
        {"RgbF16", ResourceFormat::RgbF16, 1, 3, Component::F16, STBIR_RGB, STBIR_TYPE_HALF_FLOAT},
        {"RgbaF16", ResourceFormat::RgbaF16, 1, 4, Component::F16, STBIR_4CHANNEL, STBIR_TYPE_HALF_FLOAT},
        {"BgraF16", ResourceFormat::BgraF16, 1, 4, Component::F16, STBIR_4CHANNEL, STBIR_TYPE_HALF_FLOAT},
        {"RgbF16Planar", ResourceFormat::RgbF16Planar, 3, 1, Component::F16, STBIR_1CHANNEL, STBIR_TYPE_HALF_FLOAT},
        {"Unknown", kUnknownFormat, 1, 4, Component::U8, STBIR_RGBA, STBIR_TYPE_UINT8_SRGB_ALPHA},
    };
    return formats;
}

inline const ResizeFormat& resizeFormat(ResourceFormat format) {
    for (const ResizeFormat& f : resizeFormats())
        if (f.format == format) return f;
    return resizeFormats().back();
}

inline size_t pixelBytes(const ResizeFormat& f) { return size_t(f.channels) * componentBytes(f.component); }
inline size_t planeBytes(const ResizeFormat& f, Size s) { return size_t(s.width) * s.height * pixelBytes(f); }
inline size_t imageBytes(const ResizeFormat& f, Size s) { return planeBytes(f, s) * f.planes; }

// A source image of structured content, component by component: flat
// patches, horizontal and vertical ramps, hard edges, noise and extremes
// (for floats ±0, ±inf, NaN, huge and subnormal values among them), in
// patches that differ per channel and plane.
inline std::vector<uint8_t> makeSource(const ResizeFormat& f, Size s, uint32_t seed) {
    std::vector<uint8_t> image(imageBytes(f, s));
    std::mt19937 rng(seed);
    const int n = f.channels;
    const size_t count = image.size() / componentBytes(f.component);
    const float fSpecials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                               1e-40f, 65504.0f, 0.5f};
    const uint16_t hSpecials[] = {0x0000, 0x8000, 0x3c00, 0xbc00, 0x7bff, 0xfbff,
                                  0x7c00, 0xfc00, 0x7e00, 0x0001, 0x3800, 0x03ff};
    for (size_t i = 0; i < count; ++i) {
        const size_t pixel = i / n;
        const int c = int(i % n);
        const size_t inPlane = pixel % (size_t(s.width) * s.height);
        const int plane = int(pixel / (size_t(s.width) * s.height));
        const uint32_t x = uint32_t(inPlane % s.width), y = uint32_t(inPlane / s.width);
        const uint32_t patch = (x / 7 + (y / 5) * 3 + uint32_t(c) + uint32_t(plane) * 2) % 6;
        // t in [0, 1]: the patch's shape.
        float t;
        switch (patch) {
        case 0: t = float((x / 7 * 13 + y / 5 * 7 + c) % 17) / 16.0f; break;                 // flat
        case 1: t = s.width > 1 ? float(x) / float(s.width - 1) : 0.5f; break;                 // ramp
        case 2: t = s.height > 1 ? float(y) / float(s.height - 1) : 0.5f; break;               // ramp
        case 3: t = ((x + y) % 4) < 2 ? 0.0f : 1.0f; break;                                    // edges
        case 4: t = float(rng() % 65536u) / 65535.0f; break;                                   // noise
        default: t = -1.0f; break;                                                             // extremes
        }
        const uint32_t pick = rng();
        switch (f.component) {
        case Component::U8:
            image[i] = t < 0.0f ? uint8_t((pick & 1) ? 255 : 0) : uint8_t(std::lround(t * 255.0f));
            break;
        case Component::U16: {
            const uint16_t v = t < 0.0f ? uint16_t((pick & 1) ? 65535 : 0) : uint16_t(std::lround(t * 65535.0f));
            std::memcpy(&image[2 * i], &v, 2);
            break;
        }
        case Component::F32: {
            const float v = t < 0.0f ? fSpecials[pick % 12] : t * 1.5f - 0.25f;
            std::memcpy(&image[4 * i], &v, 4);
            break;
        }
        case Component::F16: {
            // Ramps in the bit patterns of halves from 0 to 1 (monotonic in value).
            const uint16_t v = t < 0.0f ? hSpecials[pick % 12] : uint16_t(std::lround(t * 0x3c00));
            std::memcpy(&image[2 * i], &v, 2);
            break;
        }
        }
    }
    return image;
}

// A destination of the image's bytes as one run, with sentinel bytes before
// and after it and a guard page behind those.
inline std::unique_ptr<PaddedOutput> makeDestination(const ResizeFormat& f, Size s) {
    return std::make_unique<PaddedOutput>(1, std::max<size_t>(imageBytes(f, s), 1), 0xa5, 256, 0);
}

// What the resize must write: each plane resized by a direct library call.
inline void directResize(const ResizeFormat& f, const uint8_t* src, Size srcSize, uint8_t* dst, Size dstSize) {
    for (int k = 0; k < f.planes; ++k) {
        directResize(src + k * planeBytes(f, srcSize), int(srcSize.width), int(srcSize.height),
                     dst + k * planeBytes(f, dstSize), int(dstSize.width), int(dstSize.height), f.layout, f.type);
    }
}

// Every job a Resizer hands out, up to `limit`; then checks that it keeps
// handing out empty jobs.
inline std::vector<ResizeJob> takeJobs(Resizer& resizer, size_t limit = 1000) {
    std::vector<ResizeJob> jobs;
    for (;;) {
        ResizeJob job = resizer.getNext();
        if (!job) break;
        jobs.push_back(std::move(job));
        if (jobs.size() > limit) {
            ADD_FAILURE() << "more than " << limit << " jobs";
            return jobs;
        }
    }
    for (int again = 0; again < 3; ++again) EXPECT_FALSE(resizer.getNext()) << "a job after the empty job";
    return jobs;
}

enum class JobOrder { InOrder, Reverse, Concurrent };

inline const char* jobOrderName(JobOrder order) {
    switch (order) {
    case JobOrder::InOrder: return "in order";
    case JobOrder::Reverse: return "in reverse";
    case JobOrder::Concurrent: return "concurrently";
    }
    return "";
}

// Runs the jobs in order, in reverse, or on up to eight threads at once
// (each thread takes the next job not yet taken).
inline void runJobs(std::vector<ResizeJob>& jobs, JobOrder order) {
    switch (order) {
    case JobOrder::InOrder:
        for (ResizeJob& job : jobs) job();
        return;
    case JobOrder::Reverse:
        for (auto it = jobs.rbegin(); it != jobs.rend(); ++it) (*it)();
        return;
    case JobOrder::Concurrent: {
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        const size_t count = std::min<size_t>(8, std::max<size_t>(jobs.size(), 1));
        for (size_t t = 0; t < count; ++t) {
            threads.emplace_back([&] {
                for (size_t i = next++; i < jobs.size(); i = next++) jobs[i]();
            });
        }
        for (std::thread& thread : threads) thread.join();
        return;
    }
    }
}

// Resizes through the services object: creates the Resizer, takes every
// job, runs them in the given order, and checks the job count.
inline void resizeThroughModule(Vantorix* services, const ResizeFormat& f, const uint8_t* src, Size srcSize,
                                uint8_t* dst, Size dstSize, int splits, JobOrder order) {
    std::unique_ptr<Resizer> resizer = services->createResizer(src, srcSize, dst, dstSize, f.format, splits);
    ASSERT_TRUE(resizer);
    std::vector<ResizeJob> jobs = takeJobs(*resizer);
    EXPECT_EQ(jobs.size(), size_t(f.planes) * size_t(std::max(splits, 1)));
    runJobs(jobs, order);
}

inline std::string sizeName(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

}  // namespace vantorix::test
