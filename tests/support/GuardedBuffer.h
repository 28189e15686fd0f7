// Test memory placed against inaccessible guard pages, so that a kernel that
// reads or writes one byte past (or before) its documented extent faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantorix::test {

class GuardedBuffer {
public:
    enum class Placement {
        AgainstEnd,    // last byte is followed directly by a guard page
        AgainstStart,  // first byte directly follows a guard page
    };

    explicit GuardedBuffer(size_t bytes, Placement placement = Placement::AgainstEnd);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    // Moves hand the mapping over; the moved-from buffer is empty.
    GuardedBuffer(GuardedBuffer&& other) noexcept;
    GuardedBuffer& operator=(GuardedBuffer&& other) noexcept;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

    template <typename T>
    T* as() {
        return reinterpret_cast<T*>(data_);
    }

    void fill(uint8_t value) { std::memset(data_, value, size_); }

private:
    uint8_t* mapping_ = nullptr;
    size_t mappingSize_ = 0;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace vantorix::test
