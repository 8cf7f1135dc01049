#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"

namespace hop {

// After physics (whose systems register with lower orders), before rendering.
HOP_SYSTEM(AnimationSystem, 20)

void AnimationSystem::Animate(float dt) {
  // A hook may switch objects off or create new ones: each animator is checked as it comes,
  // and animators created here start next frame.
  for (Animator* animator : Engine::Get().FindObjectsOfType<Animator>()) {
    if (animator->isActiveAndEnabled()) animator->Animate(dt);
  }
}

}  // namespace hop
