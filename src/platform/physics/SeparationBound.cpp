#include "platform/physics/SeparationBound.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace hop::physics {

namespace {

// A shape as a core (a point, a segment or a box) grown by a radius.
struct Core {
  btVector3 center;
  btMatrix3x3 axes;
  btVector3 half;  // the core's half extents along its own axes
  btScalar radius = 0;
  bool box = false;
};

std::optional<Core> CoreOf(const btCollisionShape& s, const btTransform& t) {
  if (s.getLocalScaling() != btVector3(1, 1, 1)) return std::nullopt;
  Core c{t.getOrigin(), t.getBasis(), btVector3(0, 0, 0)};
  switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      // The whole box: Bullet's own search sees it with its corners rounded, inside this.
      c.half = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
      c.box = true;
      return c;
    case SPHERE_SHAPE_PROXYTYPE:
      c.radius = static_cast<const btSphereShape&>(s).getRadius();
      return c;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(s);
      c.half[capsule.getUpAxis()] = capsule.getHalfHeight();
      c.radius = capsule.getRadius();
      return c;
    }
    default:
      return std::nullopt;
  }
}

// Half the length of the core's shadow on the unit axis u.
btScalar Reach(const Core& c, const btVector3& u) {
  const btVector3 local = u * c.axes;  // u in the core's axes
  return c.half.x() * btFabs(local.x()) + c.half.y() * btFabs(local.y()) +
         c.half.z() * btFabs(local.z());
}

// The gap between the two shadows on the unit axis u: the shapes are at least this far apart.
btScalar GapAlong(const Core& a, const Core& b, const btVector3& u) {
  return btFabs((b.center - a.center).dot(u)) - Reach(a, u) - Reach(b, u) - a.radius - b.radius;
}

}  // namespace

std::optional<float> SeparationBound(const btCollisionShape& a, const btTransform& ta,
                                     const btCollisionShape& b, const btTransform& tb,
                                     float enough) {
  const std::optional<Core> ca = CoreOf(a, ta);
  const std::optional<Core> cb = CoreOf(b, tb);
  if (!ca || !cb) return std::nullopt;
  btScalar gap = -BT_LARGE_FLOAT;
  // The line between the centres first: for most pairs apart it alone shows it.
  const btVector3 between = cb->center - ca->center;
  const btScalar length = between.length();
  if (length > SIMD_EPSILON) gap = std::max(gap, GapAlong(*ca, *cb, between / length));
  for (const Core* box : {&*ca, &*cb}) {
    if (!box->box) continue;
    for (int i = 0; i < 3 && gap <= enough; ++i)
      gap = std::max(gap, GapAlong(*ca, *cb, box->axes.getColumn(i)));
  }
  return static_cast<float>(gap);
}

}  // namespace hop::physics
