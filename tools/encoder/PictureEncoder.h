// A test picture encoded for any coding profile: the choice of header,
// geometry and stream layer that the hosts of the test encoder (benchmarks,
// the demo) make per profile.
#pragma once

#include <cstdint>
#include <memory>

#include "encoder/EncodedFrame.h"
#include "encoder/JobEncoding.h"
#include "encoder/TestPicture.h"
#include "vantorix/DecodeRecords.h"

namespace vantorix::tools {

// The scale at which the encoder takes the picture for a profile, the
// largest at which the profile decodes into planes: Full, except Half for
// MultiStream12x6.
DecodeScale referenceScale(CodingProfile profile);

// The profile's header: makeSingleStreamHeader for SingleStream (with its
// default matrices), makeFrameHeader for the multi-stream profiles.
std::unique_ptr<FrameHeader> makeProfileHeader(CodingProfile profile, uint8_t quality, unsigned sideInfoLevel);

// picture quantised by constants (as prepared for the frame's header at
// referenceScale(profile)) and written by the profile's stream layer.
EncodedFrame encodePicture(CodingProfile profile, const TestPicture& picture, const DecodeConstants& constants,
                           const JobOptions& options = {});

}  // namespace vantorix::tools
