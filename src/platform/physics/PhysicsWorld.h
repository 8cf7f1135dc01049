#pragma once
// The engine system that runs the physics world. Each fixed step, in this order:
//   1. colliders find their bodies; moved transforms and changed fields enter the world
//      (a body whose transform was set is teleported, a static collider is moved)
//   2. the world steps 0.02 s (in `substeps` Bullet substeps, see Space.h)
//   3. bodies that moved write their pose to their transforms, parents before children
//   4. collision begins, trigger enter/stay/exit and joint breaks are delivered to behaviours
// Nothing is delivered inside the step. Settings come from settings/physics.json.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/RigidTransform.h"
#include "platform/physics/PhysicsSettings.h"

class btDynamicsWorld;

namespace hop {

class Collider;
class HingeJoint;
class Rigidbody;
namespace physics {
class Space;
}  // namespace physics

class PhysicsWorld : public EngineSystem {
 public:
  // Systems that must act before the physics step (the puppet) take a lower order.
  static constexpr int kOrder = 10;

  PhysicsWorld();
  ~PhysicsWorld() override;

  // The running engine's physics world; null without an engine.
  [[nodiscard]] static PhysicsWorld* Get();
  // The settings asset as it is now (the defaults, and a logged reason, when it is missing or
  // bad). The world reads it once, when its first component appears.
  [[nodiscard]] static PhysicsSettings AssetSettings();

  void FixedStep(float dt) override;
  // A scene's own step effort (ScenePhysics), until the scene is unloaded; 0 keeps the
  // settings asset's value.
  void SetStepEffort(int substeps, int solverIterations);
  // Back to the settings asset's effort when a scene goes.
  void OnSceneUnload() override;

  // Brings moved transforms, changed fields and new or re-parented colliders into the world.
  void SyncTransforms();
  [[nodiscard]] physics::Space& space();

 private:
  friend class Rigidbody;
  friend class Collider;
  friend class HingeJoint;
  friend class Physics;

  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  void Register(Collider& c);
  void Unregister(Collider& c);
  void Register(HingeJoint& j);
  void Unregister(HingeJoint& j);
  void Resolve();
  void CreateCollider(Collider& c, Rigidbody* body);
  void SyncCollider(Collider& c);
  void SyncBody(Rigidbody& rb);
  void SyncHinge(HingeJoint& j);
  void BuildHinge(HingeJoint& j);
  void DropHinge(HingeJoint& j);
  void WriteBack();
  void Dispatch();
  [[nodiscard]] Rigidbody* NearestBody(const Collider& c) const;
  [[nodiscard]] RigidTransform ShapePose(const Collider& c, const Rigidbody* body) const;

  std::unique_ptr<physics::Space> space_;
  std::vector<Rigidbody*> bodies_;  // parents before children once sorted
  std::vector<Collider*> colliders_;
  std::vector<HingeJoint*> hinges_;
  bool structureDirty_ = false;
  bool orderDirty_ = false;
};

}  // namespace hop
