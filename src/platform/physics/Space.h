#pragma once
// The Bullet world behind the physics components: bodies, colliders, hinges, the fixed step
// with its substeps, contact and trigger bookkeeping, and the queries. Plain classes that
// know nothing of scene objects; each collider carries an opaque `user` pointer that the
// components map back to themselves, and events name colliders by id so that a collider
// removed while events are being delivered simply drops out.
//
// Step order (Space::Step(dt)), the game seeing one step of dt:
//   1. each body: pending impulses and velocity changes are added; a dynamic body given a
//      MovePosition jumps there; a kinematic one is swept there over the substeps
//   2. `substeps` times: each body gets this substep's share of its one-step forces, its
//      triggers follow it; Bullet steps h = dt/substeps (gravity, the pre-substep callbacks,
//      collision, solver, integration, then the contact scan and joint loads)
//   3. each body: drag v ← v/(1+drag·dt), ω ← ω/(1+angularDrag·dt); a non-finite state is
//      put back to the last good one
//   4. triggers are tested afresh against what the broadphase pairs them with; collision
//      begins, trigger enter/stay/exit and joint breaks are listed in events()
// Forces never accumulate across substeps: Bullet clears them after each one, and nothing
// of ours lives in Bullet's accumulator.
#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsTypes.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btConstraintSolver;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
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

struct Pose {
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
};

enum class ShapeKind { box, sphere, capsule, convexHull, triangleMesh };

// Sizes in metres in the collider's own frame, its object's scale already applied.
struct ShapeSpec {
  ShapeKind kind = ShapeKind::box;
  glm::vec3 halfExtents{0.5f};      // box
  float radius = 0.5f;              // sphere, capsule
  float height = 2;                 // capsule: end to end, caps included
  int axis = 1;                     // capsule: 0 x, 1 y, 2 z
  std::vector<glm::vec3> vertices;  // convexHull, triangleMesh
  std::vector<uint32_t> indices;    // triangleMesh: three per triangle
};

// False with a reason for sizes that are not positive and finite and for broken meshes.
[[nodiscard]] bool CheckShape(const ShapeSpec& s, std::string& why);
// Volume in m³ (a hull's is taken from its bounding box); weights a compound's mass.
[[nodiscard]] float ShapeVolume(const ShapeSpec& s);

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
  Pose pose;      // of the body's origin (its object's transform)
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

struct QueryHit {
  SimCollider* collider = nullptr;
  float distance = 0;
  glm::vec3 point{0};
  glm::vec3 normal{0};
};

struct ContactPointData {
  glm::vec3 point{0};
  glm::vec3 normal{0};   // out of collider b, toward a
  float separation = 0;  // negative when penetrating
};

// Ids of the two colliders, a < b.
struct ContactEvent {
  uint64_t a = 0, b = 0;
  glm::vec3 relativeVelocity{0};  // a's body's velocity minus b's, just before they met
  std::vector<ContactPointData> points;
};
enum class TriggerPhase { enter, stay, exit };
struct TriggerEvent {
  uint64_t a = 0, b = 0;
  TriggerPhase phase = TriggerPhase::enter;
};
struct BreakEvent {
  uint64_t hinge = 0;
  float force = 0;   // N, mean over the step
  float torque = 0;  // N·m about the anchor
};
struct StepEvents {
  std::vector<ContactEvent> contacts;  // in the order they were found
  std::vector<TriggerEvent> triggers;  // enters in the order found, then stays and exits
  std::vector<BreakEvent> breaks;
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
  [[nodiscard]] const Pose& localPose() const { return local_; }
  [[nodiscard]] Pose worldPose() const;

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
  Pose local_;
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
  [[nodiscard]] Pose pose() const;
  // The pose at the start of the last step, for drawing between steps.
  [[nodiscard]] Pose previousPose() const { return previous_; }
  [[nodiscard]] glm::vec3 worldCenterOfMass() const;
  [[nodiscard]] glm::vec3 centerOfMass() const {
    return principal_.position;
  }  // in the origin frame
  // Jumps there now, keeping the velocity (false for non-finite input).
  bool Teleport(const Pose& pose);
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
  Pose principal_;  // centre of mass and principal axes in the origin frame
  glm::vec3 inertia_{1.0f / 6};
  bool inertiaFixed_ = false;
  Pose previous_;
  Pose lastGood_;
  glm::vec3 preVelocity_{0};  // at the start of the current substep
  // One-step loads, added at the next step.
  glm::vec3 force_{0}, accel_{0}, impulse_{0}, deltaV_{0};
  glm::vec3 torque_{0}, angAccel_{0}, angImpulse_{0}, deltaW_{0};
  std::optional<glm::vec3> movePosition_;
  std::optional<glm::quat> moveRotation_;
  Pose sweepFrom_, sweepTo_;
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
  Pose frameA_;  // hinge frame (z = axis) in A's origin frame
  Pose frameB_;  // in B's origin frame, or in the world
  std::unique_ptr<btHingeConstraint> constraint_;
  std::unique_ptr<btJointFeedback> feedback_;
  glm::vec3 impulse_{0}, angularImpulse_{0};
  glm::vec3 lastForce_{0}, lastTorque_{0};
  bool broken_ = false;
  bool inWorld_ = false;
};

class Space {
 public:
  explicit Space(const PhysicsSettings& settings = {});
  ~Space();
  Space(const Space&) = delete;
  Space& operator=(const Space&) = delete;

