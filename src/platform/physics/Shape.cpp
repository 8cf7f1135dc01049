/*
 * Validates a collider's measurements and mesh, then estimates how much space it fills. CheckShape
 * reports the first fault through a reason string, and ShapeVolume gives the figures
 * SimBody::Rebuild uses to share a body's mass among several solids. Both are plain functions of
 * the spec and keep no state.
 */
#define GLM_ENABLE_EXPERIMENTAL
#include "platform/physics/Shape.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/physics/SpaceInternal.h"

namespace hop::physics {

bool CheckShape(const ShapeSpec& s, std::string& why) {
  // Names the offending measure in `why`. Box callers pass twice the half extent so the message
  // speaks of the full size.
  auto positive = [&](float v, const char* what) {
    if (std::isfinite(v) && v > 0) return true;
    why = fmt::format("{} must be a positive number, not {}", what, v);
    return false;
  };
  switch (s.kind) {
    case ShapeKind::box:
      return positive(s.halfExtents.x * 2, "size.x") && positive(s.halfExtents.y * 2, "size.y") &&
             positive(s.halfExtents.z * 2, "size.z");
    case ShapeKind::sphere:
      return positive(s.radius, "radius");
    case ShapeKind::capsule:
      if (s.axis < 0 || s.axis > 2) return why = "direction must be 0, 1 or 2", false;
      return positive(s.radius, "radius") && positive(s.height, "height");
    case ShapeKind::convexHull:
    case ShapeKind::triangleMesh:
      break;
  }
  for (const vec3& v : s.vertices)
    if (!Finite(v)) return why = "a mesh vertex is not finite", false;
  if (s.kind == ShapeKind::convexHull) {
    if (s.vertices.size() < 4) return why = "a convex mesh needs at least 4 vertices", false;
    return true;
  }
  if (s.indices.empty() || s.indices.size() % 3 != 0)
    return why = "a mesh needs whole triangles", false;
  // A triangle mesh that gets past this loop has at least one vertex, since its index list is not
  // empty; BuildShape takes the address of vertices[0].
  for (uint32_t i : s.indices)
    if (i >= s.vertices.size())
      return why = fmt::format("triangle index {} has no vertex", i), false;
  return true;
}

float ShapeVolume(const ShapeSpec& s) {
  constexpr float kPi = 3.14159265f;
  switch (s.kind) {
    case ShapeKind::box:
      return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ShapeKind::sphere:
      return 4.0f / 3 * kPi * s.radius * s.radius * s.radius;
    case ShapeKind::capsule: {
      // Height includes both caps: height 2 and radius 0.5 leave a cylinder of 1. At height
      // 2·radius or less it is 0 and the volume is a sphere's.
      const float cylinder = std::max(0.0f, s.height - 2 * s.radius);
      return kPi * s.radius * s.radius * cylinder + 4.0f / 3 * kPi * s.radius * s.radius * s.radius;
    }
    case ShapeKind::convexHull:
    case ShapeKind::triangleMesh: {
      if (s.vertices.empty()) return 0;
      vec3 lo = s.vertices[0], hi = s.vertices[0];
      for (const vec3& v : s.vertices) lo = glm::min(lo, v), hi = glm::max(hi, v);
      // The 1 mm floor keeps a flat mesh from weighing nothing: 2 × 0 × 3 m counts as 0.006 m³.
      const vec3 d = glm::max(hi - lo, vec3(1e-3f));
      return d.x * d.y * d.z;
    }
  }
  return 0;
}

}  // namespace hop::physics
