#pragma once
// Scrolls its renderer's main texture upward with game time, wrapping at 1.
#include "platform/core/Reflect.h"

namespace hop {

class AnimatedUVs : public Behaviour {
 public:
  float scrollSpeed = 0.02f;  // texture units per second

  static void Reflect(TypeBuilder<AnimatedUVs>& t);
  void Update() override;
};

}  // namespace hop
