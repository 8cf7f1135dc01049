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
//
// By concern: Shape.h (shapes and their checks), SimObjects.h (colliders, bodies, hinges;
// SimCollider.cpp, SimBody.cpp, SimHinge.cpp), PairTable.h (pairs in touch), Space.cpp (the
// world, adding and removing, the step), SpaceContacts.cpp (contact and trigger scans, joint
// loads), SpaceQueries.cpp (rays and sweeps).
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/physics/PairTable.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/SimObjects.h"

class btDbvtBroadphase;
class btCollisionDispatcher;
class btConstraintSolver;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;

namespace hop::physics {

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

class Space {
 public:
  explicit Space(const PhysicsSettings& settings = {});
  ~Space();
  Space(const Space&) = delete;
  Space& operator=(const Space&) = delete;

  [[nodiscard]] const PhysicsSettings& settings() const { return settings_; }
  void SetLayerCollision(int a, int b, bool collide);
  void SetQueriesHitTriggers(bool on) { settings_.queriesHitTriggers = on; }
  // The step's effort from the next step on: Bullet substeps per step and solver iterations.
  void SetStepEffort(int substeps, int solverIterations);

  // Bodies. Removing a body leaves its colliders static where they are, its hinges removed.
  SimBody* AddBody(const BodyDesc& desc);
  void RemoveBody(SimBody* body);

  // Colliders: `pose` is relative to the body's origin when `body` is set, else in the
  // world. A shape that fails CheckShape is refused (null).
  SimCollider* AddCollider(const ColliderDesc& desc, const RigidTransform& pose, SimBody* body = nullptr);
  void RemoveCollider(SimCollider* c);
  // Moves a static collider (bodies resting on it wake) or re-places an attached one.
  void SetColliderPose(SimCollider* c, const RigidTransform& pose);
  void SetColliderBody(SimCollider* c, SimBody* body, const RigidTransform& pose);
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
  // True inside Step (the pre-substep hooks run then). Adding, removing or reshaping bodies,
  // colliders and hinges is refused then (HOP_ASSERT): ask for it with AfterStep, which runs
  // `work` once the step is over (at once between steps).
  [[nodiscard]] bool stepping() const { return stepping_; }
  void AfterStep(std::function<void()> work);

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
  static void PreTick(btDynamicsWorld* world, float h);
  static void PostTick(btDynamicsWorld* world, float h);
  void ScanContacts();
  void ScanTriggers();
  void FinishPairs();
  void FinishHinges(float dt);
  void AddObject(SimCollider* c);
  void RemoveObject(SimCollider* c);
  [[nodiscard]] bool Unlocked(const char* call) const;
  void WakeAround(const glm::vec3& min, const glm::vec3& max);
  [[nodiscard]] int Group(int layer) const { return static_cast<int>(1u << layer); }
  [[nodiscard]] int Mask(int layer) const {
    return static_cast<int>(settings_.collisionMasks[layer]);
  }
  // Colliders whose bounds meet the swept segment, those outside `mask` (and triggers unless
  // `hitTriggers`) left out before their pose is worked out: a ray through the crowd meets
  // many ragdoll parts it never tests.
  void VisitCandidates(glm::vec3 from, glm::vec3 to, float radius, LayerMask mask,
                       bool hitTriggers,
                       const std::function<void(SimCollider&, const btTransform&)>& visit) const;

  PhysicsSettings settings_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<struct PairFilter> filter_;
  std::unique_ptr<btConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<std::unique_ptr<SimBody>> bodies_;
  std::vector<std::unique_ptr<SimCollider>> colliders_;
  std::vector<std::unique_ptr<SimHinge>> hinges_;
  std::unordered_map<uint64_t, SimCollider*> colliderById_;
  // For the queries, made afresh after colliders come, go or change body or layer: the layers
  // of colliders riding bodies, and the colliders with collision objects of their own.
  void ColliderSetsChanged() { colliderSetsStale_ = true; }
  void RefreshColliderSets() const;
  mutable bool colliderSetsStale_ = true;
  mutable uint32_t bodySolidLayers_ = 0;
  mutable std::vector<SimCollider*> ownObjects_;
  uint64_t nextId_ = 1;

  std::vector<std::pair<int, SubstepFn>> preSubsteps_;
  int nextSubstepHandle_ = 1;

  PairTable pairs_;
  StepEvents events_;
  int stepIndex_ = 0;
  bool stepping_ = false;
  std::vector<std::function<void()>> afterStep_;
};

}  // namespace hop::physics
