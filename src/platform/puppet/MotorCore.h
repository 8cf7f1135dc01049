#pragma once
// The third-person character motor's rule, free of any body: each step it turns toward the
// look point, drives the horizontal velocity toward the move vector (speed in proportion to
// its length, 1 = full speed), and jumps only from the ground. The CharacterMotor component
// applies it to the character's rigid body; the ground test comes from outside.
#include <glm/vec3.hpp>

namespace hop {

struct MotorSettings {
  float moveSpeed = 4.0f;            // m/s at a move of length 1, on the ground
  float crouchFactor = 0.5f;         // speed share while crouching
  float groundAcceleration = 25.0f;  // m/s^2 toward the wanted ground velocity
  float airSpeed = 6.0f;             // m/s at a move of length 1, in the air
  float airAcceleration = 6.0f;      // m/s^2 toward the wanted air velocity
  float jumpPower = 6.0f;            // upward speed of a jump, m/s
  float turnSpeed = 540.0f;          // degrees per second toward the look point
};

struct MotorInput {
  glm::vec3 move{0.0f};     // world direction and speed factor (y ignored)
  glm::vec3 lookPos{0.0f};  // world point to face
  bool crouch = false;
  bool jump = false;
};

struct MotorBody {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float yaw = 0.0f;  // radians; 0 faces +z
  bool grounded = false;
};

// Advances `body`'s velocity and yaw by one step of `dt` seconds. True when it jumped.
bool StepMotor(const MotorSettings& settings, const MotorInput& input, MotorBody& body, float dt);

}  // namespace hop
