#pragma once
// What a Space simulates: colliders (static, attached to a body, or triggers), rigid bodies
// and hinges, each made by the Space from a description and owned by it. Plain classes that
// know nothing of scene objects; `user` points back to whatever stands for them.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RigidTransform.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Shape.h"

class btCollisionObject;
class btCollisionShape;
class btHingeConstraint;
class btRigidBody;
class btTriangleIndexVertexArray;
class btTransform;
struct btJointFeedback;

namespace hop::physics {

class SimBody;
class SimCollider;
class SimHinge;
class Space;

struct ColliderDesc {
  ShapeSpec shape;
  int layer = 0;
  bool trigger = false;
  float friction = 0.6f;  // combined with the other collider's by their mean
  float bounciness = 0;   // 0..1, combined by the mean
  void* user = nullptr;
  std::string name;  // for messages
};

struct BodyDesc {
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  int layer = 0;  // collision filtering of the whole body; queries use each collider's own
  RigidTransform pose;      // of the body's origin (its object's transform)
  bool canSleep = true;
  void* user = nullptr;
  std::string name;  // for messages
};

struct HingeDesc {
  SimBody* body = nullptr;
  SimBody* connected = nullptr;  // null: held to the world where it stands now
  glm::vec3 anchor{0};           // in the body's origin frame
  glm::vec3 axis{1, 0, 0};       // in the body's origin frame, any non-zero length
  bool useLimits = false;
  float minAngle = 0, maxAngle = 0;  // degrees about the axis from the pose at creation
  float breakForce = std::numeric_limits<float>::infinity();   // N
  float breakTorque = std::numeric_limits<float>::infinity();  // N·m
  bool enableCollision = false;                                // between the two bodies
  void* user = nullptr;
};

// What a Bullet collision object of ours points back to.
struct ProxyOwner {
  SimBody* body = nullptr;          // the body (the object is the body's, or follows it)
  SimCollider* collider = nullptr;  // set when the object is a single collider's own
};

class SimCollider {
 public:
  [[nodiscard]] uint64_t id() const { return id_; }
  [[nodiscard]] void* user() const { return user_; }
  [[nodiscard]] int layer() const { return layer_; }
  [[nodiscard]] bool isTrigger() const { return trigger_; }
  [[nodiscard]] SimBody* body() const { return body_; }
  [[nodiscard]] const ShapeSpec& shape() const { return spec_; }
  // Relative to the body's origin when attached, else the world pose.
  [[nodiscard]] const RigidTransform& localPose() const { return local_; }
  [[nodiscard]] RigidTransform worldPose() const;

  SimCollider(const SimCollider&) = delete;
  SimCollider& operator=(const SimCollider&) = delete;
  ~SimCollider();

 private:
  friend class Space;
  friend class SimBody;
  SimCollider() = default;
  void BuildShape();
  [[nodiscard]] btTransform WorldTransform() const;

  Space* space_ = nullptr;
  uint64_t id_ = 0;
  void* user_ = nullptr;
  std::string name_;
  int layer_ = 0;
  bool trigger_ = false;
  float friction_ = 0.6f, bounciness_ = 0;
  ShapeSpec spec_;
  RigidTransform local_;
  SimBody* body_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btTriangleIndexVertexArray> meshData_;
  std::vector<int> meshIndices_;
  std::unique_ptr<btCollisionObject> object_;  // static colliders and triggers
  int childIndex_ = -1;                        // solid child of a body
  ProxyOwner owner_;
};

class SimBody {
 public:
  SimBody(const SimBody&) = delete;
  SimBody& operator=(const SimBody&) = delete;
  ~SimBody();

