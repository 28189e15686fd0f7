// The module as a host sees it: loaded by path, bound by name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/ModuleLoader.h"

namespace vantorix {

// The services object as a separately compiled host declares it: the nine
// operations in their fixed slot order, written here independently of
// Vantorix.h, so that a declaration moved there calls the wrong slot here.
// (Outside the unnamed namespace: a class that no translation unit could
// derive from would let the compiler treat its calls as unreachable.)
class HostView {
public:
    virtual ~HostView() = 0;
    virtual Isa isaCode() = 0;
    virtual const char* isaName() = 0;
    virtual void prepareDecodeConstants(DecodeConstants*, DecodeScale, const FrameHeader*, const DecodeOptions*) = 0;
    virtual DecodeKernel selectDecodeKernel(uint8_t, DecodeScale, const FrameHeader*) = 0;
    virtual OutputPipeline selectOutputPipeline(const void*, uint32_t, uint32_t, ResourceFormat) = 0;
    virtual ReconstructionBand selectReconstructionBand(uint8_t) = 0;
    virtual OrientedCopy makeOrientedCopy(ResourceFormat, const Orientation&) = 0;
    virtual std::unique_ptr<Resizer> createResizer(const void*, Size, void*, Size, ResourceFormat, int) = 0;
};

namespace {

using test::LoadedModule;

TEST(ModuleEntry, ReturnsTheSameObjectAtEveryCall) {
    LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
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
        std::vector<Vantorix*> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        GetVantorixFunction entry = module.entry();
        for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { seen[t] = entry(); });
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
    EXPECT_EQ(static_cast<uint32_t>(services->isaCode()) >> 24, uint32_t('a'));
    const char* name = services->isaName();
    ASSERT_NE(name, nullptr);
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
    EXPECT_EQ(services->selectReconstructionBand(0), nullptr);
    EXPECT_EQ(services->selectReconstructionBand(4), nullptr);
    EXPECT_EQ(services->selectReconstructionBand(255), nullptr);
    for (uint32_t family = 0; family < 3; ++family)
        for (uint32_t variant = 0; variant < 4; ++variant)
            EXPECT_EQ(services->selectOutputPipeline(nullptr, family, variant, ResourceFormat::RgbF16), nullptr);
    const Orientation none{0, KestRotation::NoRotation, KestFlip::NoFlip};
    EXPECT_FALSE(services->makeOrientedCopy(ResourceFormat::RgbaU8, none));
}

// What each operation gives for a few fixed arguments.
struct OperationResults {
    uint32_t isa;
    const char* name;
    std::vector<uint8_t> constants;
    DecodeKernel kernel;
    OutputPipeline pipeline;
    ReconstructionBand bands[4];
    bool copies[2];
    bool resizer;
};

// Services is Vantorix or HostView. Calling through another class's
// declarations is what a host does; the sanitizer's object-type check cannot
// know that the two agree.
template <class Services>
__attribute__((no_sanitize("vptr"))) OperationResults callEveryOperation(Services* s) {
    auto header = std::make_unique<FrameHeader>();
    header->quality = 12;
    header->quantLevels = 0x22;
    header->lumaNoise = 0x180;
    auto options = std::make_unique<DecodeOptions>();
    options->noiseFillEnabled = 1;
    auto constants = std::make_unique<DecodeConstants>();
    OperationResults r{};
    r.isa = uint32_t(s->isaCode());
    r.name = s->isaName();
    s->prepareDecodeConstants(constants.get(), DecodeScale::Half, header.get(), options.get());
    const auto* bytes = reinterpret_cast<const uint8_t*>(constants.get());
    r.constants.assign(bytes, bytes + sizeof(DecodeConstants));
    r.kernel = s->selectDecodeKernel(kDecodePixelOutput, DecodeScale::Full, header.get());
    r.pipeline = s->selectOutputPipeline(nullptr, 1, 0, ResourceFormat::RgbF32);
    for (uint8_t method = 0; method < 4; ++method) r.bands[method] = s->selectReconstructionBand(method);
    r.copies[0] = bool(s->makeOrientedCopy(ResourceFormat::RgbaU8, {0, KestRotation::NoRotation, KestFlip::NoFlip}));
    r.copies[1] = bool(s->makeOrientedCopy(ResourceFormat::RgbU16, {0, KestRotation::Rotate90, KestFlip::NoFlip}));
    const uint8_t src[16] = {};
    uint8_t dst[4];
    r.resizer = s->createResizer(src, Size{2, 2}, dst, Size{1, 1}, ResourceFormat::RgbaU8, 1) != nullptr;
    return r;
}

TEST(ModuleEntry, OperationsSitInTheirFixedSlots) {
    LoadedModule module;
    ASSERT_TRUE(module.ok()) << module.error();
    Vantorix* services = module.services();
    const OperationResults named = callEveryOperation(services);
    const OperationResults slots = callEveryOperation(reinterpret_cast<HostView*>(services));
    EXPECT_EQ(slots.isa, 0x6176785fu);
    EXPECT_EQ(slots.name, named.name);
    EXPECT_EQ(slots.constants, named.constants);
    EXPECT_NE(slots.kernel, nullptr);
    EXPECT_EQ(slots.kernel, named.kernel);
    EXPECT_EQ(slots.pipeline, named.pipeline);
    EXPECT_EQ(slots.bands[0], nullptr);
    for (int method = 0; method < 4; ++method) EXPECT_EQ(slots.bands[method], named.bands[method]) << method;
    for (int method = 1; method < 4; ++method) EXPECT_NE(slots.bands[method], nullptr) << method;
    EXPECT_EQ(slots.copies[0], named.copies[0]);
    EXPECT_EQ(slots.copies[1], named.copies[1]);
    EXPECT_EQ(slots.resizer, named.resizer);
}

}  // namespace
}  // namespace vantorix
