// The fuzz input read as a stream of values: byte() takes the next byte,
// wrapping round to the start at the end (an empty input reads as zeros),
// and get<T>() assembles a T from the next sizeof(T) bytes in memory order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantorix::test {

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return size_ ? data_[at_++ % size_] : uint8_t(0); }
    template <class T>
    T get() {
        uint8_t raw[sizeof(T)];
        for (uint8_t& b : raw) b = byte();
        T value;
        std::memcpy(&value, raw, sizeof value);
        return value;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace vantorix::test
