#pragma once
// Advances every active, enabled Animator once a frame in the frame's animation slot, with
// the scaled frame time (a paused game holds its poses). Animators run in scene order.
#include "platform/core/Engine.h"

namespace hop {

class AnimationSystem : public EngineSystem {
 public:
  void Animate(float dt) override;
};

}  // namespace hop
