#pragma once
// A rigid transform: a rotation, then a translation. One type for every "where and which way"
// of the engine: a physics body's or collider's pose, a skeleton joint's world transform, a
// ragdoll part's frame. (hop::Pose is something else: a skeleton pose of the animation layer.)
#include "platform/core/Math.h"

namespace hop {

struct RigidTransform {
  vec3 position{0};
  quat rotation{1, 0, 0, 0};
};

// a then b: b given in a's frame, the result in a's parent frame, its rotation kept unit.
[[nodiscard]] inline RigidTransform operator*(const RigidTransform& a, const RigidTransform& b) {
  return {a.position + a.rotation * b.position, glm::normalize(a.rotation * b.rotation)};
}
[[nodiscard]] inline RigidTransform Inverse(const RigidTransform& t) {
  const quat inv = glm::inverse(t.rotation);
  return {inv * -t.position, inv};
}
// `world` seen from `frame`: Inverse(frame) * world, in one step.
[[nodiscard]] inline RigidTransform Relative(const RigidTransform& frame,
                                             const RigidTransform& world) {
  const quat inv = glm::inverse(frame.rotation);
  return {inv * (world.position - frame.position), inv * world.rotation};
}
// With its rotation back to unit length, for chains long enough to drift.
[[nodiscard]] inline RigidTransform Normalized(const RigidTransform& t) {
  return {t.position, glm::normalize(t.rotation)};
}

}  // namespace hop
