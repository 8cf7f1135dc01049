#pragma once
// A rigid body: its object's transform moves with the simulation. Colliders on the object
// and below it (down to the next Rigidbody) make up its shape; with none it still falls.
//
// The fields may be set at any time; they take effect at the next physics call on this body
// or the next step, whichever comes first. Setting the object's transform teleports the body
// at the next step. Velocities are of the centre of mass, in world axes.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/RigidTransform.h"
#include "platform/physics/PhysicsTypes.h"

class btRigidBody;

namespace hop {

template <class T>
class TypeBuilder;
class PhysicsWorld;
class Collider;
class Rigidbody;
namespace physics {
class SimBody;
btRigidBody* BulletBody(const Rigidbody& rb);
}  // namespace physics

class Rigidbody : public Component {
 public:
  float mass = 1;             // kg, > 0
  float drag = 0;             // 1/s: each step v ← v / (1 + drag·dt)
  float angularDrag = 0.05f;  // 1/s, the same for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;  // moved only by MovePosition/MoveRotation and its transform
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  bool canSleep = true;  // false keeps it simulated even when still

  static void Reflect(TypeBuilder<Rigidbody>& t);
  ~Rigidbody() override;

  // Where the body is now: its object's pose as the simulation holds it.
  [[nodiscard]] vec3 position() const;
  [[nodiscard]] quat rotation() const;
  // Teleports now (the transform follows); the velocity is kept.
  void SetPosition(vec3 p);
  void SetRotation(quat q);
  // Reached during the next step: a kinematic body is swept there and pushes what it meets;
  // a dynamic one jumps there.
  void MovePosition(vec3 p);
  void MoveRotation(quat q);

  [[nodiscard]] vec3 velocity() const;
  [[nodiscard]] vec3 angularVelocity() const;  // rad/s
  void SetVelocity(vec3 v);
  void SetAngularVelocity(vec3 w);
  // Added at the next step; Force and Acceleration act for that one step only.
  void AddForce(vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(vec3 torque, ForceMode mode = ForceMode::Force);

  [[nodiscard]] vec3 worldCenterOfMass() const;
  [[nodiscard]] vec3 centerOfMass() const;  // in the object's frame
  // The centre of mass and principal axes in the object's frame, as stored: no round trip
  // through world space, whose rounding far from the origin reads as a change.
  [[nodiscard]] RigidTransform centerOfMassFrame() const;
  // Principal moments, kg·m², from the colliders; setting them holds them until reset.
  [[nodiscard]] vec3 inertiaTensor() const;
  void SetInertiaTensor(vec3 diagonal);
  void ResetInertiaTensor();

  [[nodiscard]] bool IsSleeping() const;
  void WakeUp();

  // The pose at the start of the last step, for drawing between steps: blend from it to
  // position()/rotation() by the fraction of a step the frame is past it.
  [[nodiscard]] vec3 previousPosition() const;
  [[nodiscard]] quat previousRotation() const;

  bool Validate(std::string& why) const override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;
  friend btRigidBody* physics::BulletBody(const Rigidbody& rb);
  // Brings changed fields into the simulation; false when the body is not simulated.
  bool Apply() const;

  PhysicsWorld* world_ = nullptr;
  physics::SimBody* sim_ = nullptr;
  uint64_t syncedVersion_ = 0;
  int depth_ = 0;  // ancestors: parents write their pose back before their children
  struct Applied {
    float mass = 1;
    bool useGravity = true, isKinematic = false, canSleep = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    int layer = 0;
  };
  mutable Applied applied_;
  mutable bool badFields_ = false;
};

}  // namespace hop
