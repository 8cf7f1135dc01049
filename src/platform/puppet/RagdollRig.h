#pragma once
// The active ragdoll on Bullet: 14 bodies joined by limited 6-DoF joints, each pulled toward
// its bone of an animated target pose by a pin (a stable PD force on the body) and a muscle
// (the joint's angular motors). Internal to the puppet; game code sees the Puppet component.
//
// Driving it, once per game step: SetTarget(pose, dt) before the world steps, then the world
// calls PreSubstep(h) before every substep (the physics world's pre-substep hooks).
// The target is interpolated across the substeps of a step.
//
// The bodies are either the rig's own (a bare Bullet world: tests, the benchmark's baseline
// checks) or the physics components of the puppet's muscles; RigBodies says which, and does
// what only their owner may do.
#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/puppet/RagdollLayout.h"
#include "platform/puppet/RigPose.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btCollisionShape;
class btGeneric6DofSpring2Constraint;

namespace hop {

// The puppet's mode and state, one pair for the rig and the Puppet component.
// active: the ragdoll is simulated, pinned and driven toward the animated pose. kinematic: the
// bodies are placed on the target pose exactly, pushing what they meet, no physics of their
// own. disabled: no ragdoll physics; the bodies hold the target pose as kinematic bodies at rest.
enum class PuppetMode { active, kinematic, disabled };
// alive: pins and muscles as weighted. dead: no pins, the joints go slack (a limp body).
// frozen: held still where it is, out of the simulation's reach.
enum class PuppetState { alive, dead, frozen };

struct RigSettings {
  float scale = 1.0f;           // uniform size; masses grow with its cube
  int collisionGroup = 1 << 8;  // Bullet filter group and mask of the rig's own bodies
  int collisionMask = -1;
  float pinFrequency = 25.0f;        // pin PD natural frequency, rad/s (critically damped)
  float pinMaxAcceleration = 60.0f;  // pin force cap per unit pin weight, m/s^2
  float muscleGain = 10.0f;          // rotation error to joint velocity, 1/s
  float targetSmoothing = 0.4f;      // share of a step's own target velocity in the average
  float deadMuscleWeight = 0.04f;    // joint friction of a dead body, as a muscle weight
  float friction = 0.8f;
  float angularDamping = 0.05f;
  float inertiaFloor = 0.25f;  // smallest principal inertia as a share of the largest
};

// The Bullet bodies a rig drives, one per layout entry. The rig works on them directly inside
// the substeps (forces, motors, kinematic placement); everything else goes through here.
class RigBodies {
 public:
  virtual ~RigBodies() = default;
  [[nodiscard]] virtual btRigidBody& body(int muscle) const = 0;
  // Mass in kg, whether the body is kinematic now or not.
  [[nodiscard]] virtual float Mass(int muscle) const = 0;
  // Diagonal inertia about the body's principal axes, kg*m^2.
  virtual void SetInertia(int muscle, const glm::vec3& diagonal) = 0;
  // Kinematic bodies move only where the rig puts them and ignore forces.
  virtual void SetKinematic(bool kinematic) = 0;
  // False takes the bodies out of the world's collisions (where the owner can).
  virtual void SetInWorld(bool inWorld) = 0;
  // Puts the body's Bullet frame (its centre of mass) there, keeping its velocity.
  virtual void Place(int muscle, const RigidTransform& frame) = 0;
  // Shapes and masses for a body of size `scale` (1 = the layout's).
  virtual void Resize(float scale) = 0;
  // The body's Bullet frame in its bone's frame, as its shapes make it now.
  [[nodiscard]] virtual RigidTransform Frame(int muscle) const = 0;
  // Bullet filter group and mask: what the ragdoll collides with.
  [[nodiscard]] virtual int collisionGroup() const = 0;
  [[nodiscard]] virtual int collisionMask() const = 0;
};

// A 6-DoF joint's angular motor axes in world space (rotation order XYZ) as Bullet's
// calculateTransforms finds them, from the two bodies' orientations alone.
[[nodiscard]] std::array<glm::vec3, 3> MotorAxes(const btGeneric6DofSpring2Constraint& joint);

class RagdollRig {
 public:
  // Builds bodies of its own at `pose` (world bone transforms of a character of size
  // settings.scale) and adds them to `world`, which must outlive the rig.
  RagdollRig(btDiscreteDynamicsWorld& world, const RigSettings& settings, const JointPose& pose);
  // Takes over `bodies` where they stand (already in `world`); each body's object frame is
  // its bone's. settings.scale must be the size they were made at.
  RagdollRig(btDiscreteDynamicsWorld& world, const RigSettings& settings,
             std::unique_ptr<RigBodies> bodies);
  ~RagdollRig();
  RagdollRig(const RagdollRig&) = delete;
  RagdollRig& operator=(const RagdollRig&) = delete;

  // The pose the bodies should reach by the end of the coming step of `stepTime` seconds.
  void SetTarget(const JointPose& pose, float stepTime);
  // Runs the pins and muscles for one substep of `h` seconds. Called before every substep.
  void PreSubstep(float h);

