// Fuzzes every inverse transform: the first byte picks the member, the
// second its scale rows, the rest are the coefficients. The output, against a
// guard page with sentinels beside each row, must equal the scalar statement.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/decoder/InverseTransformMembers.h"
#include "tests/support/GuardedBuffer.h"

using namespace vantorix::test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Member& m = members()[data[0] % members().size()];
    const Rows rows = m.uses.empty() ? Rows{} : rowsOf(m, m.uses[data[1] % m.uses.size()]);
    data += 2;
    size -= 2;

    const size_t count = size_t(m.U * m.H);
    GuardedBuffer coefficients(count * sizeof(int16_t));
    auto* c = coefficients.as<int16_t>();
    for (size_t i = 0; i < count; ++i) {
        uint8_t lo = 2 * i < size ? data[2 * i] : 0, hi = 2 * i + 1 < size ? data[2 * i + 1] : 0;
        c[i] = int16_t(uint16_t(lo | hi << 8));
    }

    int width, height;
    const std::vector<int> want = expected(m, c, rows, width, height);
    const int stride = width + 1;
    const size_t samples = size_t((height - 1) * stride + width);
    GuardedBuffer out(samples * sizeof(uint16_t));
    auto* o = out.as<uint16_t>();
    for (size_t i = 0; i < samples; ++i) o[i] = 0x5a5a;
    m.run(o, int32_t(stride * sizeof(uint16_t)), c, rows.h, rows.v);
    for (int r = 0; r < height; ++r) {
        for (int x = 0; x < stride && size_t(r * stride + x) < samples; ++x) {
            const uint16_t expect = x < width ? uint16_t(want[size_t(r * width + x)]) : uint16_t(0x5a5a);
            if (o[r * stride + x] != expect) __builtin_trap();
        }
    }
    return 0;
}