  [[nodiscard]] void* user() const { return user_; }
  [[nodiscard]] float mass() const { return mass_; }
  // Non-positive or non-finite values are refused (false).
  bool SetMass(float kg);
  float drag = 0;  // 1/s: v ← v/(1+drag·dt) each step
  float angularDrag = 0.05f;
  [[nodiscard]] bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  [[nodiscard]] bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool on);
  [[nodiscard]] RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);
  [[nodiscard]] int layer() const { return layer_; }
  void SetLayer(int layer);

  // The origin's pose (the object's transform); the centre of mass may sit elsewhere.
  [[nodiscard]] RigidTransform pose() const;
  // The pose at the start of the last step, for drawing between steps.
  [[nodiscard]] RigidTransform previousPose() const { return previous_; }
  [[nodiscard]] glm::vec3 worldCenterOfMass() const;
  [[nodiscard]] glm::vec3 centerOfMass() const {
    return principal_.position;
  }  // in the origin frame
  [[nodiscard]] const RigidTransform& centerOfMassFrame() const { return principal_; }
  // Jumps there now, keeping the velocity (false for non-finite input).
  bool Teleport(const RigidTransform& pose);
  // Reached at the next step: swept there by a kinematic body, jumped to by a dynamic one.
  bool MovePosition(glm::vec3 p);
  bool MoveRotation(glm::quat q);

  // Of the centre of mass, m/s and rad/s in world axes.
  [[nodiscard]] glm::vec3 velocity() const;
  [[nodiscard]] glm::vec3 angularVelocity() const;
  bool SetVelocity(glm::vec3 v);
  bool SetAngularVelocity(glm::vec3 w);
  bool AddForce(glm::vec3 f, ForceMode mode);
  bool AddTorque(glm::vec3 t, ForceMode mode);

  // Diagonal inertia about the principal axes, kg·m². Setting it holds it until reset.
  [[nodiscard]] glm::vec3 inertiaTensor() const { return inertia_; }
  bool SetInertiaTensor(glm::vec3 diagonal);
  void ResetInertiaTensor();

  [[nodiscard]] bool IsSleeping() const;
  void WakeUp();
  [[nodiscard]] bool canSleep() const { return canSleep_; }
  void SetCanSleep(bool on);

  [[nodiscard]] btRigidBody& bullet() const { return *body_; }
  [[nodiscard]] const std::vector<SimCollider*>& solids() const { return solids_; }

 private:
  friend class Space;
  friend class SimCollider;
  friend class SimHinge;
  SimBody() = default;
  [[nodiscard]] bool dynamic() const { return !kinematic_; }
  void Rebuild();  // shape, centre of mass and inertia from the solids
  void Readd();    // back into the world with the current flags and filter
  void ApplyMassProps();
  void PlaceTriggers();
  void BeginStep(float dt, int substeps);
  void BeginSubstep(int k, int n, float h);
  void EndStep(float dt);
  void SetComTransform(const btTransform& t, bool resetMotion);
  [[nodiscard]] glm::vec3 LinearFactor() const;
  [[nodiscard]] glm::vec3 AngularFactor() const;

  Space* space_ = nullptr;
  void* user_ = nullptr;
  float mass_ = 1;
  bool useGravity_ = true;
  bool kinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  int layer_ = 0;
  bool canSleep_ = true;
  std::string name_;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCollisionShape> emptyShape_;
  std::unique_ptr<btCollisionShape> compound_;
  std::vector<SimCollider*> solids_;
  std::vector<SimCollider*> triggers_;
  std::vector<SimHinge*> hinges_;
  RigidTransform principal_;  // centre of mass and principal axes in the origin frame
  RigidTransform fromPrincipal_;  // Inverse(principal_): every pose read needs it
  void SetPrincipal(const RigidTransform& p) {
    principal_ = p;
    fromPrincipal_ = Inverse(p);
    poseCached_ = false;
  }
  // The last pose read and the matrix it was read from: a step reads each body's pose at its
  // start, at its end and when writing it back, and taking the rotation out of the matrix
  // each time was a good part of the step outside Bullet.
  mutable std::array<float, 12> poseOf_{};  // origin, then the matrix's rows
  mutable RigidTransform poseCache_;
  mutable bool poseCached_ = false;
  glm::vec3 inertia_{1.0f / 6};
  bool inertiaFixed_ = false;
  RigidTransform previous_;
  RigidTransform lastGood_;
  glm::vec3 preVelocity_{0};  // at the start of the current substep
  // One-step loads, added at the next step.
  glm::vec3 force_{0}, accel_{0}, impulse_{0}, deltaV_{0};
  glm::vec3 torque_{0}, angAccel_{0}, angImpulse_{0}, deltaW_{0};
  std::optional<glm::vec3> movePosition_;
  std::optional<glm::quat> moveRotation_;
  RigidTransform sweepFrom_, sweepTo_;
  bool sweeping_ = false;
  ProxyOwner owner_;
};

class SimHinge {
 public:
  [[nodiscard]] uint64_t id() const { return id_; }
  [[nodiscard]] void* user() const { return user_; }
  [[nodiscard]] const HingeDesc& desc() const { return desc_; }
  [[nodiscard]] bool broken() const { return broken_; }
  // Degrees of the body about the axis since creation.
  [[nodiscard]] float angle() const;
  // Mean load of the last step: force in N, torque about the anchor in N·m.
  [[nodiscard]] glm::vec3 currentForce() const { return lastForce_; }
  [[nodiscard]] glm::vec3 currentTorque() const { return lastTorque_; }
  void SetBreakForce(float n) { desc_.breakForce = n; }
  void SetBreakTorque(float nm) { desc_.breakTorque = nm; }
  [[nodiscard]] btHingeConstraint& bullet() const { return *constraint_; }

  SimHinge(const SimHinge&) = delete;
  SimHinge& operator=(const SimHinge&) = delete;
  ~SimHinge();

 private:
  friend class Space;
  friend class SimBody;
  SimHinge() = default;
  void Build();  // (re)creates the constraint from the stored frames
  void Accumulate(float h);

  Space* space_ = nullptr;
  uint64_t id_ = 0;
  void* user_ = nullptr;
  HingeDesc desc_;
  RigidTransform frameA_;  // hinge frame (z = axis) in A's origin frame
  RigidTransform frameB_;  // in B's origin frame, or in the world
  std::unique_ptr<btHingeConstraint> constraint_;
  std::unique_ptr<btJointFeedback> feedback_;
  glm::vec3 impulse_{0}, angularImpulse_{0};
  glm::vec3 lastForce_{0}, lastTorque_{0};
  bool broken_ = false;
  bool inWorld_ = false;
};

}  // namespace hop::physics
