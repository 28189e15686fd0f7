/*
 * Copies up to four streams into one mapping, each near the end of its own writable pages,
 * followed by `slack` filler bytes and then an inaccessible page. Positions are kept as 32-bit
 * offsets from the mapping's start.
 */
#include "tests/support/GuardedStreams.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <stdexcept>

namespace vantorix::test {

GuardedStreams::GuardedStreams(const std::vector<std::vector<uint8_t>>& given, size_t slack, uint8_t fill) {
    if (given.size() > 4) throw std::invalid_argument("at most four streams");
    std::vector<std::vector<uint8_t>> streams = given;
    // Without streams, one empty stream still gives a readable base.
    if (streams.empty()) streams.resize(1);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Each stream gets its data pages and one guard page; stream 0's region
    // also holds base.
    size_t dataPages[4] = {};
    size_t total = 0;
    for (size_t k = 0; k < streams.size(); ++k) {
        if (streams[k].empty() && k != 0) continue;
        // The 8 keeps at least 8 filler bytes ahead of the data, so a non-empty stream never gets
        // offset 0. With 100 bytes, slack 16 and 4096-byte pages, the data starts at 3980 in its
        // one page.
        dataPages[k] = (streams[k].size() + slack + 8 + page - 1) / page;
        total += (dataPages[k] + 1) * page;
    }
    mappingSize_ = total;
    void* m = mmap(nullptr, mappingSize_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    mapping_ = static_cast<uint8_t*>(m);
    base_ = mapping_;
    uint8_t* region = mapping_;
    for (size_t k = 0; k < streams.size(); ++k) {
        if (dataPages[k] == 0) continue;
        const size_t bytes = dataPages[k] * page;
        if (mprotect(region, bytes, PROT_READ | PROT_WRITE) != 0) {
            munmap(mapping_, mappingSize_);
            throw std::bad_alloc();
        }
        std::memset(region, fill, bytes);
        uint8_t* start = region + bytes - slack - streams[k].size();
        if (!streams[k].empty()) std::memcpy(start, streams[k].data(), streams[k].size());
        offsets_[k] = streams[k].empty() ? 0 : static_cast<uint32_t>(start - base_);
        sizes_[k] = static_cast<uint32_t>(streams[k].size());
        // Steps over the guard page, which keeps PROT_NONE from the mmap.
        region += bytes + page;
    }
}

GuardedStreams::~GuardedStreams() {
    if (mapping_) munmap(mapping_, mappingSize_);
}

}  // namespace vantorix::test
