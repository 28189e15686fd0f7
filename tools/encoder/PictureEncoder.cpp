/*
 * Sends a profile down one of two paths, single-stream or multi-stream, for its reference scale,
 * its header and its encoding alike. A caller makes the header first, prepares the constants from
 * it at the reference scale, and passes them to encodePicture.
 */
#include "encoder/PictureEncoder.h"

#include "encoder/FrameJobs.h"
#include "encoder/MultiStreamEncoder.h"
#include "encoder/PictureQuantiser.h"
#include "encoder/SingleStreamEncoder.h"

namespace vantorix::tools {

DecodeScale referenceScale(CodingProfile profile) {
    return profile == CodingProfile::SingleStream ? DecodeScale::Full : multiStreamReferenceScale(profile);
}

std::unique_ptr<FrameHeader> makeProfileHeader(CodingProfile profile, uint8_t quality, unsigned sideInfoLevel) {
    return profile == CodingProfile::SingleStream ? makeSingleStreamHeader(quality, sideInfoLevel)
                                                  : makeFrameHeader(profile, quality, sideInfoLevel);
}

EncodedFrame encodePicture(CodingProfile profile, const TestPicture& picture, const DecodeConstants& constants,
                           const JobOptions& options) {
    // The quantiser and the stream layer must agree on block sizes, so each branch picks both
    // together.
    if (profile == CodingProfile::SingleStream)
        return encodeSingleStream(quantisePicture(picture, singleStreamGeometry(), constants), options);
    return encodeMultiStream(profile, quantisePicture(picture, multiStreamGeometry(profile), constants), options);
}

}  // namespace vantorix::tools
