// A kernel's output image with padding on every side, in the manner of a
// padded pixel check: rows × rowBytes bytes of image, `pad` sentinel bytes
// left and right of every row and `padRows` sentinel rows above and below,
// the whole area ending against an inaccessible page (or, with
// Placement::AgainstStart, starting right after one). Two outputs (the
// kernel's and the reference's), or an output and a plain reference image,
// are compared image byte for image byte, and the padding of each output must
// still hold the sentinel. With pad 0 the image rows lie rowBytes apart, as a
// kernel that writes whole planes of that pitch needs.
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

#include "tests/support/GuardedBuffer.h"

namespace vantorix::test {

class PaddedOutput {
public:
    using Placement = GuardedBuffer::Placement;

    PaddedOutput(size_t rows, size_t rowBytes, uint8_t sentinel = 0xa5, size_t pad = 64, size_t padRows = 2,
                 bool endsAtImage = false)
        : PaddedOutput(rows, rowBytes, sentinel, pad, padRows, endsAtImage, Placement::AgainstEnd) {}
    PaddedOutput(size_t rows, size_t rowBytes, uint8_t sentinel, size_t pad, size_t padRows, Placement placement)
        : PaddedOutput(rows, rowBytes, sentinel, pad, padRows, false, placement) {}
    PaddedOutput(const PaddedOutput&) = delete;
    PaddedOutput& operator=(const PaddedOutput&) = delete;
    PaddedOutput(PaddedOutput&&) = default;
    PaddedOutput& operator=(PaddedOutput&&) = default;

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
    uint8_t sentinel() const { return sentinel_; }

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
    PaddedOutput(size_t rows, size_t rowBytes, uint8_t sentinel, size_t pad, size_t padRows, bool endsAtImage,
                 Placement placement)
        : rows_(rows), rowBytes_(rowBytes), pad_(pad), padRows_(padRows), sentinel_(sentinel),
          buffer_(endsAtImage ? (rows == 0 ? padRows * (rowBytes + 2 * pad)
                                           : (padRows + rows - 1) * (rowBytes + 2 * pad) + pad + rowBytes)
                              : (rows + 2 * padRows) * (rowBytes + 2 * pad),
                  placement) {
        buffer_.fill(sentinel);
    }

    size_t rows_, rowBytes_, pad_, padRows_;
    uint8_t sentinel_;
    GuardedBuffer buffer_;
};

namespace detail {

// Success when the images of rows × rowBytes bytes at a and e (rows aPitch and
// ePitch bytes apart) are equal; otherwise the first differing row and byte.
inline ::testing::AssertionResult sameImage(const uint8_t* a, size_t aPitch, const uint8_t* e, size_t ePitch,
                                            size_t rows, size_t rowBytes, size_t unit) {
    for (size_t r = 0; r < rows; ++r, a += aPitch, e += ePitch) {
        if (std::memcmp(a, e, rowBytes) == 0) continue;
        size_t b = 0;
        while (a[b] == e[b]) ++b;
        std::ostringstream where;
        where << "first difference at row " << r << ", element " << b / unit << " (byte " << b << "): got 0x"
              << std::hex << int(a[b]) << ", want 0x" << int(e[b]);
        return ::testing::AssertionFailure() << where.str();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace detail

// Image bytes equal, padding of both intact; otherwise the first differing
// row and byte with both values. unit > 1 reports positions in elements of
// that many bytes.
inline ::testing::AssertionResult samePaddedOutput(const PaddedOutput& actual, const PaddedOutput& expected,
                                                   size_t unit = 1) {
    if (actual.rows() != expected.rows() || actual.rowBytes() != expected.rowBytes())
        return ::testing::AssertionFailure() << "outputs of different shapes";
    if (auto same = detail::sameImage(actual.data(), actual.pitch(), expected.data(), expected.pitch(), actual.rows(),
                                      actual.rowBytes(), unit);
        !same)
        return same;
    if (auto intact = actual.paddingIntact(); !intact) return intact;
    return expected.paddingIntact();
}

// The output's image equal to the plain image at expected (rows
// expectedPitch bytes apart; 0 means rowBytes) and its padding intact.
inline ::testing::AssertionResult samePaddedOutput(const PaddedOutput& actual, const void* expected,
                                                   size_t expectedPitch = 0, size_t unit = 1) {
    if (auto same = detail::sameImage(actual.data(), actual.pitch(), static_cast<const uint8_t*>(expected),
                                      expectedPitch ? expectedPitch : actual.rowBytes(), actual.rows(),
                                      actual.rowBytes(), unit);
        !same)
        return same;
    return actual.paddingIntact();
}

}  // namespace vantorix::test
