/*
 * Turns a collider's spec into the matching Bullet shape and tells where the collider is in the
 * world. A collider either has a collision object of its own or is a solid within its body's
 * shape, and the two transform methods follow that split. The shape depends on whether a body is
 * attached, so body_ must be set before BuildShape runs.
 */
#define GLM_ENABLE_EXPERIMENTAL
#include "platform/physics/SimObjects.h"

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

SimCollider::~SimCollider() = default;

void SimCollider::BuildShape() {
  meshData_.reset();
  meshIndices_.clear();
  switch (spec_.kind) {
    case ShapeKind::box: {
      auto box = std::make_unique<btBoxShape>(Bt(spec_.halfExtents));
      // The box's margin lies inside it; keep it small against thin boxes.
      const float smallest =
          std::min({spec_.halfExtents.x, spec_.halfExtents.y, spec_.halfExtents.z});
      // A half extent of 0.1 gives a margin of 0.02; from 0.2 upwards it stays at 0.04.
      box->setMargin(std::min(0.04f, 0.2f * smallest));
      shape_ = std::move(box);
      return;
    }
    case ShapeKind::sphere:
      shape_ = std::make_unique<btSphereShape>(spec_.radius);
      return;
    case ShapeKind::capsule: {
      // Bullet measures a capsule between the centres of its caps: height 2 and radius 0.5 give 1.
      // When nothing is left between them, a sphere is the same shape.
      const float cylinder = std::max(0.0f, spec_.height - 2 * spec_.radius);
      if (cylinder == 0)
        shape_ = std::make_unique<btSphereShape>(spec_.radius);
      else if (spec_.axis == 0)
        shape_ = std::make_unique<btCapsuleShapeX>(spec_.radius, cylinder);
      else if (spec_.axis == 2)
        shape_ = std::make_unique<btCapsuleShapeZ>(spec_.radius, cylinder);
      else
        shape_ = std::make_unique<btCapsuleShape>(spec_.radius, cylinder);
      return;
    }
    case ShapeKind::convexHull:
    case ShapeKind::triangleMesh:
      break;
  }
  // A body moves its meshes as their convex hull: Bullet cannot move a triangle soup.
  if (spec_.kind == ShapeKind::convexHull || body_) {
    auto hull = std::make_unique<btConvexHullShape>();
    // `false` puts off the bounds update, which then runs once after the last point.
    for (const vec3& v : spec_.vertices) hull->addPoint(Bt(v), false);
    hull->recalcLocalAabb();
    hull->setMargin(0.01f);
    shape_ = std::move(hull);
    return;
  }
  // Bullet's vertex array keeps pointers, not copies. meshIndices_ and spec_.vertices must
  // therefore stay unchanged in memory as long as the shape is in use.
  meshIndices_.assign(spec_.indices.begin(), spec_.indices.end());
  meshData_ = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(meshIndices_.size() / 3), meshIndices_.data(),
      static_cast<int>(3 * sizeof(int)), static_cast<int>(spec_.vertices.size()),
      const_cast<btScalar*>(&spec_.vertices[0].x), static_cast<int>(sizeof(vec3)));
  shape_ = std::make_unique<btBvhTriangleMeshShape>(meshData_.get(), true);
}

btTransform SimCollider::WorldTransform() const {
  if (object_) return object_->getWorldTransform();
  const SimBody& b = *body_;
  // The same product PlaceTriggers uses: the body's transform is that of its centre of mass, so
  // fromPrincipal_ leads back to the object's frame first.
  return b.body_->getWorldTransform() * Bt(b.fromPrincipal_ * local_);
}

RigidTransform SimCollider::worldPose() const {
  // Without a body, local_ is already the world pose.
  if (!body_) return local_;
  return body_->pose() * local_;
}

}  // namespace hop::physics
