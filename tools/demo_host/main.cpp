// Demo host: drives the module exactly as a host decoder library would. It
// loads the shared module by path, binds GetVantorix by name, checks the
// module's identity and interface tables, and exits non-zero on any mismatch.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "vantorix/Vantorix.h"

namespace {

using namespace vantorix;

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

std::string codeText(ResourceFormat format) {
    const uint32_t v = static_cast<uint32_t>(format);
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

const ResourceFormat kAllFormats[] = {
    ResourceFormat::RgbaU8,  ResourceFormat::BgraU8,  ResourceFormat::RgbU16,       ResourceFormat::RgbaU16,
    ResourceFormat::BgraU16, ResourceFormat::RgbU16Planar, ResourceFormat::RgbF32, ResourceFormat::RgbaF32,
    ResourceFormat::BgraF32, ResourceFormat::RgbF32Planar, ResourceFormat::RgbF16, ResourceFormat::RgbaF16,
    ResourceFormat::BgraF16, ResourceFormat::RgbF16Planar,
};

void printIdentity(Vantorix* services) {
    const uint32_t code = static_cast<uint32_t>(services->isaCode());
    std::printf("module isa: '%c%c%c%c' (0x%08x), name \"%s\"\n", char(code >> 24), char(code >> 16),
                char(code >> 8), char(code), code, services->isaName());
    check(code == 0x6176785fu, "isaCode is 'avx_'");
    check(std::strcmp(services->isaName(), "AVX") == 0, "isaName is \"AVX\"");
}

void printFormats() {
    std::printf("\nformat  descriptor  planar  bytes/component  bytes/pixel\n");
    for (ResourceFormat format : kAllFormats) {
        const FormatDescriptor d = describeFormat(format);
        std::printf("'%s'  0x%04x      %-6s  %-15u  %u\n", codeText(format).c_str(), d.bits,
                    d.planar() ? "yes" : "no", d.bytesPerComponent(), d.bytesPerPixel());
        check(d.bits != 0, "every format is described");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : VANTORIX_DEFAULT_MODULE;
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 2;
    }
    auto entry = reinterpret_cast<GetVantorixFunction>(dlsym(handle, "GetVantorix"));
    if (!entry) {
        std::fprintf(stderr, "%s has no GetVantorix: %s\n", path, dlerror());
        return 2;
    }
    Vantorix* services = entry();
    check(services != nullptr, "GetVantorix returns the services object");
    if (!services) return 1;
    check(entry() == services, "GetVantorix returns the same object");

    std::printf("loaded %s\n", path);
    printIdentity(services);
    printFormats();

    dlclose(handle);
    if (failures) {
        std::fprintf(stderr, "\n%d check(s) failed\n", failures);
        return 1;
    }
    std::printf("\nall checks passed\n");
    return 0;
}
