#pragma once
// Moves the character body (the Rigidbody on this object) by its Animator's root motion
// through the physics: each frame, after the animation, the motion the animator would apply
// becomes the body's horizontal velocity, and its turn a rotation the body makes at the next
// step. The body then moves steadily at every physics step, which the puppet follows
// smoothly; an animator moving its transform would move the body in jumps, once a rendered
// frame, and frames and physics steps do not line up.
//
// Frames without root motion leave the body's velocity alone, so that impulses and the
// game's own moves (a jump, a push) carry on. Use it with the Animator's applyRootMotion off.
#include "platform/core/Reflect.h"

namespace hop {

class Animator;

class RootMotionBody : public Behaviour {
 public:
  Ref<Animator> animator;  // when unset, the Animator on this object

  static void Reflect(TypeBuilder<RootMotionBody>& t);
  void LateUpdate() override;

 private:
  bool moving_ = false;  // the last frame had root motion
};

}  // namespace hop
