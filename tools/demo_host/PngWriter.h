// Writes an RgbaU8 picture as an 8-bit RGBA PNG file.
#pragma once

#include <string>

#include "FinishedPicture.h"

namespace vantorix::demo {

// False (with a message on stderr) when the file cannot be written.
bool writePng(const std::string& path, const FinishedPicture& picture);

}  // namespace vantorix::demo
