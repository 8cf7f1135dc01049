#pragma once
// The game's clips, made from parametric motions. Run `hop_animgen` to write them to
// assets/anim/clips; the anim tests check that the files there are what this makes.
#include <vector>

#include "platform/anim/Clip.h"

namespace hop::animgen {

[[nodiscard]] std::vector<Clip> MakeClips();

}  // namespace hop::animgen
