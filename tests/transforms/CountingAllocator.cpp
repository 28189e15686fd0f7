/*
 * Replaces the global operator new and delete so that a test can count the heap allocations of its
 * own thread. Each form of new goes through one of two helpers, which raise a thread-local
 * counter; each form of delete ends in free. Nothing resets the counter, so callers compare
 * readings taken before and after; direct malloc calls are not counted.
 */
#include "tests/transforms/CountingAllocator.h"

#include <cstdlib>
#include <new>

namespace {

thread_local size_t tAllocations = 0;

void* allocate(size_t bytes) {
    // Raised before the attempt, so a failed allocation counts too.
    ++tAllocations;
    // malloc(0) may return null, which would look like failure here, so size 0 asks for one byte.
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(size_t bytes, std::align_val_t alignment) {
    ++tAllocations;
    // posix_memalign rejects alignments below the pointer size: with 8-byte pointers, 4 becomes 8
    // and 64 stays.
    const size_t a = size_t(alignment) < sizeof(void*) ? sizeof(void*) : size_t(alignment);
    void* p = nullptr;
    if (posix_memalign(&p, a, bytes == 0 ? 1 : bytes) != 0) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace vantorix::test {
size_t allocationsOnThisThread() { return tAllocations; }
}  // namespace vantorix::test

void* operator new(size_t bytes) { return allocate(bytes); }
void* operator new[](size_t bytes) { return allocate(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    // The helper throws on failure; an exception leaving this noexcept function would terminate
    // the program, so it becomes null.
    try {
        return allocate(bytes);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return allocate(bytes);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t bytes, std::align_val_t alignment) { return allocateAligned(bytes, alignment); }
void* operator new[](size_t bytes, std::align_val_t alignment) { return allocateAligned(bytes, alignment); }
void* operator new(size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(bytes, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return allocateAligned(bytes, alignment);
    } catch (...) {
        return nullptr;
    }
}

// free accepts null and memory from both helpers, so the size and alignment arguments below go
// unused.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
