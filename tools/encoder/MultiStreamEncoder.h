// The multi-stream stream layer of the test encoder (MultiStream8x8,
// MultiStream12x12, MultiStream12x6): quantised blocks into the four
// frequency-partitioned streams of each job, with the side-information bits
// of every macroblock after its blocks in stream 0.
//
// Every job starts its three DC chains (luma, C1, C2) at 0; the blocks of a
// macroblock go luma 0, luma 1, C1, C2, each by MultiStreamWriter::putBlock
// in the layout of StreamLayouts.h. MultiStream12x6 is coded at its Half
// layout (8x8 luma positions with rows 6 and 7 last, 4x8 colour difference),
// the largest that it decodes into planes.
#pragma once

#include "encoder/EncodedFrame.h"
#include "encoder/JobEncoding.h"
#include "encoder/PictureQuantiser.h"

namespace vantorix::tools {

// The scale at which quantisePicture takes the picture for a multi-stream
// profile: Full, except Half for MultiStream12x6.
DecodeScale multiStreamReferenceScale(CodingProfile profile);

// Block sizes and gains of a multi-stream profile at its reference scale.
CodingGeometry multiStreamGeometry(CodingProfile profile);

// Jobs of rowsPerJob macroblock rows, sideInfoBits of 0 to 32 bits after
// every macroblock's blocks in stream 0.
using MultiStreamOptions = JobOptions;

EncodedFrame encodeMultiStream(CodingProfile profile, const QuantisedPicture& blocks,
                               const MultiStreamOptions& options = {});

}  // namespace vantorix::tools
