// The module as a host sees it: loaded by path, bound by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <thread>
#include <vector>

#include "support/ModuleLoader.h"

namespace vantorix {
namespace {

using test::LoadedModule;

TEST(ModuleEntry, ReturnsTheSameObjectAtEveryCall) {
    LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    // The first call fetches the bound function pointer, the second calls into the module.
    Vantorix* first = module.entry()();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(module.entry()(), first);
    EXPECT_EQ(module.entry()(), first);
}

TEST(ModuleEntry, ConcurrentFirstCallsAgree) {
    // A fresh load for each round, so that every round races on first use.
    for (int round = 0; round < 20; ++round) {
        LoadedModule module;
        ASSERT_TRUE(module.ok()) << module.error();
        constexpr int kThreads = 8;
        // Sized in advance, so each thread writes its own element and nothing is reallocated
        // meanwhile.
        std::vector<Vantorix*> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        // The pointer is fetched once before the threads start, so they race only inside the
        // module's function.
        GetVantorixFunction entry = module.entry();
        for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { seen[t] = entry(); });
        // Joining comes before reading the results and before the module goes out of scope.
        for (auto& thread : threads) thread.join();
        ASSERT_NE(seen[0], nullptr);
        for (Vantorix* p : seen) EXPECT_EQ(p, seen[0]);
    }
}

TEST(ModuleEntry, IdentifiesItselfAsAvx) {
    LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    Vantorix* services = module.services();
    EXPECT_EQ(static_cast<uint32_t>(services->isaCode()), 0x6176785fu);
    // The first letter sits in the top byte: shifting right by 24 leaves 0x61, 'a'.
    EXPECT_EQ(static_cast<uint32_t>(services->isaCode()) >> 24, uint32_t('a'));
    const char* name = services->isaName();
    ASSERT_NE(name, nullptr);
    // Four bytes include the terminating null, so a longer name such as "AVX2" would not match.
    EXPECT_EQ(std::memcmp(name, "AVX", 4), 0);
    EXPECT_EQ(services->isaName(), name);
}

TEST(ModuleEntry, OnlyGetVantorixIsBound) {
    LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    // Internal functions are hidden from the dynamic symbol table.
    EXPECT_EQ(dlsym(module.handle(), "_ZN8vantorix8Vantorix7isaCodeEv"), nullptr);
}

TEST(ModuleEntry, OperationsIgnoreTheObjectPointer) {
    LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    Vantorix* services = module.services();
    // Codes 0, 4 and 255 must all yield null rather than a band.
    EXPECT_EQ(services->selectReconstructionBand(0), nullptr);
    EXPECT_EQ(services->selectReconstructionBand(4), nullptr);
    EXPECT_EQ(services->selectReconstructionBand(255), nullptr);
    for (uint32_t family = 0; family < 3; ++family)
        for (uint32_t variant = 0; variant < 4; ++variant)
            EXPECT_EQ(services->selectOutputPipeline(nullptr, family, variant, ResourceFormat::RgbF16), nullptr);
    const Orientation none{0, KestRotation::NoRotation, KestFlip::NoFlip};
    // With neither rotation nor flip, no oriented copy is made and the result tests false.
    EXPECT_FALSE(services->makeOrientedCopy(ResourceFormat::RgbaU8, none));
}

}  // namespace
}  // namespace vantorix
