// Helpers of the vector layer tests: a plain 32-byte lane buffer that the
// scalar references read and write through memcpy (independent of the layer's
// own lane views), conversions to and from the layer's types through
// load/store, and structured random lanes (extremes, zeros, small values,
// flat vectors) for the bulk comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "simd/VectorLayer.h"

namespace vantorix::test {

using simd::Float4;
using simd::Float8;
using simd::Int128;
using simd::Int256;

// 32 bytes as the scalar references see them; 128-bit vectors use bytes 0–15.
struct alignas(32) Lanes {
    uint8_t bytes[32] = {};

    template <class T>
    T get(int i) const {
        T value;
        std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
        return value;
    }
    template <class T>
    void set(int i, T value) {
        std::memcpy(bytes + i * sizeof(T), &value, sizeof(T));
    }
    bool operator==(const Lanes& other) const { return std::memcmp(bytes, other.bytes, 32) == 0; }
    bool lowHalfEquals(const Lanes& other) const { return std::memcmp(bytes, other.bytes, 16) == 0; }
};

inline Int128 int128(const Lanes& l) { return simd::load<Int128>(l.bytes); }
inline Int256 int256(const Lanes& l) { return simd::load<Int256>(l.bytes); }
inline Float4 float4(const Lanes& l) { return simd::load<Float4>(l.bytes); }
inline Float8 float8(const Lanes& l) { return simd::load<Float8>(l.bytes); }

template <class V>
Lanes lanesOf(V v) {
    Lanes l;
    simd::store(l.bytes, v);
    return l;
}

// The lanes of width T, for failure messages.
template <class T>
std::string describe(const Lanes& l, int count = 32 / int(sizeof(T))) {
    std::string s = "{";
    for (int i = 0; i < count; ++i) {
        if (i) s += ", ";
        if constexpr (std::is_floating_point_v<T>) {
            uint32_t bits = l.get<uint32_t>(i);
            char text[48];
            std::snprintf(text, sizeof text, "%.9g (0x%08x)", double(l.get<float>(i)), bits);
            s += text;
        } else {
            s += std::to_string(int64_t(l.get<T>(i)));
        }
    }
    return s + "}";
}

inline uint32_t floatBits(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    return bits;
}
inline float floatFromBits(uint32_t bits) {
    float x;
    std::memcpy(&x, &bits, 4);
    return x;
}

// Structured random values: edges of the lane type and of the neighbouring
// widths, zeros, small values and uniform bits.
class LaneRandom {
public:
    explicit LaneRandom(uint32_t seed) : engine_(seed) {}

    uint32_t bits() { return uint32_t(engine_()); }
    int pick(int count) { return int(bits() % uint32_t(count)); }

    int8_t i8() {
        static constexpr int8_t edges[] = {0, 1, -1, 127, -128, 126, -127, 2, -2, 64, -64};
        return chooseEdge() ? edges[pick(std::size(edges))] : int8_t(bits());
    }
    int16_t i16() {
        static constexpr int16_t edges[] = {0,    1,     -1,    32767, -32768, 32766, -32767, 2,      -2,
                                            255,  256,   -256,  128,   -129,   16384, -16384, 0x7f00, 4095,
                                            2048, -2048, 12345, 181,   -182};
        if (chooseEdge()) return edges[pick(std::size(edges))];
        return pick(4) == 0 ? int16_t(int(bits() % 512) - 256) : int16_t(bits());
    }
    int32_t i32() {
        static constexpr int32_t edges[] = {0,      1,      -1,     INT32_MAX, INT32_MIN, INT32_MAX - 1,
                                            32767,  32768,  -32768, -32769,    65535,     65536,
                                            -65536, 0xffff, 1 << 30, -(1 << 30), 7,       8,
                                            9,      -9,     0x12345678};
        if (chooseEdge()) return edges[pick(std::size(edges))];
        switch (pick(3)) {
            case 0: return int32_t(bits() % 200000) - 100000;
            case 1: return int32_t(bits() % 64) - 32;
            default: return int32_t(bits());
        }
    }
    // Finite and special floats: signed zeros, infinities, quiet NaNs with
    // different payloads, ties of rounding, values near the i32 limits,
    // subnormals and uniform bit patterns.
    float f32() {
        static const float edges[] = {0.0f,         -0.0f,         1.0f,         -1.0f,        0.5f,
                                      -0.5f,        1.5f,          2.5f,         -2.5f,        3.5f,
                                      -1.7f,        1e10f,         -1e10f,       2147483520.0f, 2147483648.0f,
                                      -2147483648.0f, -2147483904.0f, 16777217.0f, 1e-40f,     -1e-45f,
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      floatFromBits(0x7fc00000u), floatFromBits(0xffc00001u),
                                      floatFromBits(0x7fd23456u), 65535.0f, 0.9999f};
        if (chooseEdge()) return edges[pick(std::size(edges))];
        switch (pick(3)) {
            case 0: return float(int32_t(bits() % 2001) - 1000) * 0.25f;
            case 1: {
                const float x = floatFromBits(bits());
                return std::isnan(x) ? 1.0f : x;  // NaNs only from the edges, with known payloads
            }
            default: return (float(bits()) / 4294967296.0f - 0.5f) * 70000.0f;
        }
    }

    template <class T>
    T value() {
        if constexpr (std::is_same_v<T, int8_t>) return i8();
        else if constexpr (std::is_same_v<T, int16_t>) return i16();
        else if constexpr (std::is_same_v<T, int32_t>) return i32();
        else return f32();
    }

    // 32 bytes of lanes of type T; one vector in eight is flat (one value
    // in every lane).
    template <class T>
    Lanes lanes() {
        Lanes l;
        constexpr int count = 32 / int(sizeof(T));
        const bool flat = pick(8) == 0;
        const T first = value<T>();
        for (int i = 0; i < count; ++i) l.set<T>(i, flat ? first : value<T>());
        return l;
    }

private:
    bool chooseEdge() { return pick(3) == 0; }
    std::mt19937 engine_;
};

// Saturation of the references.
inline int64_t saturate(int64_t x, int64_t lo, int64_t hi) { return x < lo ? lo : x > hi ? hi : x; }

}  // namespace vantorix::test
