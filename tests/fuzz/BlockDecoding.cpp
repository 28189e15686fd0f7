// Arbitrary bytes as a job's four coefficient streams, each followed by
// exactly the 8 readable bytes the host guarantees and then a guard page:
// every block decoder member, run on as a kernel runs (four blocks, side
// information, and the rest of a macroblock after an overrun), must neither
// fault nor leave stream 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decoder/BlockDecoding.h"
#include "tests/support/BlockDecoderFunctions.h"
#include "tests/support/GuardedStreams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    using namespace vantorix::decoder;
    // Header: member, stream count, side-information bits, and the size of
    // the chunks dealt out to the four streams in turn.
    const int member = data[0] % 12;
    if (vantorix::test::kBlockDecoders[member / 4][member % 4][0] == nullptr) return 0;  // MultiStream12x6 Full
    const int streamCount = data[1] % 6;  // 5 counts as 4
    const unsigned sideInfoBits = (data[2] % 7) * 4;
    const size_t chunk = 1 + data[3] % 16;
    data += 4;
    size -= 4;
    std::vector<std::vector<uint8_t>> streams(4);
    for (size_t i = 0; i < size; ++i) streams[(i / chunk) % 4].push_back(data[i]);
    vantorix::test::GuardedStreams guarded(streams);
    BitReader reader;
    initBitReader(reader, guarded.base(), streamCount, guarded.offsets(), guarded.sizes());
    static const std::vector<uint32_t> factors(144, 0x12345);
    int16_t block[144];
    int32_t chains[3] = {0, 0, 0};
    for (int macroblock = 0; macroblock < 64; ++macroblock) {
        bool overran = false;
        for (int b = 0; b < 4; ++b) {
            int32_t& chain = chains[b < 2 ? 0 : b - 1];
            chain = vantorix::test::kBlockDecoders[member / 4][member % 4][b < 2 ? 0 : 1](block, factors.data(), reader, chain);
            overran = overran || chain == StreamOverrun;
            if (reader.currentStream != 0 || reader.currentEndBit != reader.endBit[0]) std::abort();
        }
        if (overran && macroblock > 2) break;
        if (sideInfoBits) readBits(reader, sideInfoBits);
    }
    return 0;
}
