/*
 * Maps whole pages without access, then opens all but the first and last, leaving an inaccessible
 * page on either side. The data lies flush against one of them; on its other side, what rounding
 * up to whole pages adds stays accessible.
 */
#include "tests/support/GuardedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>
#include <utility>

namespace vantorix::test {

GuardedBuffer::GuardedBuffer(size_t bytes, Placement placement) : size_(bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t dataPages = (bytes + page - 1) / page;
    mappingSize_ = (dataPages + 2) * page;
    void* m = mmap(nullptr, mappingSize_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    mapping_ = static_cast<uint8_t*>(m);
    uint8_t* first = mapping_ + page;
    if (dataPages > 0 && mprotect(first, dataPages * page, PROT_READ | PROT_WRITE) != 0) {
        // The destructor does not run when a constructor throws, so the mapping is released here.
        munmap(mapping_, mappingSize_);
        throw std::bad_alloc();
    }
    // With 4096-byte pages, 31 bytes AgainstEnd start at 4065 in the data page, so alignment
    // follows from the size; 0 bytes leave data_ on the last guard page.
    data_ = placement == Placement::AgainstEnd ? first + dataPages * page - bytes : first;
}

GuardedBuffer::~GuardedBuffer() {
    if (mapping_) munmap(mapping_, mappingSize_);
}

GuardedBuffer::GuardedBuffer(GuardedBuffer&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mappingSize_(std::exchange(other.mappingSize_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

GuardedBuffer& GuardedBuffer::operator=(GuardedBuffer&& other) noexcept {
    if (this != &other) {
        if (mapping_) munmap(mapping_, mappingSize_);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mappingSize_ = std::exchange(other.mappingSize_, 0);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

}  // namespace vantorix::test
