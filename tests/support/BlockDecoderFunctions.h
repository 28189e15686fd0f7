// Every multi-stream block decoder member as a plain function pointer, for
// tests and fuzz targets that run them from tables; and the reader's position.
#pragma once

#include "decoder/BlockDecoding.h"

namespace vantorix::test {

using BlockDecodeFunction = int32_t (*)(int16_t* block, const uint32_t* dequant, decoder::BitReader& reader,
                                        int32_t dcPredictor);

template <CodingProfile Profile, DecodeScale Scale, decoder::BlockComponent Component>
int32_t decodeBlockWith(int16_t* block, const uint32_t* dequant, decoder::BitReader& reader, int32_t dcPredictor) {
    return decoder::decodeBlock<Profile, Scale, Component>(block, dequant, reader, dcPredictor);
}

// [profile - 1][scale][0 luma, 1 colour difference]; MultiStream12x6 at Full
// has no member (its kernels refuse the cell), so its entries are null.
inline constexpr BlockDecodeFunction kBlockDecoders[3][4][2] = {
#define VANTORIX_MEMBER(profile, scale)                                                         \
    {decodeBlockWith<CodingProfile::profile, DecodeScale::scale, decoder::BlockComponent::Luma>, \
     decodeBlockWith<CodingProfile::profile, DecodeScale::scale, decoder::BlockComponent::Chroma>}
    {VANTORIX_MEMBER(MultiStream8x8, Full), VANTORIX_MEMBER(MultiStream8x8, Half),
     VANTORIX_MEMBER(MultiStream8x8, Quarter), VANTORIX_MEMBER(MultiStream8x8, Eighth)},
    {VANTORIX_MEMBER(MultiStream12x12, Full), VANTORIX_MEMBER(MultiStream12x12, Half),
     VANTORIX_MEMBER(MultiStream12x12, Quarter), VANTORIX_MEMBER(MultiStream12x12, Eighth)},
    {{nullptr, nullptr}, VANTORIX_MEMBER(MultiStream12x6, Half),
     VANTORIX_MEMBER(MultiStream12x6, Quarter), VANTORIX_MEMBER(MultiStream12x6, Eighth)},
#undef VANTORIX_MEMBER
};

// Absolute position of the reader's next unread bit.
inline uint64_t bitPosition(const decoder::BitReader& reader) { return reader.cacheBitPos + reader.cacheUsed; }

}  // namespace vantorix::test
