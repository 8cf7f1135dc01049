#pragma once
// Exact ray and sphere casts against boxes, spheres and capsules, in the shape's own frame.
// Bullet's iterative convex casts give normals a little off the face normal; the game
// tests wall normals for exactly ±1, so the primitive shapes are cast here in closed form.
#include <glm/vec3.hpp>
#include <optional>

namespace hop::physics {

struct CastHit {
  float distance = 0;         // along the unit direction, to the centre of the cast sphere
  glm::vec3 point{0};         // on the shape's surface
  glm::vec3 normal{0};        // the shape's outward surface normal at the point
  bool startsInside = false;  // the sphere overlapped the shape at the start (distance 0)
};

// The cast: a sphere of `radius` (0: a ray) from `origin` along the unit `dir`, at most
// `maxDistance` (may be infinite). A ray that starts inside a shape does not hit it; a
// sphere that starts overlapping it hits at distance 0 with the normal -dir.
struct Cast {
  glm::vec3 origin{0};
  glm::vec3 dir{0, 0, 1};
  float maxDistance = 0;
  float radius = 0;
};

[[nodiscard]] std::optional<CastHit> CastBox(const Cast& c, glm::vec3 halfExtents);
[[nodiscard]] std::optional<CastHit> CastSphere(const Cast& c, float sphereRadius);
// A capsule of `capRadius` around the segment from -halfLength to +halfLength on `axis`
// (0 x, 1 y, 2 z).
[[nodiscard]] std::optional<CastHit> CastCapsule(const Cast& c, float capRadius, float halfLength,
                                                 int axis);

}  // namespace hop::physics
