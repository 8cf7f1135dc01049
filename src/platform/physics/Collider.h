#pragma once
// Colliders: the shapes of the physics world. A collider belongs to the nearest Rigidbody on
// its object or above it and moves with it; with none it is static, and moving its transform
// moves it (what rests on it wakes). Sizes are in the object's frame and grow with its scale.
//
// A trigger collider is passed through; it reports OnTriggerEnter / Stay (every step) / Exit
// with the other collider, to the behaviours of both colliders' objects and of their bodies'
// objects. A solid collider reports OnCollisionEnter the same way when a collision begins.
// Friction and bounciness of two colliders combine by their mean; a body uses the material
// of its first collider.
//
// Fields may be changed at any time; they take effect at the next step. Bad sizes (zero,
// negative, not finite) are refused when the scene loads, and logged and ignored when set
// from code.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hop {

template <class T>
class TypeBuilder;
class PhysicsWorld;
class Rigidbody;
namespace physics {
class SimCollider;
struct ShapeSpec;
}  // namespace physics

class Collider : public Behaviour {
 public:
  bool isTrigger = false;
  vec3 center{0};         // of the shape, in the object's frame
  float friction = 0.6f;  // >= 0
  float bounciness = 0;   // 0 (dead) .. 1 (keeps its speed)

  ~Collider() override;

  // The body this collider moves with; null for a static collider.
  [[nodiscard]] Rigidbody* attachedRigidbody() const;

  bool Validate(std::string& why) const override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  using ShapeKey = std::array<float, 4>;
  // The shape with the object's world scale applied.
  [[nodiscard]] virtual physics::ShapeSpec Shape(vec3 scale) const = 0;
  [[nodiscard]] virtual bool CheckSize(std::string& why) const = 0;
  // The numbers that define the shape: a change rebuilds it.
  [[nodiscard]] virtual ShapeKey Key() const = 0;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  physics::SimCollider* sim_ = nullptr;
  Rigidbody* body_ = nullptr;
  uint64_t syncedVersion_ = 0;
  struct Applied {
    ShapeKey key{};
    vec3 center{0}, scale{1};
    bool isTrigger = false;
    float friction = 0.6f, bounciness = 0;
    int layer = 0;
  } applied_;
  bool badFields_ = false;
};

class BoxCollider : public Collider {
 public:
  vec3 size{1};  // edge lengths, m

  static void Reflect(TypeBuilder<BoxCollider>& t);

 protected:
  [[nodiscard]] physics::ShapeSpec Shape(vec3 scale) const override;
  [[nodiscard]] bool CheckSize(std::string& why) const override;
  [[nodiscard]] ShapeKey Key() const override { return {size.x, size.y, size.z, 0}; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // m, scaled by the largest axis of the object's scale

  static void Reflect(TypeBuilder<SphereCollider>& t);

 protected:
  [[nodiscard]] physics::ShapeSpec Shape(vec3 scale) const override;
  [[nodiscard]] bool CheckSize(std::string& why) const override;
  [[nodiscard]] ShapeKey Key() const override { return {radius, 0, 0, 0}; }
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  // m
  float height = 2;     // end to end, caps included; below 2·radius it is a sphere
  int direction = 1;    // the long axis: 0 x, 1 y, 2 z

  static void Reflect(TypeBuilder<CapsuleCollider>& t);

 protected:
  [[nodiscard]] physics::ShapeSpec Shape(vec3 scale) const override;
  [[nodiscard]] bool CheckSize(std::string& why) const override;
  [[nodiscard]] ShapeKey Key() const override {
    return {radius, height, static_cast<float>(direction), 0};
  }
};

// A triangle mesh: level geometry. Static (no body) it collides as its triangles; on a body,
// or with `convex`, as their convex hull. Set the arrays with SetMesh (or call SetMesh after
// changing them) so that the world notices.
class MeshCollider : public Collider {
 public:
  std::vector<vec3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  bool convex = false;

  static void Reflect(TypeBuilder<MeshCollider>& t);
  void SetMesh(std::vector<vec3> vertices, std::vector<int> triangles);

 protected:
  [[nodiscard]] physics::ShapeSpec Shape(vec3 scale) const override;
  [[nodiscard]] bool CheckSize(std::string& why) const override;
  [[nodiscard]] ShapeKey Key() const override {
    return {static_cast<float>(meshVersion_), static_cast<float>(vertices.size()),
            static_cast<float>(triangles.size()), convex ? 1.0f : 0.0f};
  }

 private:
  int meshVersion_ = 0;
};

}  // namespace hop
