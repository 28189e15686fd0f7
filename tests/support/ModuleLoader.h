// Loads the shipped shared module by path, as a host does.
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::test {

class LoadedModule {
public:
    // Loads the module built by this tree (or the one at path).
    explicit LoadedModule(const char* path = VANTORIX_MODULE_PATH);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool ok() const { return entry_ != nullptr; }
    const char* error() const { return error_; }
    GetVantorixFunction entry() const { return entry_; }
    Vantorix* services() const { return entry_ ? entry_() : nullptr; }
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
    GetVantorixFunction entry_ = nullptr;
    const char* error_ = nullptr;
};

}  // namespace vantorix::test
