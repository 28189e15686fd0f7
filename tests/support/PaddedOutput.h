// A kernel's output image with padding on every side, in the manner of a
// padded pixel check: rows × rowBytes bytes of image, `pad` sentinel bytes
// left and right of every row and `padRows` sentinel rows above and below,
// the whole area ending against an inaccessible page. Two outputs (the
// kernel's and the reference's) are compared image byte for image byte, and
// the padding of each must still hold the sentinel.
//
// With endsAtImage the area ends at the image's last byte instead (no padding
// after the last row's image bytes), so that a kernel that reads or writes
// past the image's end faults at once; the padding above and between rows is
// as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/GuardedBuffer.h"

namespace vantorix::test {

class PaddedOutput {
public:
    PaddedOutput(size_t rows, size_t rowBytes, uint8_t sentinel = 0xa5, size_t pad = 64, size_t padRows = 2,
                 bool endsAtImage = false)
        : rows_(rows), rowBytes_(rowBytes), pad_(pad), padRows_(padRows), sentinel_(sentinel),
          buffer_(endsAtImage ? (rows == 0 ? padRows * (rowBytes + 2 * pad)
                                           : (padRows + rows - 1) * (rowBytes + 2 * pad) + pad + rowBytes)
                              : (rows + 2 * padRows) * (rowBytes + 2 * pad)) {
        buffer_.fill(sentinel);
    }
    PaddedOutput(const PaddedOutput&) = delete;
    PaddedOutput& operator=(const PaddedOutput&) = delete;

    // First image byte, and the distance between image rows.
    uint8_t* data() { return buffer_.data() + padRows_ * pitch() + pad_; }
    const uint8_t* data() const { return buffer_.data() + padRows_ * pitch() + pad_; }
    template <typename T>
    T* as() {
        return reinterpret_cast<T*>(data());
    }
    // Row r of the image as elements of T, and the row pitch in elements
    // (pad and rowBytes are then multiples of sizeof(T)).
    template <typename T>
    T* row(size_t r) {
        return reinterpret_cast<T*>(data() + r * pitch());
    }
    template <typename T>
    const T* row(size_t r) const {
        return reinterpret_cast<const T*>(data() + r * pitch());
    }
    template <typename T>
    size_t stride() const {
        return pitch() / sizeof(T);
    }
    size_t pitch() const { return rowBytes_ + 2 * pad_; }
    size_t rows() const { return rows_; }
    size_t rowBytes() const { return rowBytes_; }

    // Image bytes back to the sentinel (padding untouched).
    void reset() {
        for (size_t r = 0; r < rows_; ++r) std::memset(data() + r * pitch(), sentinel_, rowBytes_);
    }

    // The image as one tightly packed run of rows × rowBytes bytes.
    std::string image() const {
        std::string out(rows_ * rowBytes_, '\0');
        for (size_t r = 0; r < rows_; ++r) std::memcpy(&out[r * rowBytes_], data() + r * pitch(), rowBytes_);
        return out;
    }

    // Success when every padding byte still holds the sentinel; otherwise
    // names the first one that does not (row −1 is the first row above).
    ::testing::AssertionResult paddingIntact() const {
        const uint8_t* base = buffer_.data();
        for (size_t i = 0; i < buffer_.size(); ++i) {
            const size_t r = i / pitch(), b = i % pitch();
            const bool imageRow = r >= padRows_ && r < padRows_ + rows_;
            if (imageRow && b >= pad_ && b < pad_ + rowBytes_) continue;
            if (base[i] != sentinel_) {
                return ::testing::AssertionFailure()
                       << "padding written at row " << (long(r) - long(padRows_)) << ", byte "
                       << (long(b) - long(pad_)) << " (0x" << std::hex << int(base[i]) << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    size_t rows_, rowBytes_, pad_, padRows_;
    uint8_t sentinel_;
    GuardedBuffer buffer_;
};

// Image bytes equal, padding of both intact; otherwise the first differing
// row and byte with both values. unit > 1 reports positions in elements of
// that many bytes.
inline ::testing::AssertionResult samePaddedOutput(const PaddedOutput& actual, const PaddedOutput& expected,
                                                   size_t unit = 1) {
    if (actual.rows() != expected.rows() || actual.rowBytes() != expected.rowBytes())
        return ::testing::AssertionFailure() << "outputs of different shapes";
    for (size_t r = 0; r < actual.rows(); ++r) {
        const uint8_t* a = actual.data() + r * actual.pitch();
        const uint8_t* e = expected.data() + r * expected.pitch();
        if (std::memcmp(a, e, actual.rowBytes()) == 0) continue;
        size_t b = 0;
        while (a[b] == e[b]) ++b;
        std::ostringstream where;
        where << "first difference at row " << r << ", element " << b / unit << " (byte " << b << "): got 0x"
              << std::hex << int(a[b]) << ", want 0x" << int(e[b]);
        return ::testing::AssertionFailure() << where.str();
    }
    if (auto intact = actual.paddingIntact(); !intact) return intact;
    return expected.paddingIntact();
}

}  // namespace vantorix::test
