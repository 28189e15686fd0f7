// Accuracy of the full-size inverse transforms against an ideal inverse DCT
// in double precision, by the IEEE 1180 procedure scaled to 12-bit samples:
// random sample blocks in [-L, H], forward DCT in double rounded to integer
// coefficients, then the member and the ideal inverse (rounded, clamped to
// -2048..2047) compared sample by sample. Bounds: peak error 1, mean square
// error 0.06 per position and 0.02 overall, mean error 0.015 per position and
// 0.0015 overall. The standard's ranges (256, 255), (5, 5) and (300, 300) are
// for 9-bit samples; here they are eight times wider, plus the unscaled
// (5, 5), each also with the coefficient signs inverted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "decoder/InverseTransform.h"
#include "tests/decoder/Ieee1180Inputs.h"

namespace vantorix::decoder {
namespace {

// Puts luma and chroma members behind one call with signed int samples, so that a single test body
// can measure them all.
struct FullSizeMember {
    const char* name;
    int width, height;  // samples = frequencies
    bool luma;
    // Transforms coefficients (index u * height + v) into samples[y * width + x].
    std::function<void(const int16_t*, int* samples)> run;
};

// Wraps a member that writes unsigned 16-bit samples. Taking off the 2048 offset maps 0..4095 to
// -2048..2047, the range of the ideal inverse.
template <class Fn>
std::function<void(const int16_t*, int*)> lumaRunner(Fn fn, int width, int height) {
    return [=](const int16_t* c, int* samples) {
        std::vector<uint16_t> out(size_t(width * height));
        // The stride is in bytes: two per sample, so the rows lie in out without gaps and index i
        // matches y * width + x.
        fn(out.data(), int32_t(2 * width), c);
        for (int i = 0; i < width * height; ++i) samples[i] = int(out[size_t(i)]) - 2048;
    };
}

// As lumaRunner, but the output is already signed around zero, so no offset comes off.
template <class Fn>
std::function<void(const int16_t*, int*)> chromaRunner(Fn fn, int width, int height) {
    return [=](const int16_t* c, int* samples) {
        std::vector<int16_t> out(size_t(width * height));
        fn(out.data(), int32_t(2 * width), c);
        for (int i = 0; i < width * height; ++i) samples[i] = out[size_t(i)];
    };
}

std::vector<FullSizeMember> fullSizeMembers() {
    const TransformScaleRows l1 = lumaScaleRows(CodingProfile::MultiStream8x8, DecodeScale::Full);
    const TransformScaleRows c1 = chromaScaleRows(CodingProfile::MultiStream8x8, DecodeScale::Full);
    const TransformScaleRows l2 = lumaScaleRows(CodingProfile::MultiStream12x12, DecodeScale::Full);
    const TransformScaleRows c2 = chromaScaleRows(CodingProfile::MultiStream12x12, DecodeScale::Full);
    // Fixes the scale rows, which gives the Multi members the three-argument form of the Single
    // ones that the runners call. The generic out pointer serves both uint16_t and int16_t
    // outputs.
    auto bind = [](auto fn, TransformScaleRows r) {
        return [=](auto* out, int32_t stride, const int16_t* c) { fn(out, stride, c, r.horizontal, r.vertical); };
    };
    return {
        {"Single8x8", 8, 8, true, lumaRunner(inverseTransformSingle8x8, 8, 8)},
        {"Single8x4", 8, 4, false, chromaRunner(inverseTransformSingle8x4, 8, 4)},
        {"Multi8x8", 8, 8, true, lumaRunner(bind(inverseTransform8x8, l1), 8, 8)},
        {"Multi8x4", 8, 4, false, chromaRunner(bind(inverseTransform8x4, c1), 8, 4)},
        {"Multi12x12", 12, 12, true, lumaRunner(bind(inverseTransform12x12, l2), 12, 12)},
        {"Multi12x6", 12, 6, false, chromaRunner(bind(inverseTransform12x6, c2), 12, 6)},
    };
}

// The parameter is an index into fullSizeMembers().
class Ieee1180Accuracy : public ::testing::TestWithParam<size_t> {};

TEST_P(Ieee1180Accuracy, MeetsTheBoundsOnEveryRange) {
    // A copy, because the vector is a temporary that is gone after this statement.
    const FullSizeMember m = fullSizeMembers()[GetParam()];
    const int W = m.width, H = m.height, n = W * H;
    const auto bx = test::dctBasis(W), by = test::dctBasis(H);
    constexpr int kBlocks = 2500;
    struct Range {
        int low, high;
    };
    const Range ranges[] = {{2048, 2047}, {40, 40}, {2400, 2400}, {5, 5}};
    // The fixed seed makes a failure repeatable. The generator runs on through all ranges and
    // signs, so the inverted runs get new blocks, not the negated ones of the run before.
    std::mt19937_64 rng(20240601u + GetParam());

    for (const Range range : ranges) {
        for (int sign : {1, -1}) {
            // Fresh sums for each range and sign: every run has to meet the bounds alone, and a
            // good one cannot average out a bad one.
            std::vector<double> errorSum(static_cast<size_t>(n), 0.0), squareSum(static_cast<size_t>(n), 0.0);
            int peak = 0;
            std::vector<double> temp(static_cast<size_t>(n)), ideal(static_cast<size_t>(n));
            std::vector<int16_t> coeffs(static_cast<size_t>(n));
            std::vector<int> got(static_cast<size_t>(n));
            const test::Ieee1180Range ieee{range.low, range.high, sign};
            for (int block = 0; block < kBlocks; ++block) {
                test::ieee1180Coefficients(ieee, W, H, bx, by, rng, coeffs.data());
                // Ideal inverse of the integer coefficients.
                for (int x = 0; x < W; ++x)
                    for (int v = 0; v < H; ++v) {
                        // The basis is orthonormal, so the inverse uses the same tables with the
                        // sum taken over the frequency: first over u for each column x, then over
                        // v below.
                        double s = 0;
                        for (int u = 0; u < W; ++u) s += coeffs[size_t(u * H + v)] * bx[size_t(u)][size_t(x)];
                        temp[size_t(x * H + v)] = s;
                    }
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        double s = 0;
                        for (int v = 0; v < H; ++v) s += temp[size_t(x * H + v)] * by[size_t(v)][size_t(y)];
                        // Clamped like the 12-bit output; otherwise the -2400..2400 range would
                        // count saturation as error.
                        ideal[size_t(y * W + x)] = std::clamp(std::nearbyint(s), -2048.0, 2047.0);
                    }
                m.run(coeffs.data(), got.data());
                for (int i = 0; i < n; ++i) {
                    // Both sides are whole numbers, so the int conversion for the peak loses
                    // nothing.
                    const double e = got[size_t(i)] - ideal[size_t(i)];
                    errorSum[size_t(i)] += e;
                    squareSum[size_t(i)] += e * e;
                    peak = std::max(peak, int(std::fabs(e)));
                }
            }
            double totalError = 0, totalSquare = 0, worstSquare = 0, worstMean = 0;
            for (int i = 0; i < n; ++i) {
                totalError += errorSum[size_t(i)];
                totalSquare += squareSum[size_t(i)];
                worstSquare = std::max(worstSquare, squareSum[size_t(i)] / kBlocks);
                // The absolute value is taken after summing, so errors of +1 and -1 cancel and
                // only a bias remains.
                worstMean = std::max(worstMean, std::fabs(errorSum[size_t(i)]) / kBlocks);
            }
            // The number of samples, not of blocks: 2500 * 64 = 160000 for an 8x8 member.
            const double blocks = double(kBlocks) * n;
            SCOPED_TRACE(::testing::Message() << m.name << " range -" << range.low << ".." << range.high
                                              << " sign " << sign);
            EXPECT_LE(peak, 1);
            // With a peak of 1, this allows at most 150 of the 2500 blocks to be off at one
            // position.
            EXPECT_LE(worstSquare, 0.06);
            EXPECT_LE(totalSquare / blocks, 0.02);
            EXPECT_LE(worstMean, 0.015);
            EXPECT_LE(std::fabs(totalError) / blocks, 0.0015);
        }
    }
}

// The range is half-open and must match the length of the list: a seventh member would go untested
// until the 6 is raised.
INSTANTIATE_TEST_SUITE_P(FullSizeMembers, Ieee1180Accuracy, ::testing::Range<size_t>(0, 6),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             // The name points to a string literal, so it outlives the temporary
                             // vector.
                             return fullSizeMembers()[info.param].name;
                         });

}  // namespace
}  // namespace vantorix::decoder
