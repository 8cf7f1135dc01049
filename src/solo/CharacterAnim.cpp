/*
 * Publishes the animation's displacement each frame, and in the physics step pushes the ragdoll's
 * muscles toward the speed at which their carrier moves.
 */
#include "solo/CharacterAnim.h"

#include "platform/anim/Animator.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/Puppet.h"

namespace hop {

HOP_COMPONENT(CharacterAnim)
HOP_COMPONENT(PuppetCharacter)

void CharacterAnim::Reflect(TypeBuilder<CharacterAnim>& t) {
  t.Field("animationMovement", &CharacterAnim::animationMovement);
}

void CharacterAnim::Start() {
  animator = gameObject().GetComponent<Animator>();
}

void CharacterAnim::LateUpdate() {
  if (animator) animationMovement = animator->deltaPosition();
}

void PuppetCharacter::Reflect(TypeBuilder<PuppetCharacter>& t) {
  t.Field("puppet", &PuppetCharacter::puppet)
      .Field("inheritVelocity", &PuppetCharacter::inheritVelocity);
}

void PuppetCharacter::Start() {
  lastPos = transform().position();
}

void PuppetCharacter::FixedUpdate() {
  const vec3 agora = transform().position();
  const vec3 d = agora - lastPos;
  // Updated before the early return, so inheritance switched on later does not start with one huge
  // step.
  lastPos = agora;
  if (inheritVelocity <= 0 || !puppet) return;
  const vec3 v = d / Time::fixedDeltaTime();
  // The squared speed, at most 1, fades the push at low speed: 0.5 units per second gives 0.25,
  // while 1 or more gives the full push.
  const float f = glm::min(1.0f, glm::dot(v, v));
  for (Rigidbody* r : puppet->muscleBodies())
    r->AddForce((v - r->velocity()) * inheritVelocity * f, ForceMode::VelocityChange);
}

}  // namespace hop
