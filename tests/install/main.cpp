// A host that links the installed module directly (by its CMake package or by
// its pkg-config flags) and asks it for its identity.
#include <vantorix/Vantorix.h>

#include <cstring>

int main() {
    vantorix::Vantorix* services = GetVantorix();
    if (!services || services != GetVantorix()) return 1;
    if (static_cast<uint32_t>(services->isaCode()) != 0x6176785fu) return 1;
    return std::strcmp(services->isaName(), "AVX") == 0 ? 0 : 1;
}
