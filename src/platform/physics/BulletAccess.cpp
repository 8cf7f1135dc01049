/*
 * Translates between the engine's physics components and the Bullet objects behind them. Lookups
 * from Bullet go through Space::OwnerOf, whose ProxyOwner leads either to one collider or to a
 * body with a list of solids. The world-level calls work without a PhysicsWorld too, answering
 * null, 0 or the asset settings.
 */
#include "platform/physics/BulletAccess.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Space.h"

namespace hop::physics {

btDiscreteDynamicsWorld* BulletWorld() {
  PhysicsWorld* w = PhysicsWorld::Get();
  return w ? &w->space().bullet() : nullptr;
}

btRigidBody* BulletBody(const Rigidbody& rb) {
  return rb.Apply() ? &rb.sim_->bullet() : nullptr;
}

Rigidbody* RigidbodyOf(const btCollisionObject* object) {
  const ProxyOwner* o = Space::OwnerOf(object);
  if (!o) return nullptr;
  // Only an owner with a body gives a Rigidbody; an object owned by a lone collider gives null.
  if (o->body) return static_cast<Rigidbody*>(o->body->user());
  return nullptr;
}

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
  const ProxyOwner* o = Space::OwnerOf(object);
  if (!o) return nullptr;
  if (o->collider) return static_cast<Collider*>(o->collider->user());
  const auto& solids = o->body->solids();
  if (solids.empty()) return nullptr;
  // An index outside the list falls back to the first collider: with 3 solids, 2 picks the third,
  // while -1 and 3 pick solids[0].
  const int i = childIndex >= 0 && childIndex < static_cast<int>(solids.size()) ? childIndex : 0;
  return static_cast<Collider*>(solids[i]->user());
}

int AddPreSubstep(std::function<void(btDynamicsWorld& world, float h)> hook) {
  PhysicsWorld* w = PhysicsWorld::Get();
  return w ? w->space().AddPreSubstep(std::move(hook)) : 0;
}

void RemovePreSubstep(int handle) {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->space().RemovePreSubstep(handle);
}

int LayerGroup(int layer) {
  // Layer 3 gives 8; the unsigned 1 keeps the shift for layer 31 out of the sign bit.
  return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0;
}

int LayerCollisionMask(int layer) {
  if (layer < 0 || layer >= 32) return 0;
  PhysicsWorld* w = PhysicsWorld::Get();
  const PhysicsSettings s = w ? w->space().settings() : PhysicsWorld::AssetSettings();
  return static_cast<int>(s.collisionMasks[layer]);
}

}  // namespace hop::physics
