// A host that links the installed module directly (by its CMake package or by
// its pkg-config flags) and asks it for its identity; built through the CMake
// package it also checks that the package and the headers carry one version.
#include <vantorix/Vantorix.h>

#include <cstring>

#ifdef VANTORIX_PACKAGE_VERSION_MAJOR
static_assert(VANTORIX_VERSION_MAJOR == VANTORIX_PACKAGE_VERSION_MAJOR &&
                  VANTORIX_VERSION_MINOR == VANTORIX_PACKAGE_VERSION_MINOR &&
                  VANTORIX_VERSION_PATCH == VANTORIX_PACKAGE_VERSION_PATCH,
              "the CMake package and the headers disagree on the version");
#endif

int main() {
    vantorix::Vantorix* services = GetVantorix();
    if (!services || services != GetVantorix()) return 1;
    if (static_cast<uint32_t>(services->isaCode()) != 0x6176785fu) return 1;
    return std::strcmp(services->isaName(), "AVX") == 0 ? 0 : 1;
}
