// Making, copying, moving, calling and destroying oriented copies allocates
// nothing, for every kind the module hands out (a kernel address, the
// interleaved and the planar bindings, and the empty callable), whether made
// in this program or through the shipped module loaded by path.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "tests/support/ModuleLoader.h"
#include "tests/transforms/CountingAllocator.h"
#include "tests/transforms/OrientedCopyReference.h"
#include "transforms/TransformServices.h"

namespace vantorix::transforms {
namespace {

struct Request {
    const char* what;
    ResourceFormat format;
    uint32_t rotation, flip;
};
const Request kRequests[] = {
    {"4-byte kernel", ResourceFormat::RgbaU8, 1, 0},
    {"4-byte kernel, mirror", ResourceFormat::BgraU8, 5, 1},
    {"empty", ResourceFormat::RgbaU8, 0, 0},
    {"interleaved binding", ResourceFormat::RgbaF16, 3, 2},
    {"planar binding", ResourceFormat::RgbF32Planar, 1, 1},
    {"unknown code binding", static_cast<ResourceFormat>(7), 2, 0},
};

// Makes, copies, moves, assigns, calls and destroys the callable of every
// request with `make`, counting this thread's allocations over all of it.
template <class Make>
size_t allocationsOfTheWholeLife(Make make) {
    std::vector<uint8_t> src(16 * 9 * 16, 0x11), dst(16 * 9 * 16);
    const size_t before = test::allocationsOnThisThread();
    for (const Request& r : kRequests) {
        const Orientation o = test::orientation(r.rotation, r.flip);
        OrientedCopy made = make(r.format, o);
        OrientedCopy copied(made);
        OrientedCopy moved(std::move(copied));
        OrientedCopy assigned;
        assigned = made;
        assigned = std::move(moved);
        if (assigned) assigned(0, 9, src.data(), dst.data(), 16, 9);
        if (made) made(2, 3, src.data(), dst.data(), 16, 9);
    }
    return test::allocationsOnThisThread() - before;
}

TEST(OrientedCopyAllocation, TheCounterSeesAllocations) {
    const size_t before = test::allocationsOnThisThread();
    int* volatile p = new int(3);
    delete p;
    const std::vector<int> v(100);
    // A callable too large for the function object's own storage.
    const std::vector<int>* pv = &v;
    const std::function<size_t()> large = [pv, a = size_t(1), b = size_t(2)] { return pv->size() + a + b; };
    EXPECT_EQ(large(), 103u);
    EXPECT_EQ(test::allocationsOnThisThread() - before, 3u);
}

TEST(OrientedCopyAllocation, NoneForMakingCopyingAndCalling) {
    EXPECT_EQ(allocationsOfTheWholeLife([](ResourceFormat f, const Orientation& o) { return makeOrientedCopy(f, o); }),
              0u);
}

TEST(OrientedCopyAllocation, NoneThroughTheLoadedModule) {
    test::LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    Vantorix* services = module.services();
    EXPECT_EQ(allocationsOfTheWholeLife(
                  [services](ResourceFormat f, const Orientation& o) { return services->makeOrientedCopy(f, o); }),
              0u);
}

// The services operation of the shipped module hands out the same choices
// and copies as the tables say.
TEST(OrientedCopyModule, MakeOrientedCopyIsReachable) {
    test::LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    Vantorix* services = module.services();
    std::mt19937 rng(8);
    constexpr int kWidth = 37, kHeight = 19;
    for (const test::FormatLayout& layout : test::formatLayouts()) {
        for (const uint32_t rotation : {0u, 1u, 2u, 3u, 6u})
            for (const uint32_t flip : {0u, 1u, 2u, 3u, 6u}) {
                SCOPED_TRACE(testing::Message() << layout.name << ", rotation " << rotation << ", flip " << flip);
                const OrientedCopy copy = services->makeOrientedCopy(layout.format, test::orientation(rotation, flip));
                const test::Choice want = test::choiceOf(layout.format, rotation, flip);
                ASSERT_EQ(bool(copy), want.has_value());
                if (!copy) continue;
                const size_t bytes = layout.unitBytes == 0 ? size_t(kWidth) * kHeight * 16
                                                           : test::imageBytes(layout, kWidth, kHeight);
                const test::SourceImage src(bytes, rng);
                test::PaddedOutput actual = test::makeDestination(bytes), expected = test::makeDestination(bytes);
                copy(0, kHeight, src.data(), actual.data(), kWidth, kHeight);
                test::reference::orientedCopy(layout, *want, 0, kHeight, src.data(), expected.data(), kWidth, kHeight);
                EXPECT_TRUE(test::samePaddedOutput(actual, expected, std::max(1u, layout.unitBytes)));
            }
    }
}

}  // namespace
}  // namespace vantorix::transforms
