/*
 * Works out a character's next heading and velocity from its settings and input, touching only the
 * structs passed in. StepMotor turns first, then steers, then jumps; position is read but left for
 * the caller to advance.
 */
#include "platform/puppet/MotorCore.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace hop {
namespace {

// Lands exactly on the goal once it is within maxStep, so the velocity does not swing around it.
// From 0 toward 4 with a step of 0.5 it gives 0.5.
glm::vec3 Toward(const glm::vec3& from, const glm::vec3& to, float maxStep) {
  const glm::vec3 d = to - from;
  const float len = glm::length(d);
  return len <= maxStep || len == 0.0f ? to : from + d * (maxStep / len);
}

// Keeps turns on the short way round. fmod keeps its operand's sign, hence the correction below
// zero; an angle of 4 comes out as about -2.28.
float WrapAngle(float a) {
  constexpr float kPi = 3.14159265f;
  a = std::fmod(a + kPi, 2.0f * kPi);
  if (a < 0.0f) a += 2.0f * kPi;
  return a - kPi;
}

}  // namespace

bool StepMotor(const MotorSettings& settings, const MotorInput& input, MotorBody& body, float dt) {
  // Turn toward the look point about the vertical, at most turnSpeed this step.
  const glm::vec3 toLook(input.lookPos.x - body.position.x, 0.0f,
                         input.lookPos.z - body.position.z);
  // A look point straight above or below the body gives no direction, so the yaw stays.
  if (glm::length(toLook) > 1e-4f) {
    const float wanted = std::atan2(toLook.x, toLook.z);
    const float diff = WrapAngle(wanted - body.yaw);
    const float maxTurn = glm::radians(settings.turnSpeed) * dt;
    body.yaw = WrapAngle(body.yaw + std::clamp(diff, -maxTurn, maxTurn));
  }

  // Horizontal velocity toward the move, whose length is the speed factor (at most 1).
  glm::vec3 move(input.move.x, 0.0f, input.move.z);
  if (glm::length(move) > 1.0f) move = glm::normalize(move);
  const float speed = body.grounded
                          ? settings.moveSpeed * (input.crouch ? settings.crouchFactor : 1.0f)
                          : settings.airSpeed;
  const float accel = body.grounded ? settings.groundAcceleration : settings.airAcceleration;
  const glm::vec3 flat(body.velocity.x, 0.0f, body.velocity.z);
  const glm::vec3 next = Toward(flat, move * speed, accel * dt);
  body.velocity.x = next.x;
  body.velocity.z = next.z;

  if (!input.jump || !body.grounded) return false;
  // Downward speed is dropped first, so sinking does not weaken the jump.
  body.velocity.y = std::max(body.velocity.y, 0.0f) + settings.jumpPower;
  body.grounded = false;
  return true;
}

}  // namespace hop
