#pragma once
// A cheap lower bound of the gap between two convex Bullet shapes, used to skip the contact
// search of pairs whose bounds overlap but whose shapes are plainly apart (a ragdoll's parts
// lie inside each other's bounds all the time, and most never touch). For the Space only.
#include <optional>

class btCollisionShape;
class btTransform;

namespace hop::physics {

// Metres between the two shapes, never more than the true distance (0 or less when they may
// touch). Boxes, spheres and capsules only: nullopt for any other shape. A caller that asks
// only whether they are farther apart than `enough` gets the first bound past it, not the
// best one.
[[nodiscard]] std::optional<float> SeparationBound(const btCollisionShape& a, const btTransform& ta,
                                                   const btCollisionShape& b,
                                                   const btTransform& tb,
                                                   float enough = 1e30f);

}  // namespace hop::physics
