// Row addressing of planes and images, the one place where a row number and
// a pitch become an address: rows lie `pitch` elements apart (pitchBytes:
// bytes), and the offset is formed in 64 bits whatever the argument types,
// so no product of a row and a pitch wraps.
#pragma once

#include <cstdint>
#include <type_traits>

#include "common/Attributes.h"

namespace vantorix::common {

// row × pitch + column.
constexpr int64_t planeIndex(int64_t row, int64_t pitch, int64_t column = 0) { return row * pitch + column; }

// The first element of row `row`, rows `pitch` elements apart.
template <class T>
VANTORIX_INLINE T* rowAddress(T* base, int64_t row, int64_t pitch) {
    return base + row * pitch;
}

// The same with the pitch in bytes (rows of packed pixels, or sample rows
// whose pitch a record gives in bytes).
template <class T>
VANTORIX_INLINE T* rowAddressBytes(T* base, int64_t row, int64_t pitchBytes) {
    using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + row * pitchBytes);
}

}  // namespace vantorix::common