  [[nodiscard]] const PhysicsSettings& settings() const { return settings_; }
  void SetLayerCollision(int a, int b, bool collide);
  void SetQueriesHitTriggers(bool on) { settings_.queriesHitTriggers = on; }

  // Bodies. Removing a body leaves its colliders static where they are, its hinges removed.
  SimBody* AddBody(const BodyDesc& desc);
  void RemoveBody(SimBody* body);

  // Colliders: `pose` is relative to the body's origin when `body` is set, else in the
  // world. A shape that fails CheckShape is refused (null).
  SimCollider* AddCollider(const ColliderDesc& desc, const Pose& pose, SimBody* body = nullptr);
  void RemoveCollider(SimCollider* c);
  // Moves a static collider (bodies resting on it wake) or re-places an attached one.
  void SetColliderPose(SimCollider* c, const Pose& pose);
  void SetColliderBody(SimCollider* c, SimBody* body, const Pose& pose);
  void SetColliderLayer(SimCollider* c, int layer);
  void SetColliderMaterial(SimCollider* c, float friction, float bounciness);
  bool SetColliderShape(SimCollider* c, const ShapeSpec& shape);
  void SetColliderTrigger(SimCollider* c, bool trigger);
  [[nodiscard]] SimCollider* FindCollider(uint64_t id) const;

  SimHinge* AddHinge(const HingeDesc& desc);
  void RemoveHinge(SimHinge* h);
  [[nodiscard]] SimHinge* FindHinge(uint64_t id) const;

  void Step(float dt);
  [[nodiscard]] const StepEvents& events() const { return events_; }

  // Called before every Bullet substep, in the order added, with the substep's length.
  // Forces added here act for that substep only.
  using SubstepFn = std::function<void(btDynamicsWorld& world, float h)>;
  int AddPreSubstep(SubstepFn fn);
  void RemovePreSubstep(int handle);

  // `dir` need not be unit; maxDistance may be infinite. Triggers only when `hitTriggers`.
  [[nodiscard]] std::optional<QueryHit> Raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance,
                                                LayerMask mask, bool hitTriggers) const;
  // Every collider the sphere meets, nearest first (distance 0 for those it starts in).
  [[nodiscard]] std::vector<QueryHit> SphereCastAll(glm::vec3 origin, float radius, glm::vec3 dir,
                                                    float maxDistance, LayerMask mask,
                                                    bool hitTriggers) const;
  [[nodiscard]] btDiscreteDynamicsWorld& bullet() const { return *world_; }
  [[nodiscard]] int stepCount() const { return stepIndex_; }
  // What one of our Bullet objects stands for; null for objects added by others.
  [[nodiscard]] static ProxyOwner* OwnerOf(const btCollisionObject* object);

 private:
  friend class SimBody;
  friend class SimCollider;
  friend class SimHinge;
  struct PairKey {
    uint64_t a, b;
    friend bool operator==(const PairKey&, const PairKey&) = default;
  };
  struct PairState {
    int seenStep = 0;
    int firstStep = 0;
    bool trigger = false;
  };
  // Open addressing: every contact pair is looked up once per substep, so this stays flat.
  class PairTable {
   public:
    struct Slot {
      PairKey key{0, 0};  // a == 0: empty (ids start at 1)
      PairState state;
    };
    [[nodiscard]] PairState* Find(const PairKey& k);
    void Insert(const PairKey& k, const PairState& st);
    // Keeps the entries for which keep(key, state) is true; rebuilt only when some go.
    template <class Keep>
    void Retain(Keep&& keep) {
      constexpr int kDropped = std::numeric_limits<int>::min();
      size_t dropped = 0;
      for (Slot& e : slots_)
        if (e.key.a != 0 && !keep(e.key, e.state)) e.state.seenStep = kDropped, ++dropped;
      if (dropped == 0) return;
      std::vector<Slot> old = std::move(slots_);
      slots_.assign(old.size(), Slot{});
      count_ = 0;
      for (Slot& e : old)
        if (e.key.a != 0 && e.state.seenStep != kDropped) Insert(e.key, e.state);
    }

   private:
    [[nodiscard]] size_t Home(const PairKey& k) const;
    std::vector<Slot> slots_;
    size_t count_ = 0;
  };
  static void PreTick(btDynamicsWorld* world, float h);
  static void PostTick(btDynamicsWorld* world, float h);
  void ScanContacts();
  void ScanTriggers();
  void FinishPairs();
  void FinishHinges(float dt);
  void AddObject(SimCollider* c);
  void RemoveObject(SimCollider* c);
  void WakeAround(const glm::vec3& min, const glm::vec3& max);
  [[nodiscard]] int Group(int layer) const { return static_cast<int>(1u << layer); }
  [[nodiscard]] int Mask(int layer) const {
    return static_cast<int>(settings_.collisionMasks[layer]);
  }
  void VisitCandidates(glm::vec3 from, glm::vec3 to, float radius,
                       const std::function<void(SimCollider&, const btTransform&)>& visit) const;

  PhysicsSettings settings_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<struct PairFilter> filter_;
  std::unique_ptr<btConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<std::unique_ptr<SimBody>> bodies_;
  std::vector<std::unique_ptr<SimCollider>> colliders_;
  std::vector<std::unique_ptr<SimHinge>> hinges_;
  std::unordered_map<uint64_t, SimCollider*> colliderById_;
  uint64_t nextId_ = 1;

  std::vector<std::pair<int, SubstepFn>> preSubsteps_;
  int nextSubstepHandle_ = 1;

  PairTable pairs_;
  StepEvents events_;
  int stepIndex_ = 0;
};

}  // namespace hop::physics
