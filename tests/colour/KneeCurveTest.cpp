/*
 * Checks the vector knee curves, luma and chroma, against a scalar statement of the same
 * arithmetic, mostly bit for bit. A set of curves is crossed with a long list of inputs; the
 * inputs go through the kernel eight at a time, and the stored lanes are compared one by one with
 * the scalar result. Further tests pin single properties: which segment owns the threshold, the
 * symmetry of the chroma form, curves that return their input, and the layout of the broadcast
 * parameters. Bit equality holds only while kernel and reference take the same operations in the
 * same order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "colour/KneeCurve.h"
#include "tests/colour/ScalarKnee.h"

namespace vantorix::colour {
namespace {

using test::bitsFloat;
using test::floatBits;
using test::sameFloat;

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Curves that exercise both segments, degenerate thresholds and the identity
// forms of both curves.
std::vector<KneeCurve> testCurves() {
    return {
        // lowSlope lowOffset highSquare highSlope highOffset threshold chromaZero
        {1.0f, 0.0f, -6.1e-5f, 1.25f, -255.0f, 2048.0f, 12.5f},   // typical roll-off
        {0.75f, 3.5f, 1.0e-4f, 0.5f, 100.0f, 0.0f, 100.0f},       // threshold 0
        {0.75f, 3.5f, 1.0e-4f, 0.5f, 100.0f, -0.0f, 100.0f},      // threshold −0
        {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1000.0f, 0.0f},            // luma identity
        {0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f},               // chroma identity
        {-2.0f, 1.0f, 3.0f, -7.0f, 11.0f, -300.0f, 5.0f},         // negative threshold
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, kInf, 1.0f},               // everything below
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -kInf, 1.0f},              // nothing below
        {2.0f, 1.0f, 0.5f, 0.25f, 3.0f, kNaN, 1.0f},              // nothing below either
        {1.0e30f, -1.0e30f, 1.0e30f, 1.0e30f, 0.0f, 1.0e-38f, -1.0e30f},  // overflow to ±∞
    };
}

// Inputs: every 16-bit sample value, the curves' thresholds and their
// neighbours, zeros, infinities, NaNs, subnormals and random bit patterns.
std::vector<float> testInputs(const std::vector<KneeCurve>& curves) {
    std::vector<float> v;
    for (int s = -32768; s <= 65535; ++s) v.push_back(float(s));
    for (const KneeCurve& k : curves) {
        v.push_back(k.threshold);
        // The closest floats on either side of the threshold: an input off by one step is where a
        // compare with <= in place of < would pick the other segment. An infinite threshold
        // stepped outwards stays infinite, and a NaN one stays NaN.
        v.push_back(std::nextafter(k.threshold, -kInf));
        v.push_back(std::nextafter(k.threshold, kInf));
        v.push_back(-k.threshold);
    }
    const float specials[] = {0.0f, -0.0f, kInf, -kInf, kNaN, -kNaN, bitsFloat(0x7fa00001u),
                              FLT_MIN, -FLT_MIN, FLT_TRUE_MIN, -FLT_TRUE_MIN, FLT_MAX, -FLT_MAX,
                              0.5f, -0.5f, 1.0e-39f, -1.0e-39f};
    v.insert(v.end(), std::begin(specials), std::end(specials));
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) v.push_back(bitsFloat(uint32_t(rng())));
    while (v.size() % 8) v.push_back(0.0f);
    return v;
}

// Runs the kernel over the inputs in steps of eight. It relies on testInputs padding its list to a
// multiple of 8, since the last load would otherwise read past the vector. The kernel gets the
// broadcast parameters, while the reference gets the plain curve and one input at a time.
template <class Kernel, class Reference>
void expectAllLanesMatch(Kernel kernel, Reference reference, const char* what) {
    const std::vector<KneeCurve> curves = testCurves();
    const std::vector<float> inputs = testInputs(curves);
    for (size_t c = 0; c < curves.size(); ++c) {
        const KneeCurveParams params = makeKneeCurveParams(curves[c]);
        int mismatches = 0;
        for (size_t i = 0; i < inputs.size(); i += 8) {
            const simd::Float8 out = kernel(simd::load<simd::Float8>(&inputs[i]), params);
            float lanes[8];
            simd::store(lanes, out);
            for (int j = 0; j < 8; ++j) {
                const float x = inputs[i + j];
                const float expected = reference(x, curves[c]);
                // The count rises only on a mismatch, and the first five per curve are printed
                // with their bits; the check after the loop still reports the full number.
                if (!sameFloat(lanes[j], expected) && ++mismatches <= 5)
                    ADD_FAILURE() << what << " curve " << c << " x=" << x << " (0x" << std::hex << floatBits(x)
                                  << ") got 0x" << floatBits(lanes[j]) << " expected 0x" << floatBits(expected);
            }
        }
        EXPECT_EQ(mismatches, 0) << what << " curve " << c;
    }
}

TEST(KneeCurve, LumaFormMatchesScalarStatement) {
    expectAllLanesMatch(kneeLuma, test::reference::kneeLuma, "luma");
}

TEST(KneeCurve, ChromaFormMatchesScalarStatement) {
    expectAllLanesMatch(kneeChroma, test::reference::kneeChroma, "chroma");
}

// One input through the vector kernel. The input is broadcast, so any lane would do as the result;
// chromaLane reads a different one.
float lumaLane(float x, const KneeCurve& k) {
    const KneeCurveParams params = makeKneeCurveParams(k);
    float out[8];
    simd::store(out, kneeLuma(simd::broadcast<simd::Float8>(x), params));
    return out[3];
}

float chromaLane(float x, const KneeCurve& k) {
    const KneeCurveParams params = makeKneeCurveParams(k);
    float out[8];
    simd::store(out, kneeChroma(simd::broadcast<simd::Float8>(x), params));
    return out[5];
}

// The compare is strict, so x = 2048 already takes the quadratic segment: (2048 * -6.1e-5 + 1.25)
// * 2048 - 255 is about 2049.15, while the next float below returns itself through the linear
// segment. The expected values are written in the kernel's order of operations, as they are
// compared by bits.
TEST(KneeCurve, ThresholdStartsTheQuadraticSegment) {
    const KneeCurve k{1.0f, 0.0f, -6.1e-5f, 1.25f, -255.0f, 2048.0f, 0.0f};
    const float t = k.threshold;
    const float atThreshold = (t * k.highSquare + k.highSlope) * t + k.highOffset;
    EXPECT_EQ(floatBits(lumaLane(t, k)), floatBits(atThreshold));
    const float below = std::nextafter(t, 0.0f);
    EXPECT_EQ(floatBits(lumaLane(below, k)), floatBits(below * k.lowSlope + k.lowOffset));
    // No ceiling: far above the threshold the quadratic value passes unclamped.
    const float far = 1.0e6f;
    // With these coefficients the result is about -59.75 million, so a clamp to a sample range
    // would show here.
    EXPECT_EQ(floatBits(lumaLane(far, k)), floatBits((far * k.highSquare + k.highSlope) * far + k.highOffset));
    EXPECT_TRUE(std::isnan(lumaLane(kNaN, k)));
}

// The chroma form works on t = 4|x| + threshold and puts the sign back at the end. At zero t is
// 20, which gives 0.5 * (110 + 0.04 - 37) = 36.52 for +0 and -0 alike, because -0 < 0 is false.
// Zero is therefore left out of the odd-symmetry loop below. The two low coefficients are 9 so
// that any use of them would change the result.
TEST(KneeCurve, ChromaFormIsOddAndTreatsBothZerosAlike) {
    const KneeCurve k{9.0f, 9.0f, 1.0e-4f, 0.5f, 100.0f, 20.0f, 37.0f};
    const float t = k.threshold;
    const float atZero = 0.5f * (((t * k.highSlope + k.highOffset) + (t * t) * k.highSquare) - k.chromaZero);
    EXPECT_EQ(floatBits(chromaLane(0.0f, k)), floatBits(atZero));
    EXPECT_EQ(floatBits(chromaLane(-0.0f, k)), floatBits(atZero));
    for (float x : {5.0f, 1.0f, 0.25f, 2047.0f, 32767.0f, 1.0e-30f, kInf}) {
        const float pos = chromaLane(x, k);
        const float neg = chromaLane(-x, k);
        EXPECT_EQ(floatBits(neg), floatBits(-pos)) << x;
        EXPECT_GT(pos, 0.0f) << x;
    }
}

TEST(KneeCurve, IdentityCurvesReturnTheirInput) {
    std::vector<float> samples;
    for (int s = -32768; s <= 65535; s += 1) samples.push_back(float(s));
    for (float threshold : {-kInf, -5.0f, 0.0f, 1000.0f, 70000.0f, kInf}) {
        // Both segments reduce to x here, so moving the threshold across the samples must change
        // nothing. chromaZero is 123 to show that the luma form ignores it.
        const KneeCurve luma{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, threshold, 123.0f};
        const KneeCurveParams p = makeKneeCurveParams(luma);
        for (size_t i = 0; i + 8 <= samples.size(); i += 8) {
            float out[8];
            simd::store(out, kneeLuma(simd::load<simd::Float8>(&samples[i]), p));
            ASSERT_EQ(std::memcmp(out, &samples[i], sizeof out), 0) << "threshold " << threshold << " at " << samples[i];
        }
    }
    // The 0.5 slope undoes the scaling by 4 together with the final factor of 0.5: -100 gives t =
    // 400, then 200, then 200 * -0.5 = -100.
    const KneeCurve chroma{7.0f, 7.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f};
    const KneeCurveParams p = makeKneeCurveParams(chroma);
    for (size_t i = 0; i + 8 <= samples.size(); i += 8) {
        float out[8];
        simd::store(out, kneeChroma(simd::load<simd::Float8>(&samples[i]), p));
        // 0 comes back as +0, so compare values, not bits.
        for (int j = 0; j < 8; ++j) ASSERT_EQ(out[j], samples[i + j]);
    }
}

TEST(KneeCurve, ParamsBroadcastEveryCoefficientInOrder) {
    const KneeCurve k{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    const KneeCurveParams p = makeKneeCurveParams(k);
    // The copy below reads the struct as seven rows of eight floats, which is valid only without
    // padding. Field f holds f + 1, so two swapped coefficients are noticed.
    static_assert(sizeof(KneeCurveParams) == 7 * sizeof(simd::Float8), "seven vectors, no padding");
    float lanes[7][8];
    std::memcpy(lanes, &p, sizeof lanes);
    for (int f = 0; f < 7; ++f)
        for (float lane : lanes[f]) EXPECT_EQ(lane, float(f + 1)) << "field " << f;
}

}  // namespace
}  // namespace vantorix::colour
