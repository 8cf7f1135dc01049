/*
 * Applies the rule in StepMotor to a rigid body at each physics step. FixedUpdate copies the
 * fields and the body's state into plain structs, steps them, and writes velocity and heading
 * back. The grounded flag comes from a ray cast before the step and is cleared by a jump, so
 * onGround and the animator show the take-off in the same step.
 */
#include "platform/puppet/CharacterMotor.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletAccess.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/RigPose.h"

namespace hop {

HOP_COMPONENT(CharacterMotor)

void CharacterMotor::Reflect(TypeBuilder<CharacterMotor>& t) {
  t.Field("moveSpeed", &CharacterMotor::moveSpeed)
      .Field("crouchFactor", &CharacterMotor::crouchFactor)
      .Field("groundAcceleration", &CharacterMotor::groundAcceleration)
      .Field("airSpeed", &CharacterMotor::airSpeed)
      .Field("airAcceleration", &CharacterMotor::airAcceleration)
      .Field("jumpPower", &CharacterMotor::jumpPower)
      .Field("turnSpeed", &CharacterMotor::turnSpeed)
      .Field("groundCheckDistance", &CharacterMotor::groundCheckDistance)
      .Field("groundLayers", &CharacterMotor::groundLayers)
      .Field("speedParameter", &CharacterMotor::speedParameter)
      .Field("groundParameter", &CharacterMotor::groundParameter)
      .Field("fallParameter", &CharacterMotor::fallParameter)
      .Field("onGround", &CharacterMotor::onGround)
      .Field("animator", &CharacterMotor::animator);
}

void CharacterMotor::Start() {
  if (!animator) animator = gameObject().GetComponentInChildren<Animator>(true);
}

bool CharacterMotor::GroundBelow(const Rigidbody& body) const {
  // What this body collides with, less its own layer: the ray starts inside its own shape.
  const int layer = gameObject().layer;
  // A layer counts as ground only if groundLayers has it and this object's layer collides with it.
  // On layer 3 the last term clears bit 3, so ground put on the character's own layer is not
  // found.
  const LayerMask mask(groundLayers.value &
                       static_cast<uint32_t>(physics::LayerCollisionMask(layer)) & ~(1u << layer));
  // Starting above the feet lets the ray still meet ground they have sunk into a little. At size 1
  // it starts 0.3 up and is 0.45 long with the default distance; at size 2 it starts 0.6 up and is
  // 0.75 long, so the reach below the feet stays 0.15.
  const float lift = 0.3f * transform().lossyScale().y;
  RaycastHit hit;
  return Physics::Raycast(body.position() + vec3(0.0f, lift, 0.0f), vec3(0.0f, -1.0f, 0.0f), hit,
                          lift + groundCheckDistance, mask, QueryTriggerInteraction::Ignore);
}

void CharacterMotor::FixedUpdate() {
  Rigidbody* body = gameObject().GetComponent<Rigidbody>();
  if (!body) return;
  MotorSettings s;
  s.moveSpeed = moveSpeed;
  s.crouchFactor = crouchFactor;
  s.groundAcceleration = groundAcceleration;
  s.airSpeed = airSpeed;
  s.airAcceleration = airAcceleration;
  s.jumpPower = jumpPower;
  s.turnSpeed = turnSpeed;

  MotorBody state;
  state.position = body->position();
  state.velocity = body->velocity();
  state.yaw = YawOf(body->rotation() * vec3(0.0f, 0.0f, 1.0f));
  // Rising fast is leaving the ground, not standing on it.
  state.grounded = state.velocity.y < 0.5f * jumpPower && GroundBelow(*body);
  const float rise = state.velocity.y;
  const bool jumped = StepMotor(s, input, state, Time::fixedDeltaTime());
  body->SetVelocity(state.velocity);
  if (jumped) {
    ++jumps_;
    // The parts get the change in speed, not the jump speed. A body sinking at 1 m/s that jumps
    // with power 6 leaves at 6, so each part gains 7.
    PushOff(state.velocity.y - rise);
  }
  // The target is a pure turn about the vertical, so a tilt of the body is not carried over.
  body->MoveRotation(YawRotation(state.yaw));
  onGround = state.grounded;
  TellAnimator(*body);
}

void CharacterMotor::PushOff(float rise) {
  // The legs push the whole body off with the character: the pins alone would trail a
  // sudden jump by half a metre.
  Puppet* puppet = transform().root().gameObject().GetComponentInChildren<Puppet>();
  if (!puppet || puppet->mode != PuppetMode::active || puppet->state != PuppetState::alive) return;
  for (Rigidbody* part : puppet->muscleBodies())
    part->AddForce(vec3(0.0f, rise, 0.0f), ForceMode::VelocityChange);
}

void CharacterMotor::TellAnimator(const Rigidbody& body) {
  if (!animator || !animator->hasController()) return;
  const vec3 v = body.velocity();
  // The lower limit on the divisor keeps a moveSpeed of 0 from dividing by zero. The value can
  // pass 1: moving at 6 m/s in the air with moveSpeed 4 gives 1.5.
  if (!speedParameter.empty())
    animator->SetFloat(speedParameter, std::hypot(v.x, v.z) / std::max(moveSpeed, 1e-3f));
  if (!groundParameter.empty()) animator->SetBool(groundParameter, onGround);
  if (!fallParameter.empty()) animator->SetFloat(fallParameter, v.y);
}

}  // namespace hop
