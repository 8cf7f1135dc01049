/*
 * Turns collider components into shape descriptions for the physics world and checks their fields.
 * Enabling a collider registers it with the current PhysicsWorld; disabling or destroying it
 * unregisters it. Each subclass supplies Shape(), which bakes the object's scale into the
 * dimensions, and CheckSize(), which Validate() calls after the shared fields have passed.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Space.h"

namespace hop {

HOP_COMPONENT(BoxCollider)
HOP_COMPONENT(SphereCollider)
HOP_COMPONENT(CapsuleCollider)
HOP_COMPONENT(MeshCollider)

namespace {

bool Finite(vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Positive(float v, const char* what, std::string& why) {
  if (std::isfinite(v) && v > 0) return true;
  why = fmt::format("{} must be a positive number, not {}", what, v);
  return false;
}

}  // namespace

// ---- the base ----

template <class T>
TypeBuilder<T>& ReflectCollider(TypeBuilder<T>& t) {
  // Returns the builder so that each subclass can chain its own fields after the shared ones.
  return t.Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("friction", &Collider::friction)
      .Field("bounciness", &Collider::bounciness);
}

Collider::~Collider() {
  if (world_) world_->Unregister(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // body_ may be out of date while a structure change is pending, so it is resolved before being
  // read.
  if (world_ && world_->structureDirty_) world_->Resolve();
  return body_;
}

bool Collider::Validate(std::string& why) const {
  // The comma operator sets `why` first and then returns false; the other checks here use the same
  // form.
  if (!Finite(center)) return why = "center must be finite", false;
  if (!std::isfinite(friction) || friction < 0)
    return why = fmt::format("friction must be 0 or more, not {}", friction), false;
  if (!std::isfinite(bounciness) || bounciness < 0 || bounciness > 1)
    return why = fmt::format("bounciness must be from 0 to 1, not {}", bounciness), false;
  return CheckSize(why);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->Register(*this);
}

void Collider::OnDisable() {
  // Goes through the stored world_ rather than PhysicsWorld::Get(), so the collider leaves the
  // world it joined; null means there is nothing to leave.
  if (world_) world_->Unregister(*this);
}

// ---- shapes ----

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  ReflectCollider(t).Field("size", &BoxCollider::size);
}

physics::ShapeSpec BoxCollider::Shape(vec3 scale) const {
  physics::ShapeSpec s;
  s.kind = physics::ShapeKind::box;
  // Bullet-style half extents: size (2, 1, 4) at scale (1, 3, 1) gives (1, 1.5, 2).
  s.halfExtents = glm::abs(size) * scale * 0.5f;
  return s;
}

bool BoxCollider::CheckSize(std::string& why) const {
  return Positive(size.x, "size.x", why) && Positive(size.y, "size.y", why) &&
         Positive(size.z, "size.z", why);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  ReflectCollider(t).Field("radius", &SphereCollider::radius);
}

physics::ShapeSpec SphereCollider::Shape(vec3 scale) const {
  physics::ShapeSpec s;
  s.kind = physics::ShapeKind::sphere;
  s.radius = radius * std::max({scale.x, scale.y, scale.z});
  return s;
}

bool SphereCollider::CheckSize(std::string& why) const {
  return Positive(radius, "radius", why);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  ReflectCollider(t)
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

physics::ShapeSpec CapsuleCollider::Shape(vec3 scale) const {
  physics::ShapeSpec s;
  s.kind = physics::ShapeKind::capsule;
  s.axis = direction;
  // The radius grows with the larger of the two scales across the long axis, and the height with
  // the scale along it.
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != direction) across = std::max(across, scale[i]);
  s.radius = radius * across;
  // The height includes the caps, so it can't be less than the diameter. Radius 0.5 and height 2
  // along y at scale (3, 1, 1) give radius 1.5 and height 3, a sphere.
  s.height = std::max(height * scale[direction], 2 * s.radius);
  return s;
}

bool CapsuleCollider::CheckSize(std::string& why) const {
  // Shape() indexes the scale with direction, so a value outside 0 to 2 must be refused here.
  if (direction < 0 || direction > 2)
    return why = fmt::format("direction must be 0, 1 or 2, not {}", direction), false;
  return Positive(radius, "radius", why) && Positive(height, "height", why);
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  ReflectCollider(t)
      .Field("vertices", &MeshCollider::vertices)
      .Field("triangles", &MeshCollider::triangles)
      .Field("convex", &MeshCollider::convex);
}

void MeshCollider::SetMesh(std::vector<vec3> v, std::vector<int> t) {
  vertices = std::move(v);
  triangles = std::move(t);
  // Key() otherwise holds only the array sizes and the convex flag, so without this a new mesh
  // with equal counts would look unchanged.
  ++meshVersion_;
}

physics::ShapeSpec MeshCollider::Shape(vec3 scale) const {
  physics::ShapeSpec s;
  s.kind = convex ? physics::ShapeKind::convexHull : physics::ShapeKind::triangleMesh;
  s.vertices.reserve(vertices.size());
  // Scale goes into the vertices themselves, so each call builds a full copy of the mesh.
  for (const vec3& v : vertices) s.vertices.push_back(v * scale);
  s.indices.assign(triangles.begin(), triangles.end());
  return s;
}

bool MeshCollider::CheckSize(std::string& why) const {
  // Signs are tested on the original ints, before Shape() copies them into the spec's indices.
  for (int i : triangles)
    if (i < 0) return why = fmt::format("triangle index {} is negative", i), false;
  // Checked at unit scale, so the result depends on the mesh alone and not on the object's
  // transform.
  return physics::CheckShape(Shape(vec3(1)), why);
}

}  // namespace hop
