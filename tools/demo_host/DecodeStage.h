// Stage 1: the test encoder makes one frame of the picture per coding
// profile, and the module decodes it job by job on all cores, as a host does.
#pragma once

#include <memory>

#include "encoder/EncodedFrame.h"
#include "encoder/FrameJobs.h"
#include "encoder/TestPicture.h"
#include "threads/WorkerPool.h"
#include "vantorix/Vantorix.h"

namespace vantorix::demo {

struct ProfileFrame {
    CodingProfile profile;
    const char* name;
    std::unique_ptr<FrameHeader> header;
    tools::EncodedFrame frame;
    tools::PackedFrame packed;
};

// Encodes the picture for one profile with the factors the module prepares
// for the frame, at the largest scale the profile decodes into planes.
void encodeProfile(Vantorix* services, const tools::TestPicture& picture, ProfileFrame& out);

// Decodes the frame (constants once, the kernel once, every job on the
// pool; best of a few passes timed), prints its speed and PSNR against the
// picture and returns the decoded planes.
tools::FrameJobs decodeProfile(Vantorix* services, tools::WorkerPool& pool, const tools::TestPicture& picture,
                               ProfileFrame& frame);

}  // namespace vantorix::demo
