// Up to four byte streams in one mapping, each followed by exactly `slack`
// readable bytes and then an inaccessible guard page, so that a reader that
// touches one byte past a stream's documented slack faults. Offsets are
// from base(), which has at least 8 readable bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantorix::test {

class GuardedStreams {
public:
    // streams[k] empty: stream k is absent (size 0, offset 0).
    explicit GuardedStreams(const std::vector<std::vector<uint8_t>>& streams, size_t slack = 8, uint8_t fill = 0);
    ~GuardedStreams();
    GuardedStreams(const GuardedStreams&) = delete;
    GuardedStreams& operator=(const GuardedStreams&) = delete;

    const uint8_t* base() const { return base_; }
    const uint32_t* offsets() const { return offsets_; }
    const uint32_t* sizes() const { return sizes_; }

private:
    uint8_t* mapping_ = nullptr;
    size_t mappingSize_ = 0;
    const uint8_t* base_ = nullptr;
    uint32_t offsets_[4] = {};
    uint32_t sizes_[4] = {};
};

}  // namespace vantorix::test