  // Weights as the game sets them (0..1); behaviours multiply them with their own factors.
  void SetPinWeight(float w);
  void SetMuscleWeight(float w);
  void SetBehaviourWeights(float pinFactor, float muscleFactor);
  [[nodiscard]] float pinWeight() const { return pinWeight_; }
  [[nodiscard]] float muscleWeight() const { return muscleWeight_; }
  [[nodiscard]] float EffectivePinWeight() const;
  [[nodiscard]] float EffectiveMuscleWeight() const;

  void SetMode(PuppetMode mode);
  [[nodiscard]] PuppetMode mode() const { return mode_; }
  void SetState(PuppetState state);
  [[nodiscard]] PuppetState state() const { return state_; }

  // Moves every body and the stored target by the rigid motion (rotation about `pivot`, then
  // translation); all velocities become zero.
  void Teleport(const glm::vec3& translation, const glm::quat& rotation, const glm::vec3& pivot);
  // Makes `pose` the target at rest (no motion), leaving the bodies where they are.
  void ResetTarget(const JointPose& pose);
  // The same, and puts every body exactly on it.
  void SnapTo(const JointPose& pose);
  // Puts every body exactly on the current target, moving with the target's velocity.
  void SnapToTarget();
  // Resizes shapes, masses, joints and strengths; bodies keep their pose, scaled about the point
  // on the ground under the pelvis.
  void SetScale(float scale);
  [[nodiscard]] float scale() const { return settings_.scale; }

  // Body state, world space.
  [[nodiscard]] RigidTransform BodyTransform(int muscle) const;
  [[nodiscard]] glm::vec3 BodyPosition(int muscle) const;
  [[nodiscard]] glm::vec3 BodyVelocity(int muscle) const;
  [[nodiscard]] glm::vec3 BodyAngularVelocity(int muscle) const;
  // The body's target (end of the current step), world space.
  [[nodiscard]] RigidTransform TargetTransform(int muscle) const;
  // Distance from a body's centre to its target centre, metres.
  [[nodiscard]] float TargetDistance(int muscle) const;
  // The skeleton as the bodies hold it (bones without a body follow their nearest body).
  [[nodiscard]] JointPose CurrentPose() const;
  // The lowest point of the ragdoll's shapes, metres (y).
  [[nodiscard]] float LowestPoint() const;
  // The lowest point the shapes would have if they stood in `pose`.
  [[nodiscard]] float LowestPointIn(const JointPose& pose) const;
  // Height of the first surface straight below `from` that the ragdoll collides with and is
  // not part of it, or the ragdoll's lowest point when there is none within `reach` metres.
  [[nodiscard]] float GroundBelow(const glm::vec3& from, float reach) const;

  [[nodiscard]] btRigidBody* body(int muscle) const { return &bodies_->body(muscle); }
  [[nodiscard]] btDiscreteDynamicsWorld& world() const { return world_; }
  [[nodiscard]] bool OwnsBody(const void* collisionObject) const;

 private:
  struct Body {
    std::unique_ptr<btGeneric6DofSpring2Constraint> joint;  // to the parent; none for the pelvis
    float mass = 0.0f;
    const btCollisionShape* shape = nullptr;  // the shape the inertia was worked out for
    RigidTransform frame;                     // Bullet frame in the bone's frame
    // Bone targets at the start and the end of the current step.
    RigidTransform boneFrom, boneTo;
    // The same as body frames, and their motion.
    RigidTransform from, to;
    glm::vec3 velocity{0.0f}, acceleration{0.0f};
    glm::quat localFrom{1, 0, 0, 0}, localTo{1, 0, 0, 0};  // relative to the parent's target
    glm::vec3 localAngularVelocity{0.0f};                  // in the parent's frame, rad/s
    glm::vec3 baseForce{0.0f}, baseTorque{0.0f};           // gravity and outside forces
  };

  void Init();
  void BuildJoint(int i);
  void RefreshBodies(bool force);
  void AddToWorld();
  void RemoveFromWorld();
  void MakeKinematic(bool kinematic);
  void PlaceKinematic(float alpha);
  void DrivePins(float h, float alpha, bool firstSubstep);
  void DriveMuscles(float alpha);
  void AimBodies();
  [[nodiscard]] RigidTransform BoneOf(int i, const JointPose& pose) const;

  btDiscreteDynamicsWorld& world_;
  RigSettings settings_;
  std::unique_ptr<RigBodies> bodies_;
  std::array<Body, kMuscleCount> parts_;
  PuppetMode mode_ = PuppetMode::active;
  PuppetState state_ = PuppetState::alive;
  bool inWorld_ = false;  // the joints
  bool kinematic_ = false;
  float pinWeight_ = 1.0f, muscleWeight_ = 1.0f;
  float pinFactor_ = 1.0f, muscleFactor_ = 1.0f;
  float stepTime_ = 0.02f;
  float stepElapsed_ = 0.0f;
  bool stepStarted_ = false;
  bool hasTarget_ = false;
};

}  // namespace hop
