/*
 * Tests the lane masks and the selection that consumes them, with the sign bit of a lane as the
 * one bit that carries the answer. The masks are held to the scalar < on pairs of special values,
 * and the selection is fed random bit patterns in place of real masks.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <random>
#include <vector>

#include "colour/LaneMasks.h"
#include "tests/colour/ScalarKnee.h"

namespace vantorix::colour {
namespace {

using test::bitsFloat;
using test::floatBits;

// 21 listed values and 43 random ones make 64, already a multiple of 8, so the padding loop adds
// nothing until the list changes.
std::vector<float> specialValues() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> v = {0.0f,    -0.0f,    1.0f,         -1.0f,         inf,         -inf,        nan,
                            -nan,    FLT_MIN,  -FLT_MIN,     FLT_TRUE_MIN,  -FLT_TRUE_MIN, FLT_MAX,   -FLT_MAX,
                            2048.0f, 2047.99f, 1.0e-39f,     -1.0e-39f,     3.0e38f,     -3.0e38f,    0.5f};
    std::mt19937 rng(11);
    for (int i = 0; i < 43; ++i) v.push_back(bitsFloat(uint32_t(rng())));
    while (v.size() % 8) v.push_back(1.0f);
    return v;
}

// Reads the bit itself: a mask lane of all ones is a NaN, for which f < 0 would be false.
bool signSet(float f) { return floatBits(f) >> 31; }

// The masks against the language's own compares on every pair of specials.
TEST(LaneMasks, MasksMatchOrderedCompares) {
    const std::vector<float> v = specialValues();
    for (float b : v) {
        const simd::Float8 vb = simd::broadcast<simd::Float8>(b);
        for (size_t i = 0; i < v.size(); i += 8) {
            float less[8], negative[8];
            simd::store(less, lessThanMask(simd::load<simd::Float8>(&v[i]), vb));
            simd::store(negative, negativeMask(simd::load<simd::Float8>(&v[i])));
            for (int j = 0; j < 8; ++j) {
                const float a = v[i + j];
                ASSERT_EQ(signSet(less[j]), a < b) << a << " < " << b;
                // For -0.0 the answer is false although its own sign bit is set, so a value cannot
                // serve as its own mask. NaN with the sign set must give false as well.
                ASSERT_EQ(signSet(negative[j]), a < 0.0f) << a << " < 0";
            }
        }
    }
}

// selectLanes reads only bit 31 of each mask lane, whatever the other bits.
TEST(LaneMasks, SelectLanesPicksOnTheSignBitOnly) {
    std::mt19937 rng(5);
    for (int round = 0; round < 2000; ++round) {
        uint32_t a[8], b[8], m[8];
        for (int j = 0; j < 8; ++j) {
            a[j] = uint32_t(rng());
            b[j] = uint32_t(rng());
            m[j] = uint32_t(rng());
        }
        // Round 0 uses the two extremes: even lanes have every bit but the sign and take a, odd
        // lanes have the sign alone and take b.
        if (round == 0)
            for (int j = 0; j < 8; ++j) m[j] = j & 1 ? 0x80000000u : 0x7fffffffu;  // −0.0 selects b
        uint32_t r[8];
        simd::store(r, selectLanes(simd::load<simd::Float8>(a), simd::load<simd::Float8>(b),
                                   simd::load<simd::Float8>(m)));
        for (int j = 0; j < 8; ++j) ASSERT_EQ(r[j], (m[j] >> 31) ? b[j] : a[j]) << "lane " << j;
    }
}

}  // namespace
}  // namespace vantorix::colour
