// applyLut3D against its scalar statement, bit for bit on every lane, with
// the table against a guard page on either side (a node read outside the
// table faults); worked grid positions, clamps, ties and cases by hand.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <memory>
#include <vector>

#include "finishing/Lut3D.h"
#include "tests/finishing/ColourTestSupport.h"
#include "tests/support/GuardedBuffer.h"

namespace vantorix::test {
namespace {

using finishing::applyLut3D;

size_t nodeIndex(int n, int r, int g, int b) { return ((size_t(r) * n + g) * n + b) * 3; }

// N³ nodes of three f32, exactly filling a buffer that ends (or starts)
// against an inaccessible page.
class Lut3DTable {
public:
    Lut3DTable(int n, GuardedBuffer::Placement placement)
        : n_(n), buffer_(size_t(n) * n * n * 3 * sizeof(float), placement) {}

    int n() const { return n_; }
    float* data() { return buffer_.as<float>(); }
    float* node(int r, int g, int b) { return data() + nodeIndex(n_, r, g, b); }

    void fillRandom(ColourRandom& random, bool specials) {
        const size_t count = size_t(n_) * n_ * n_ * 3;
        for (size_t i = 0; i < count; ++i)
            data()[i] = specials && random.chance(64) ? random.special() : random.uniform(-0.5f, 1.5f);
    }
    void fillIdentity() {
        const float step = float(n_ - 1);
        for (int r = 0; r < n_; ++r)
            for (int g = 0; g < n_; ++g)
                for (int b = 0; b < n_; ++b) {
                    float* p = node(r, g, b);
                    p[0] = float(r) / step, p[1] = float(g) / step, p[2] = float(b) / step;
                }
    }

private:
    int n_;
    GuardedBuffer buffer_;
};

// The kernel over whole blocks of pixels.
std::vector<Rgb> runKernel(const std::vector<Rgb>& in, const float* lut, int n) {
    std::vector<Rgb> out(in.size());
    for (size_t i = 0; i < in.size(); i += 8) fromBlock(applyLut3D(toBlock(&in[i]), lut, n), &out[i]);
    return out;
}

// A channel at node i plus fraction j/8 of a cell; exact when N − 1 is a power
// of two, so fractions tie as often as j does.
float gridValue(ColourRandom& random, int n) {
    const int i = random.pick(n - 1);
    const int j = random.pick(random.chance(2) ? 3 : 8);
    return (float(i) + float(j) * 0.125f) / float(n - 1);
}

Rgb lutColour(ColourRandom& random, int n) {
    switch (random.pick(4)) {
        case 0: return random.colour();
        case 1: return {random.uniform(-0.1f, 1.1f), random.uniform(-0.1f, 1.1f), random.uniform(-0.1f, 1.1f)};
        default: {
            Rgb p = {gridValue(random, n), gridValue(random, n), gridValue(random, n)};
            // Copy one channel's value (and so its fraction) to another.
            switch (random.pick(5)) {
                case 0: p.g = p.r; break;
                case 1: p.b = p.g; break;
                case 2: p.r = p.b; break;
                case 3: p.g = p.b = p.r; break;
                default: break;
            }
            return p;
        }
    }
}

struct Lut3DCase {
    int n;
    GuardedBuffer::Placement placement;
};

class Lut3DStatement : public ::testing::TestWithParam<Lut3DCase> {};

TEST_P(Lut3DStatement, MatchesTheScalarStatementOnEveryLane) {
    const Lut3DCase param = GetParam();
    Lut3DTable table(param.n, param.placement);
    ColourRandom random(401 + uint32_t(param.n));
    for (int round = 0; round < 40; ++round) {
        if (round == 0) {
            table.fillIdentity();
        } else if (round % 4 == 0 || round == 1) {
            table.fillRandom(random, round % 8 == 0);
        }
        std::vector<Rgb> in(8 * 256), want(in.size());
        for (Rgb& p : in) p = lutColour(random, param.n);
        for (size_t i = 0; i < in.size(); ++i) want[i] = reference::applyLut3D(in[i], table.data(), param.n);
        const std::vector<Rgb> got = runKernel(in, table.data(), param.n);
        ASSERT_TRUE(sameOutputs(flatten(got), flatten(want), [&](size_t k) { return describeRgb(in[k / 3]); }))
            << "N = " << param.n << ", round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Lut3DStatement,
    ::testing::Values(Lut3DCase{2, GuardedBuffer::Placement::AgainstEnd}, Lut3DCase{2, GuardedBuffer::Placement::AgainstStart},
                      Lut3DCase{3, GuardedBuffer::Placement::AgainstEnd}, Lut3DCase{5, GuardedBuffer::Placement::AgainstStart},
                      Lut3DCase{7, GuardedBuffer::Placement::AgainstEnd}, Lut3DCase{17, GuardedBuffer::Placement::AgainstEnd},
                      Lut3DCase{17, GuardedBuffer::Placement::AgainstStart}, Lut3DCase{33, GuardedBuffer::Placement::AgainstEnd},
                      Lut3DCase{33, GuardedBuffer::Placement::AgainstStart}, Lut3DCase{65, GuardedBuffer::Placement::AgainstEnd}),
    [](const ::testing::TestParamInfo<Lut3DCase>& info) {
        return "N" + std::to_string(info.param.n) +
               (info.param.placement == GuardedBuffer::Placement::AgainstEnd ? "AgainstEnd" : "AgainstStart");
    });

// An input on the grid yields its node exactly (all fractions 0, case 0).
TEST(Lut3D, GridPointsYieldTheirNodes) {
    ColourRandom random(402);
    for (int n : {2, 17, 33}) {
        Lut3DTable table(n, GuardedBuffer::Placement::AgainstEnd);
        table.fillRandom(random, false);
        std::vector<Rgb> in(8 * 64);
        std::vector<int> nodes(in.size() * 3);
        for (size_t i = 0; i < in.size(); ++i) {
            int* k = &nodes[i * 3];
            for (int c = 0; c < 3; ++c) k[c] = random.pick(n - 1);
            in[i] = {float(k[0]) / float(n - 1), float(k[1]) / float(n - 1), float(k[2]) / float(n - 1)};
        }
        const std::vector<Rgb> got = runKernel(in, table.data(), n);
        for (size_t i = 0; i < in.size(); ++i) {
            const float* want = table.node(nodes[i * 3], nodes[i * 3 + 1], nodes[i * 3 + 2]);
            EXPECT_EQ(got[i].r, want[0]) << "N = " << n << " " << describeRgb(in[i]);
            EXPECT_EQ(got[i].g, want[1]);
            EXPECT_EQ(got[i].b, want[2]);
        }
    }
}

// White and everything above 0.9999 falls just short of the last node: for
// N = 17, 33, 65 at 15.9983997, 31.9967995, 63.9935989 on each axis.
TEST(Lut3D, WhiteFallsShortOfTheLastNode) {
    struct Case {
        int n;
        float fraction;  // of the position above N − 2
    };
    const Case cases[] = {{17, 0.9983997f}, {33, 0.9967995f}, {65, 0.9935989f}};
    for (const Case& c : cases) {
        Lut3DTable table(c.n, GuardedBuffer::Placement::AgainstEnd);
        std::memset(table.data(), 0, size_t(c.n) * c.n * c.n * 3 * sizeof(float));
        float* below = table.node(c.n - 2, c.n - 2, c.n - 2);
        float* last = table.node(c.n - 1, c.n - 1, c.n - 1);
        below[0] = 1.0f;  // R carries the lower node's weight, G the last node's
        last[1] = 1.0f;
        const std::vector<Rgb> in = {{1, 1, 1}, {2, 2, 2}, {kInf, kInf, kInf}, {kNaN, kNaN, kNaN},
                                     {0.9999f, 0.9999f, 0.9999f}, {1e30f, 1.5f, 1.0f}, {1, 1, 1}, {1, 1, 1}};
        const std::vector<Rgb> got = runKernel(in, table.data(), c.n);
        for (size_t i = 0; i < in.size(); ++i) {
            EXPECT_NEAR(got[i].g, c.fraction, 1e-6f) << "N = " << c.n << " " << describeRgb(in[i]);
            EXPECT_EQ(got[i].r, 1.0f - got[i].g) << "N = " << c.n << ": w0 = 1 − f, w3 = f";
            EXPECT_EQ(got[i].b, 0.0f);
            EXPECT_EQ(got[i].g, got[0].g) << "every input above 0.9999 acts as 0.9999";
        }
    }
}

// Inputs clamp minimum first: below zero (−0 too) reads as 0, NaN and
// anything over 0.9999 as 0.9999.
TEST(Lut3D, InputsAreClampedMinimumFirst) {
    ColourRandom random(403);
    Lut3DTable table(9, GuardedBuffer::Placement::AgainstStart);
    table.fillRandom(random, false);
    const float top = 0.9999f;
    const std::vector<Rgb> in = {{-1.0f, -0.0f, -kInf}, {0, 0, 0}, {kNaN, 2.0f, kInf}, {top, top, top},
                                 {-0.0f, kNaN, 0.5f},   {0, top, 0.5f}, {-1e-45f, 1.0f, 0.25f}, {0, top, 0.25f}};
    const std::vector<Rgb> got = runKernel(in, table.data(), 9);
    for (int i = 0; i < 8; i += 2) {
        EXPECT_EQ(reference::canonicalBits(got[i].r), reference::canonicalBits(got[i + 1].r)) << describeRgb(in[i]);
        EXPECT_EQ(reference::canonicalBits(got[i].g), reference::canonicalBits(got[i + 1].g)) << describeRgb(in[i]);
        EXPECT_EQ(reference::canonicalBits(got[i].b), reference::canonicalBits(got[i + 1].b)) << describeRgb(in[i]);
    }
}

// An identity table returns each clamped input to within rounding.
TEST(Lut3D, IdentityTableReturnsTheClampedInput) {
    ColourRandom random(404);
    for (int n : {2, 17, 33, 65}) {
        Lut3DTable table(n, GuardedBuffer::Placement::AgainstEnd);
        table.fillIdentity();
        std::vector<Rgb> in(8 * 128);
        for (Rgb& p : in) p = {random.uniform(-0.2f, 1.2f), random.uniform(-0.2f, 1.2f), random.uniform(-0.2f, 1.2f)};
        const std::vector<Rgb> got = runKernel(in, table.data(), n);
        auto clamped = [](float x) { return x > 0.9999f ? 0.9999f : x < 0.0f ? 0.0f : x; };
        for (size_t i = 0; i < in.size(); ++i) {
            EXPECT_NEAR(got[i].r, clamped(in[i].r), 1e-6f) << "N = " << n;
            EXPECT_NEAR(got[i].g, clamped(in[i].g), 1e-6f) << "N = " << n;
            EXPECT_NEAR(got[i].b, clamped(in[i].b), 1e-6f) << "N = " << n;
        }
    }
}

// With N = 2 the table is one cube; each pixel is interpolated in the
// tetrahedron of its ordering, here worked out per case from the corners.
TEST(Lut3D, SingleCubeTetrahedraByHand) {
    Lut3DTable table(2, GuardedBuffer::Placement::AgainstEnd);
    // Corner (r, g, b) holds (1 + r + 2g + 4b, 10·(1 + r) + g·b, 100·b + r·g): not linear.
    for (int r = 0; r < 2; ++r)
        for (int g = 0; g < 2; ++g)
            for (int b = 0; b < 2; ++b) {
                float* p = table.node(r, g, b);
                p[0] = float(1 + r + 2 * g + 4 * b), p[1] = float(10 * (1 + r) + g * b), p[2] = float(100 * b + r * g);
            }
    auto n = [&](int r, int g, int b, int c) { return table.node(r, g, b)[c]; };
    struct Case {
        const char* name;
        Rgb in;           // dyadic: the fractions are the inputs
        int v1[3], v2[3];  // the path's second and third nodes
        float w[4];
    };
    const Case cases[] = {
        {"R > G > B", {0.5f, 0.25f, 0.125f}, {1, 0, 0}, {1, 1, 0}, {0.5f, 0.25f, 0.125f, 0.125f}},
        {"B > R > G", {0.5f, 0.25f, 0.75f}, {0, 0, 1}, {1, 0, 1}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"G > B > R", {0.125f, 0.75f, 0.5f}, {0, 1, 0}, {0, 1, 1}, {0.25f, 0.25f, 0.375f, 0.125f}},
        {"R > B > G", {0.75f, 0.125f, 0.5f}, {1, 0, 0}, {1, 0, 1}, {0.25f, 0.25f, 0.375f, 0.125f}},
        {"G > R > B", {0.5f, 0.75f, 0.25f}, {0, 1, 0}, {1, 1, 0}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"B > G > R", {0.125f, 0.5f, 0.875f}, {0, 0, 1}, {0, 1, 1}, {0.125f, 0.375f, 0.375f, 0.125f}},
        // fR = fG > fB: case 1, path G, R, B, with w1 = 0.
        {"R = G > B", {0.5f, 0.5f, 0.25f}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.0f, 0.25f, 0.25f}},
        {"R = G = B", {0.25f, 0.25f, 0.25f}, {0, 0, 1}, {0, 1, 1}, {0.75f, 0.0f, 0.0f, 0.25f}},
    };
    std::vector<Rgb> in;
    for (const Case& c : cases) in.push_back(c.in);
    // Every case in every lane position.
    for (int rotation = 0; rotation < 8; ++rotation) {
        std::vector<Rgb> block(8);
        for (int i = 0; i < 8; ++i) block[i] = in[(i + rotation) % 8];
        const std::vector<Rgb> got = runKernel(block, table.data(), 2);
        for (int i = 0; i < 8; ++i) {
            const Case& c = cases[(i + rotation) % 8];
            for (int ch = 0; ch < 3; ++ch) {
                const float want = ((c.w[0] * n(0, 0, 0, ch) + c.w[1] * n(c.v1[0], c.v1[1], c.v1[2], ch)) +
                                    c.w[2] * n(c.v2[0], c.v2[1], c.v2[2], ch)) +
                                   c.w[3] * n(1, 1, 1, ch);
                EXPECT_EQ(reference::channel(got[i], ch), want) << c.name << " channel " << ch << " lane " << i;
            }
        }
    }
}

// The node of a zero weight is still read and multiplied: a NaN there turns
// the result into NaN, for every tie pattern of the fractions.
TEST(Lut3D, ZeroWeightNodesAreStillRead) {
    struct Case {
        const char* name;
        Rgb in;
        int zeroNode[3];
    };
    const Case cases[] = {
        {"fR = fG > fB (case 1)", {0.5f, 0.5f, 0.25f}, {0, 1, 0}},
        {"fR > fG = fB (case 4)", {0.5f, 0.25f, 0.25f}, {1, 0, 1}},
        {"fG = fB > fR (case 2)", {0.25f, 0.5f, 0.5f}, {0, 0, 1}},
        {"fR = fB > fG (case 4)", {0.5f, 0.25f, 0.5f}, {1, 0, 0}},
        {"fR = fG < fB (case 2)", {0.25f, 0.25f, 0.5f}, {0, 1, 1}},
        {"fR = fB < fG (case 1)", {0.25f, 0.5f, 0.25f}, {1, 1, 0}},
        {"all equal (case 0)", {0.5f, 0.5f, 0.5f}, {0, 0, 1}},
        {"all equal (case 0), V2", {0.5f, 0.5f, 0.5f}, {0, 1, 1}},
        {"on the grid: V3", {0.0f, 0.0f, 0.0f}, {1, 1, 1}},
    };
    ColourRandom random(405);
    for (const Case& c : cases) {
        Lut3DTable table(3, GuardedBuffer::Placement::AgainstEnd);
        table.fillRandom(random, false);
        // Inputs in the cell of node (1, 0, 1) and up, fractions as given:
        // x = (i + f) / 2 with i = 1 for R and B, 0 for G.
        const Rgb cellIn = {(1 + c.in.r) * 0.5f, c.in.g * 0.5f, (1 + c.in.b) * 0.5f};
        std::vector<Rgb> in(8, cellIn);
        // A lane in the cell of node (0, 1, 0), fR > fG > fB: its path
        // (0, 1, 0), (1, 1, 0), (1, 2, 0), (1, 2, 1) meets no poisoned node.
        in[2] = {0.25f, 0.625f, 0.0625f};
        std::vector<Rgb> got = runKernel(in, table.data(), 3);
        EXPECT_FALSE(std::isnan(got[0].r)) << c.name;
        float* poisoned = table.node(1 + c.zeroNode[0], c.zeroNode[1], 1 + c.zeroNode[2]);
        poisoned[0] = poisoned[1] = poisoned[2] = kNaN;
        got = runKernel(in, table.data(), 3);
        for (int i = 0; i < 8; ++i) {
            if (i == 2) continue;
            EXPECT_TRUE(std::isnan(got[i].r) && std::isnan(got[i].g) && std::isnan(got[i].b)) << c.name << " lane " << i;
        }
        EXPECT_FALSE(std::isnan(got[2].r)) << c.name;
    }
}

// At the largest size, N = 894, the last node's index ((893·894 + 893)·894 +
// 893)·3 = 2143550949 still fits 32 bits. The table (8.6 GB) is mapped
// without backing: only the pages written here hold anything.
TEST(Lut3D, LargestSizeIndexesTheFarCorner) {
    const int n = 894;
    const size_t bytes = size_t(n) * n * n * 3 * sizeof(float);
    void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) GTEST_SKIP() << "cannot map " << bytes << " bytes";
    float* lut = static_cast<float*>(mapping);
    float* below = lut + nodeIndex(n, n - 2, n - 2, n - 2);
    float* last = lut + nodeIndex(n, n - 1, n - 1, n - 1);
    below[0] = 1.0f, below[1] = 2.0f, below[2] = 3.0f;
    last[0] = 4.0f, last[1] = 5.0f, last[2] = 6.0f;
    const std::vector<Rgb> in(8, Rgb{1, 1, 1});
    const std::vector<Rgb> got = runKernel(in, lut, n);
    const Rgb want = reference::applyLut3D({1, 1, 1}, lut, n);
    for (const Rgb& p : got) {
        EXPECT_EQ(p.r, want.r);
        EXPECT_EQ(p.g, want.g);
        EXPECT_EQ(p.b, want.b);
    }
    // Position 893·0.9999 = 892.91068: 0.0893·node(892, …) + 0.9107·node(893, …).
    EXPECT_NEAR(want.b, 0.0893152f * 3 + 0.9106848f * 6, 1e-4f);
    munmap(mapping, bytes);
}

}  // namespace
}  // namespace vantorix::test
