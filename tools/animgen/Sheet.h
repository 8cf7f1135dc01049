#pragma once
// Contact sheets of clips as stick figures (side and front views), for checking motions by eye.
#include <string>
#include <vector>

#include "platform/anim/Clip.h"

namespace hop::animgen {

// One row pair per clip, `frames` samples across it. False when the PNG cannot be written.
bool WriteSheet(const std::vector<Clip>& clips, int frames, const std::string& pngPath);

}  // namespace hop::animgen
