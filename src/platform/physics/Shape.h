#pragma once
// The shapes a collider can have, in the collider's own frame, and their checks.
#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

namespace hop::physics {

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

}  // namespace hop::physics
