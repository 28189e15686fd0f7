// The decode kernel handed out for combinations that the module does not
// decode (a profile or scale outside the tables, a side-information size no
// kernel stores, ...).
#pragma once

#include "vantorix/Vantorix.h"

namespace vantorix::decoder {

// Reads and writes nothing (not even the job's noise state) and returns false.
bool refuseDecode(DecodeJob* job, const DecodeConstants* constants, const uint8_t* bitstream);

}  // namespace vantorix::decoder
