#pragma once
// glm <-> Bullet for the engine's own .cpp files that talk to Bullet (physics, puppet). Never
// included by a header: Bullet types stay out of every interface.
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/core/RigidTransform.h"

namespace hop::physics {

[[nodiscard]] inline btVector3 Bt(const glm::vec3& v) {
  return {v.x, v.y, v.z};
}
[[nodiscard]] inline glm::vec3 Glm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
[[nodiscard]] inline btQuaternion Bt(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
[[nodiscard]] inline glm::quat Glm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
[[nodiscard]] inline btTransform Bt(const RigidTransform& t) {
  return btTransform(Bt(t.rotation), Bt(t.position));
}
[[nodiscard]] inline RigidTransform Glm(const btTransform& t) {
  return {Glm(t.getOrigin()), Glm(t.getRotation())};
}
// Column-major glm matrix of a Bullet transform's rotation.
[[nodiscard]] inline glm::mat3 Basis(const btTransform& t) {
  glm::mat3 m;
  const btMatrix3x3& b = t.getBasis();
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m[col][row] = b[row][col];
  return m;
}

[[nodiscard]] inline bool Finite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
[[nodiscard]] inline bool Finite(glm::quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
[[nodiscard]] inline bool Finite(const btVector3& v) {
  return Finite(Glm(v));
}

}  // namespace hop::physics
