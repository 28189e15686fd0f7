// The 8-lane inverse transforms against the 4-lane members they stand in
// for (kept as the plain reference), bit for bit: every output sample and
// every byte around the outputs, on the IEEE 1180 inputs of each block size
// and on structured random blocks, with the scale rows of every use and
// random rows. The two blocks of a pair member get different blocks, each
// against a guard page.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decoder/InverseTransform.h"
#include "decoder/InverseTransformLanes8.h"
#include "tests/decoder/CoefficientPatterns.h"
#include "tests/decoder/Ieee1180Inputs.h"
#include "tests/support/GuardedBuffer.h"
#include "tests/support/PaddedOutput.h"

namespace vantorix::decoder {
namespace {

using test::GuardedBuffer;
using test::PaddedOutput;
using test::samePaddedOutput;

// One 8-lane member: the block shape, how many blocks it transforms, where
// their outputs go, and the scale rows it is used with.
struct Case {
    const char* name;
    int U, H;         // frequencies (index u * H + v); the outputs are U wide, H high
    int blocks;       // 1, or 2 for a pair member
    bool sideBySide;  // the pair's outputs are the two halves of one row (the luma pair)
    bool luma;
    std::vector<std::pair<CodingProfile, DecodeScale>> uses;  // empty: no scale rows
    // The new member on blocks b[0], b[1] into outputs o[0], o[1].
    std::function<void(void* const* o, int32_t stride, const int16_t* const* b, const float* h, const float* v)>
        wide;
    // The 4-lane member on one block.
    std::function<void(void* o, int32_t stride, const int16_t* b, const float* h, const float* v)> reference;
};

const std::vector<Case>& cases() {
    using P = CodingProfile;
    using S = DecodeScale;
    static const std::vector<Case> list = {
        {"Multi8x8", 8, 8, 1, false, true, {{P::MultiStream8x8, S::Full}, {P::MultiStream12x12, S::Half},
                                            {P::MultiStream12x6, S::Half}},
         [](void* const* o, int32_t s, const int16_t* const* b, const float* h, const float* v) {
             inverseTransform8x8Lanes8(static_cast<uint16_t*>(o[0]), s, b[0], h, v);
         },
         [](void* o, int32_t s, const int16_t* b, const float* h, const float* v) {
             inverseTransform8x8(static_cast<uint16_t*>(o), s, b, h, v);
         }},
        {"Multi8x4Pair", 8, 4, 2, false, false, {{P::MultiStream8x8, S::Full}, {P::MultiStream12x12, S::Half},
                                                  {P::MultiStream12x6, S::Half}},
         [](void* const* o, int32_t s, const int16_t* const* b, const float* h, const float* v) {
             inverseTransformPair8x4Lanes8(static_cast<int16_t*>(o[0]), static_cast<int16_t*>(o[1]), s, b[0], b[1], h,
                                           v);
         },
         [](void* o, int32_t s, const int16_t* b, const float* h, const float* v) {
             inverseTransform8x4(static_cast<int16_t*>(o), s, b, h, v);
         }},
        {"Multi12x12Pair", 12, 12, 2, true, true, {{P::MultiStream12x12, S::Full}},
         [](void* const* o, int32_t s, const int16_t* const* b, const float* h, const float* v) {
             inverseTransformPair12x12Lanes8(static_cast<uint16_t*>(o[0]), s, b[0], b[1], h, v);
         },
         [](void* o, int32_t s, const int16_t* b, const float* h, const float* v) {
             inverseTransform12x12(static_cast<uint16_t*>(o), s, b, h, v);
         }},
        {"Multi12x6Pair", 12, 6, 2, false, false, {{P::MultiStream12x12, S::Full}},
         [](void* const* o, int32_t s, const int16_t* const* b, const float* h, const float* v) {
             inverseTransformPair12x6Lanes8(static_cast<int16_t*>(o[0]), static_cast<int16_t*>(o[1]), s, b[0], b[1],
                                            h, v);
         },
         [](void* o, int32_t s, const int16_t* b, const float* h, const float* v) {
             inverseTransform12x6(static_cast<int16_t*>(o), s, b, h, v);
         }},
        {"Single8x8", 8, 8, 1, false, true, {},
         [](void* const* o, int32_t s, const int16_t* const* b, const float*, const float*) {
             inverseTransformSingle8x8Lanes8(static_cast<uint16_t*>(o[0]), s, b[0]);
         },
         [](void* o, int32_t s, const int16_t* b, const float*, const float*) {
             inverseTransformSingle8x8(static_cast<uint16_t*>(o), s, b);
         }},
        {"Single8x4Pair", 8, 4, 2, false, false, {},
         [](void* const* o, int32_t s, const int16_t* const* b, const float*, const float*) {
             inverseTransformSinglePair8x4Lanes8(static_cast<int16_t*>(o[0]), static_cast<int16_t*>(o[1]), s, b[0],
                                                 b[1]);
         },
         [](void* o, int32_t s, const int16_t* b, const float*, const float*) {
             inverseTransformSingle8x4(static_cast<int16_t*>(o), s, b);
         }},
    };
    return list;
}

// The scale rows to try: those of every use, and random ones.
struct Rows {
    const float* h = nullptr;
    const float* v = nullptr;
};

std::vector<Rows> rowSets(const Case& c, std::vector<std::vector<float>>& storage) {
    if (c.uses.empty()) return {Rows{}};
    std::vector<Rows> sets;
    for (const auto& [profile, scale] : c.uses) {
        const TransformScaleRows rows = c.luma ? lumaScaleRows(profile, scale) : chromaScaleRows(profile, scale);
        sets.push_back({rows.horizontal, rows.vertical});
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> scale(-1.5f, 1.5f);
    storage.assign(2, std::vector<float>(12));
    for (auto& row : storage)
        for (float& f : row) f = scale(rng);
    sets.push_back({storage[0].data(), storage[1].data()});
    return sets;
}

// Runs both forms on the same blocks and compares everything they wrote.
class Comparison {
public:
    explicit Comparison(const Case& c) : c_(c) {
        const size_t count = size_t(c.U * c.H);
        for (int b = 0; b < 2; ++b) blocks_[b] = std::make_unique<GuardedBuffer>(2 * count);
        // One output per block, or one of both blocks' width for the luma pair.
        const int outputs = c.sideBySide ? 1 : c.blocks;
        const size_t width = size_t(c.U) * (c.sideBySide ? 2 : 1);
        for (int o = 0; o < outputs; ++o) {
            wide_.push_back(std::make_unique<PaddedOutput>(size_t(c.H), 2 * width, 0xa5, 16, 1, true));
            reference_.push_back(std::make_unique<PaddedOutput>(size_t(c.H), 2 * width, 0xa5, 16, 1, true));
        }
    }

    int16_t* block(int b) { return blocks_[b]->as<int16_t>(); }

    ::testing::AssertionResult check(Rows rows) {
        for (auto& o : wide_) o->reset();
        for (auto& o : reference_) o->reset();
        const int16_t* const b[2] = {block(0), block(1)};
        void* const o[2] = {wide_[0]->data(), wide_.size() > 1 ? wide_[1]->data() : nullptr};
        const int32_t stride = int32_t(wide_[0]->pitch());
        c_.wide(o, stride, b, rows.h, rows.v);
        for (int k = 0; k < c_.blocks; ++k) {
            uint8_t* out = c_.sideBySide ? reference_[0]->data() + 2 * size_t(c_.U) * size_t(k) : reference_[k]->data();
            c_.reference(out, stride, b[k], rows.h, rows.v);
        }
        for (size_t k = 0; k < wide_.size(); ++k)
            if (auto same = samePaddedOutput(*wide_[k], *reference_[k], 2); !same) return same << " (output " << k << ")";
        return ::testing::AssertionSuccess();
    }

private:
    const Case& c_;
    std::unique_ptr<GuardedBuffer> blocks_[2];
    std::vector<std::unique_ptr<PaddedOutput>> wide_, reference_;
};

class InverseTransformLanes8 : public ::testing::TestWithParam<size_t> {
protected:
    const Case& member() const { return cases()[GetParam()]; }
};

TEST_P(InverseTransformLanes8, MatchesTheFourLaneMemberOnIeee1180Inputs) {
    const Case& c = member();
    Comparison run(c);
    std::vector<std::vector<float>> storage;
    const auto bx = test::dctBasis(c.U), by = test::dctBasis(c.H);
    std::mt19937_64 rng(1180 + GetParam());
    const test::Ieee1180Range ranges[] = {{256, 255, 1}, {5, 5, 1}, {300, 300, 1},    {256, 255, -1},
                                          {5, 5, -1},    {300, 300, -1}, {2048, 2047, 1}, {2048, 2047, -1}};
    for (Rows rows : rowSets(c, storage))
        for (const test::Ieee1180Range& range : ranges)
            for (int trial = 0; trial < 200; ++trial) {
                for (int b = 0; b < c.blocks; ++b) test::ieee1180Coefficients(range, c.U, c.H, bx, by, rng, run.block(b));
                ASSERT_TRUE(run.check(rows)) << c.name << " range -" << range.low << ".." << range.high << " sign "
                                             << range.sign << " trial " << trial;
            }
}

TEST_P(InverseTransformLanes8, MatchesTheFourLaneMemberOnStructuredBlocks) {
    const Case& c = member();
    Comparison run(c);
    std::vector<std::vector<float>> storage;
    std::mt19937 rng(8 + unsigned(GetParam()));
    for (Rows rows : rowSets(c, storage))
        for (int p = 0; p < int(test::Pattern::count); ++p)
            for (int trial = 0; trial < 100; ++trial) {
                // The pair's blocks of different patterns, too.
                for (int b = 0; b < c.blocks; ++b)
                    test::fillPattern(test::Pattern((p + b * trial) % int(test::Pattern::count)), run.block(b), c.U,
                                      c.H, rng);
                ASSERT_TRUE(run.check(rows)) << c.name << " pattern " << p << " trial " << trial;
            }
}

// Blocks whose last two rows (v = H - 2, H - 1) are zero in none, one or
// both blocks, and blocks where a single entry of those rows is not: the
// members that leave out work for zero rows (the 12x6 pair) take both
// routes, and a single coefficient anywhere in those rows must not be
// missed.
TEST_P(InverseTransformLanes8, MatchesTheFourLaneMemberWhenTheLastRowsAreZero) {
    const Case& c = member();
    Comparison run(c);
    std::vector<std::vector<float>> storage;
    std::mt19937 rng(1206 + unsigned(GetParam()));
    auto clearLastRows = [&](int b) {
        for (int u = 0; u < c.U; ++u)
            for (int v = c.H - 2; v < c.H; ++v) run.block(b)[u * c.H + v] = 0;
    };
    for (Rows rows : rowSets(c, storage)) {
        for (int p = 0; p < int(test::Pattern::count); ++p)
            for (int cleared = 0; cleared < 4; ++cleared)
                for (int trial = 0; trial < 20; ++trial) {
                    for (int b = 0; b < c.blocks; ++b) {
                        test::fillPattern(test::Pattern(p), run.block(b), c.U, c.H, rng);
                        if (cleared & (1 << b)) clearLastRows(b);
                    }
                    ASSERT_TRUE(run.check(rows)) << c.name << " pattern " << p << " cleared " << cleared;
                }
        std::uniform_int_distribution<int> value(-2048, 2047);
        for (int b = 0; b < c.blocks; ++b)
            for (int u = 0; u < c.U; ++u)
                for (int v = c.H - 2; v < c.H; ++v) {
                    for (int k = 0; k < c.blocks; ++k) {
                        test::fillPattern(test::Pattern(u % int(test::Pattern::count)), run.block(k), c.U, c.H, rng);
                        clearLastRows(k);
                    }
                    for (int16_t single : {int16_t(1), int16_t(-1), int16_t(value(rng) | 1)}) {
                        run.block(b)[u * c.H + v] = single;
                        ASSERT_TRUE(run.check(rows)) << c.name << " block " << b << " u " << u << " v " << v;
                    }
                }
    }
}

INSTANTIATE_TEST_SUITE_P(Members, InverseTransformLanes8, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return cases()[info.param].name; });

}  // namespace
}  // namespace vantorix::decoder
