// The SingleStream stream layer of the test encoder: the frame header with
// the frame's own quantisation matrices, and quantised blocks written into
// one stream per job: per macroblock luma 0, luma 1, C1, C2, each its DC
// difference, its AC symbols and a closing EOB, then the macroblock's
// side-information bits, all without alignment.
//
// The profile codes 8x8 luma and 4-row x 8-column colour-difference blocks
// and is taken at Full scale, its coded size (no reduction gains). Every job
// starts its three DC chains at 0. A host keeps 11 readable bytes after each
// stream (38 where a stream may be cut short): pack with packFrame(frame, 38)
// when in doubt.
#pragma once

#include <cstdint>
#include <memory>

#include "encoder/EncodedFrame.h"
#include "encoder/JobEncoding.h"
#include "encoder/PictureQuantiser.h"
#include "vantorix/DecodeRecords.h"

namespace vantorix::tools {

// Block sizes of the profile, with unit gains.
CodingGeometry singleStreamGeometry();

// The matrices a SingleStream header carries when none are given: the
// luminance table of ITU-T T.81 Annex K (K.1) and the first four rows of its
// chrominance table (K.2), row by row.
extern const int16_t kSingleStreamLumaMatrix[64];
extern const int16_t kSingleStreamChromaMatrix[32];

// A SingleStream header (block shape 8x8, the side-information level, the
// quality, no DC caps, noise levels 1.0, the edge weight pairs of
// makeFrameHeader) with the given matrices, row by row (luma 8 x 8,
// colour difference 4 rows x 8).
std::unique_ptr<FrameHeader> makeSingleStreamHeader(uint8_t quality, unsigned sideInfoLevel,
                                                    const int16_t* lumaMatrix = kSingleStreamLumaMatrix,
                                                    const int16_t* chromaMatrix = kSingleStreamChromaMatrix);

// Jobs of rowsPerJob macroblock rows, sideInfoBits of 0 to 32 bits after
// every macroblock's blocks.
using SingleStreamOptions = JobOptions;

// blocks must have the geometry of singleStreamGeometry().
EncodedFrame encodeSingleStream(const QuantisedPicture& blocks, const SingleStreamOptions& options = {});

}  // namespace vantorix::tools
