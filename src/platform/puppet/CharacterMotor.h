#pragma once
// The third-person character motor, on a character body (a Rigidbody on the same object).
// Each physics step it carries out `input`, which its driver writes every frame: it drives the
// horizontal velocity toward `move` (speed in proportion to its length, 1 = moveSpeed; airSpeed
// while airborne), turns toward `lookPos` about the vertical, halves the speed while `crouch`
// is held, and jumps with jumpPower when `jump` is set while it stands on the ground, taking
// the puppet on its root along (every part gets the jump's rise). The ground is whatever the body
// could stand on (its layer's collisions, within groundLayers) up to groundCheckDistance below its
// feet, while it is not rising.
//
// It tells the animator (the first one on or below its object) how it moves: the parameters
// named by speedParameter (horizontal speed / moveSpeed), groundParameter (on the ground) and
// fallParameter (vertical velocity, m/s); an empty name is not set.
#include <string>

#include "platform/core/Reflect.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/puppet/MotorCore.h"

namespace hop {

class Animator;
class Rigidbody;

class CharacterMotor : public Behaviour {
 public:
  MotorInput input;                   // written by the driver each frame
  float moveSpeed = 4.0f;             // m/s at a move of length 1, on the ground
  float crouchFactor = 0.5f;          // speed share while crouching
  float groundAcceleration = 25.0f;   // m/s^2
  float airSpeed = 6.0f;              // m/s at a move of length 1, in the air
  float airAcceleration = 6.0f;       // m/s^2
  float jumpPower = 6.0f;             // upward speed of a jump, m/s
  float turnSpeed = 540.0f;           // degrees per second
  float groundCheckDistance = 0.15f;  // m below the feet
  LayerMask groundLayers{~0u};
  std::string speedParameter = "Velocidade";
  std::string groundParameter = "OnGround";
  std::string fallParameter = "VelocidadeQueda";
  bool onGround = false;   // read: standing on the ground at the last physics step
  Ref<Animator> animator;  // when unset, the first Animator on or below this object

  static void Reflect(TypeBuilder<CharacterMotor>& t);
  void Start() override;
  void FixedUpdate() override;

  // Jumps made so far (each one started on the ground).
  [[nodiscard]] int jumps() const { return jumps_; }

 private:
  [[nodiscard]] bool GroundBelow(const Rigidbody& body) const;
  void TellAnimator(const Rigidbody& body);
  void PushOff(float rise);

  int jumps_ = 0;
};

}  // namespace hop
