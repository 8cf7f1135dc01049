#pragma once
// The text of a clip file: JSON laid out so that each curve's keys sit on one line.
#include <string>

#include "platform/anim/Clip.h"

namespace hop::animgen {

[[nodiscard]] std::string ClipText(const Clip& clip);

}  // namespace hop::animgen
