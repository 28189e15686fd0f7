/*
 * Tests the loaders that turn 16 samples from each of three integer planes into two blocks of
 * eight float lanes per channel, with and without the knee curve. Samples are written into guarded
 * buffers, loaded once, and each lane is compared with a value computed from the same samples in
 * scalar code. The guard pages check the extent of the reads at the same time: an access outside
 * the 16 samples on the guarded side faults instead of passing unnoticed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "colour/PlaneBlockLoader.h"
#include "tests/colour/ScalarKnee.h"
#include "tests/support/GuardedBuffer.h"

namespace vantorix::colour {
namespace {

using test::GuardedBuffer;
using test::sameFloat;

// Three planes of exactly 16 samples each, placed against a guard page (after
// the last sample or before the first), so one sample too many faults.
struct GuardedSamples {
    // 32 bytes are 16 samples of two bytes. Each plane has a buffer of its own, so an overread in
    // one cannot land in another.
    explicit GuardedSamples(GuardedBuffer::Placement placement)
        : yBuffer(32, placement), c1Buffer(32, placement), c2Buffer(32, placement) {}
    uint16_t* y() { return yBuffer.as<uint16_t>(); }
    int16_t* c1() { return c1Buffer.as<int16_t>(); }
    int16_t* c2() { return c2Buffer.as<int16_t>(); }
    GuardedBuffer yBuffer, c1Buffer, c2Buffer;
};

void expectLanes(const simd::Float8& v, const float (&expected)[8], const char* what) {
    float lanes[8];
    simd::store(lanes, v);
    for (int j = 0; j < 8; ++j)
        EXPECT_TRUE(sameFloat(lanes[j], expected[j])) << what << " lane " << j << ": " << lanes[j] << " vs "
                                                      << expected[j];
}

// Expected blocks from the samples, with optional per-channel forms.
template <class LumaForm, class ChromaForm>
void expectBlocks(const PixelBlock& first8, const PixelBlock& last8, const uint16_t* y, const int16_t* c1,
                  const int16_t* c2, LumaForm luma, ChromaForm chroma) {
    // Block b covers samples 8b to 8b + 7, so lane 3 of the second block must come from sample 11.
    const PixelBlock* blocks[2] = {&first8, &last8};
    for (int b = 0; b < 2; ++b) {
        float ey[8], ec1[8], ec2[8];
        for (int j = 0; j < 8; ++j) {
            ey[j] = luma(float(y[8 * b + j]));
            ec1[j] = chroma(float(c1[8 * b + j]));
            ec2[j] = chroma(float(c2[8 * b + j]));
        }
        expectLanes(blocks[b]->channel[0], ey, b ? "last8 Y" : "first8 Y");
        expectLanes(blocks[b]->channel[1], ec1, b ? "last8 C1" : "first8 C1");
        expectLanes(blocks[b]->channel[2], ec2, b ? "last8 C2" : "first8 C2");
    }
}

// The threshold of 3000 lies inside the Y values of fillExtremes, so both luma segments run: 2048
// gives 0.9 * 2048 + 12 = 1855.2, and 4095 takes the quadratic segment to about 3793.7.
const KneeCurve kCurve{0.9f, 12.0f, -4.0e-5f, 1.1f, -40.0f, 3000.0f, 6.0f};

void fillExtremes(uint16_t* y, int16_t* c1, int16_t* c2, uint32_t seed) {
    const uint16_t yValues[] = {0, 1, 2047, 2048, 4095, 32767, 32768, 65534, 65535};
    // -32768 has no positive counterpart in 16 bits, so a magnitude taken before the conversion to
    // float would go wrong on it.
    const int16_t cValues[] = {-32768, -32767, -2048, -1, 0, 1, 2047, 32766, 32767};
    std::mt19937 rng(seed);
    for (int j = 0; j < 16; ++j) {
        y[j] = yValues[rng() % 9];
        c1[j] = cValues[rng() % 9];
        c2[j] = int16_t(rng());
    }
    // Set after the random draw so that every seed has them. 65535 read as signed would become -1,
    // and the last C2 sample sits in the final lane of the second block.
    y[0] = 65535;
    c1[0] = -32768;
    c2[15] = 32767;
}

TEST(PlaneBlockLoader, ConvertsSamplesExactlyAndReadsSixteenPerPlane) {
    // One placement catches reads past the last sample, the other reads before the first; a single
    // buffer can guard only one side.
    for (auto placement : {GuardedBuffer::Placement::AgainstEnd, GuardedBuffer::Placement::AgainstStart}) {
        GuardedSamples s(placement);
        for (uint32_t seed = 0; seed < 50; ++seed) {
            fillExtremes(s.y(), s.c1(), s.c2(), seed);
            PixelBlock first8, last8;
            loadPlaneBlock(&first8, &last8, s.y(), s.c1(), s.c2());
            // The plain loader must return the integers unchanged: every 16-bit value fits a float
            // exactly, so the comparison needs no tolerance.
            const auto same = [](float x) { return x; };
            expectBlocks(first8, last8, s.y(), s.c1(), s.c2(), same, same);
        }
    }
}

// Puts the extremes in all 16 positions, whereas the random fill reaches a given lane with them
// only by chance.
TEST(PlaneBlockLoader, ExtremeSamples) {
    GuardedSamples s(GuardedBuffer::Placement::AgainstEnd);
    for (int j = 0; j < 16; ++j) {
        s.y()[j] = 65535;
        s.c1()[j] = -32768;
        s.c2()[j] = 32767;
    }
    PixelBlock first8, last8;
    loadPlaneBlock(&first8, &last8, s.y(), s.c1(), s.c2());
    float lanes[8];
    for (const PixelBlock* b : {&first8, &last8}) {
        simd::store(lanes, b->channel[0]);
        for (float v : lanes) EXPECT_EQ(v, 65535.0f);
        simd::store(lanes, b->channel[1]);
        for (float v : lanes) EXPECT_EQ(v, -32768.0f);
        simd::store(lanes, b->channel[2]);
        for (float v : lanes) EXPECT_EQ(v, 32767.0f);
    }
}

// Y goes through the luma form and both colour-difference channels through the chroma form, all
// from one parameter set; mixing up the forms would show in the lanes.
TEST(PlaneBlockLoader, CurveLoaderBendsEveryChannelOfBothBlocks) {
    const KneeCurveParams params = makeKneeCurveParams(kCurve);
    for (auto placement : {GuardedBuffer::Placement::AgainstEnd, GuardedBuffer::Placement::AgainstStart}) {
        GuardedSamples s(placement);
        for (uint32_t seed = 0; seed < 50; ++seed) {
            fillExtremes(s.y(), s.c1(), s.c2(), seed);
            PixelBlock first8, last8;
            loadPlaneBlockCurve(&first8, &last8, s.y(), s.c1(), s.c2(), &params);
            expectBlocks(
                first8, last8, s.y(), s.c1(), s.c2(), [](float x) { return test::reference::kneeLuma(x, kCurve); },
                [](float x) { return test::reference::kneeChroma(x, kCurve); });
        }
    }
}

TEST(PlaneBlockLoader, CurveLoaderWithIdentityCurvesEqualsPlainLoader) {
    // Identity luma form (slopes 1) and identity chroma form (highSlope 0.5,
    // the rest 0) can only be had together with highSlope = 1 for luma, so
    // check each channel against the plain loader under its own identity.
    const KneeCurve lumaIdentity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 100.0f, 0.0f};
    // 0.5 is the chroma identity slope because that form scales by 4 and then by 0.5: 4 * 0.5 *
    // 0.5 = 1.
    const KneeCurve chromaIdentity{0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f};
    GuardedSamples s(GuardedBuffer::Placement::AgainstEnd);
    for (uint32_t seed = 0; seed < 20; ++seed) {
        fillExtremes(s.y(), s.c1(), s.c2(), seed);
        PixelBlock plain[2], viaLuma[2], viaChroma[2];
        loadPlaneBlock(&plain[0], &plain[1], s.y(), s.c1(), s.c2());
        const KneeCurveParams lp = makeKneeCurveParams(lumaIdentity);
        const KneeCurveParams cp = makeKneeCurveParams(chromaIdentity);
        // Only channel 0 of this result is compared. Its chroma channels are bent: a sample of 5
        // becomes (4 * 5 + 100) * 0.5 = 60.
        loadPlaneBlockCurve(&viaLuma[0], &viaLuma[1], s.y(), s.c1(), s.c2(), &lp);
        loadPlaneBlockCurve(&viaChroma[0], &viaChroma[1], s.y(), s.c1(), s.c2(), &cp);
        for (int b = 0; b < 2; ++b) {
            float a[8], c[8];
            simd::store(a, plain[b].channel[0]);
            simd::store(c, viaLuma[b].channel[0]);
            // Y can be compared by bits, since a zero sample converts to +0 and the luma identity
            // leaves it +0.
            EXPECT_EQ(std::memcmp(a, c, sizeof a), 0) << "Y block " << b;
            for (int ch = 1; ch < 3; ++ch) {
                simd::store(a, plain[b].channel[ch]);
                simd::store(c, viaChroma[b].channel[ch]);
                for (int j = 0; j < 8; ++j) EXPECT_EQ(a[j], c[j]) << "channel " << ch << " block " << b;  // 0 → +0
            }
        }
    }
}

}  // namespace
}  // namespace vantorix::colour
