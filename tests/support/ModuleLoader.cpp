/*
 * Opens a shared module, looks up its entry point, and keeps the handle until destruction.
 */
#include "tests/support/ModuleLoader.h"

#include <dlfcn.h>

namespace vantorix::test {

LoadedModule::LoadedModule(const char* path) {
    // RTLD_NOW makes unresolved symbols fail here, not at a later call.
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        error_ = dlerror();
        return;
    }
    entry_ = reinterpret_cast<GetVantorixFunction>(dlsym(handle_, "GetVantorix"));
    if (!entry_) error_ = dlerror();
}

LoadedModule::~LoadedModule() {
    if (handle_) dlclose(handle_);
}

}  // namespace vantorix::test
