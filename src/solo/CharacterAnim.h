#pragma once
// Beside the animator of a ragdoll character: keeps the frame's root-motion displacement
// (CharacterAnim) and lets the muscles inherit the motion of their carrier (PuppetCharacter).
#include "platform/core/Reflect.h"

namespace hop {

class Animator;
class Puppet;

class CharacterAnim : public Behaviour {
 public:
  Ref<Animator> animator;
  vec3 animationMovement{0};

  static void Reflect(TypeBuilder<CharacterAnim>& t);
  void Start() override;
  void LateUpdate() override;  // after the frame's animation: its root motion is known
};

class PuppetCharacter : public Behaviour {
 public:
  Ref<Puppet> puppet;
  float inheritVelocity = 1;
  vec3 lastPos{0};

  static void Reflect(TypeBuilder<PuppetCharacter>& t);
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace hop
