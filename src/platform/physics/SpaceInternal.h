#pragma once
// Shared by the .cpp files of the Space (SimObjects, Space, SpaceContacts, SpaceQueries):
// what marks our Bullet objects and a few constants. Not for other modules.
#include <btBulletDynamicsCommon.h>

#include "platform/physics/BulletMath.h"
#include "platform/physics/Space.h"

namespace hop::physics {

using glm::vec3;

// Marks collision objects that carry our ProxyOwner (the puppet may add objects of its own).
inline constexpr int kOwnerTag = 0x48505953;
// Contacts closer than this begin a collision; Bullet keeps them until 2 cm apart, which
// gives the begin/end test its hysteresis.
inline constexpr float kTouchSlop = 0.005f;
// Kept above a distance before SeparationBound may rule a pair out, against rounding: the
// bound only has to catch the plain cases.
inline constexpr float kBoundSpare = 0.01f;
// "No length limit" for the broadphase walk.
inline constexpr float kFarDistance = 1e5f;

[[nodiscard]] inline bool Zero(vec3 v) {
  return v.x == 0 && v.y == 0 && v.z == 0;
}

[[nodiscard]] inline ProxyOwner* OwnerOf(const btCollisionObject* o) {
  return o && o->getUserIndex3() == kOwnerTag ? static_cast<ProxyOwner*>(o->getUserPointer())
                                              : nullptr;
}

// The collider a contact point belongs to: the object's own, or the body's child `index`.
[[nodiscard]] inline SimCollider* ColliderAt(const ProxyOwner* o, int index) {
  if (o->collider) return o->collider;
  const auto& solids = o->body->solids();
  if (solids.empty()) return nullptr;
  return solids.size() > 1 && index >= 0 && index < static_cast<int>(solids.size()) ? solids[index]
                                                                                    : solids[0];
}

[[nodiscard]] inline bool IsTrigger(const ProxyOwner* o) {
  return o->collider && o->collider->isTrigger();
}

}  // namespace hop::physics
