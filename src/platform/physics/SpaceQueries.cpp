/*
 * Answers ray and swept-sphere queries against the colliders of a Space. Both queries check their
 * input, bring the direction to unit length and hand VisitCandidates a lambda; it walks the
 * broadphase and passes on the colliders whose layer and trigger flag are wanted, each with its
 * world pose. The lambda runs the exact test in CastCollider, which solves boxes, spheres and
 * capsules in the collider's own frame and leaves other shapes to Bullet. The walk can take a
 * shorter way based on two cached sets, which must be refreshed before they are read.
 */
#define GLM_ENABLE_EXPERIMENTAL
#include "platform/physics/Space.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/physics/ShapeCast.h"
#include "platform/physics/SpaceInternal.h"

namespace hop::physics {

namespace {

// Broadphase visitors calling the visit straight, not through a std::function per candidate.
template <class F>
struct RayCandidates : btBroadphaseRayCallback {
  // Only a reference is held, so the callable must outlive the walk.
  explicit RayCandidates(F& f) : fn(f) {}
  F& fn;
  bool process(const btBroadphaseProxy* proxy) override {
    fn(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};
template <class F>
struct BoxCandidates : btBroadphaseAabbCallback {
  explicit BoxCandidates(F& f) : fn(f) {}
  F& fn;
  bool process(const btBroadphaseProxy* proxy) override {
    fn(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

}  // namespace

void Space::VisitCandidates(
    glm::vec3 from, glm::vec3 to, float radius, LayerMask mask, bool hitTriggers,
    const std::function<void(SimCollider&, const btTransform&)>& visit) const {
  auto wanted = [&](const SimCollider& c) {
    return mask.Contains(c.layer_) && (!c.trigger_ || hitTriggers);
  };
  auto visitObject = [&](const btCollisionObject* o) {
    const ProxyOwner* owner = OwnerOf(o);
    if (!owner) return;
    if (owner->collider) {
      if (wanted(*owner->collider)) visit(*owner->collider, o->getWorldTransform());
      return;
    }
    // One candidate stands for the whole body, so its solids are filtered and posed one by one.
    // Some may lie far from the cast; the exact test in the visit rejects those.
    for (SimCollider* c : owner->body->solids_)
      if (wanted(*c)) visit(*c, c->WorldTransform());
  };
  RayCandidates cb(visitObject);
  // A swept sphere is walked as a ray against bounds grown by its radius: with radius 0.5, bounds
  // from 1 to 2 count as 0.5 to 2.5.
  const btVector3 pad(radius, radius, radius);
  const btVector3 a = Bt(from), b = Bt(to);
  btVector3 dir = b - a;
  const btScalar length = dir.length();
  // Too short to give a direction, so the bounds around the start are tested instead. The callers'
  // extra centimetre can vanish in rounding: at a coordinate of 1e6 floats are 0.0625 apart, and
  // adding 0.01 changes nothing.
  if (length < 1e-6f) {
    BoxCandidates box(visitObject);
    broadphase_->aabbTest(a - pad - btVector3(1e-4f, 1e-4f, 1e-4f),
                          a + pad + btVector3(1e-4f, 1e-4f, 1e-4f), box);
    return;
  }
  dir /= length;
  for (int i = 0; i < 3; ++i) {
    // A zero component gets a huge finite inverse, because an infinite one times a zero distance
    // to a bound would be NaN. The signs choose which bound of each axis the ray meets first.
    cb.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
  }
  cb.m_lambda_max = length;
  RefreshColliderSets();
  if ((mask.value & bodySolidLayers_) != 0) {
    broadphase_->rayTest(a, b, cb, -pad, pad);
    return;
  }
  // Nothing riding a body is wanted (a ground ray through the crowd), so the tree of bounds
  // that stayed put is walked, and of those that moved lately (every ragdoll part) only the
  // colliders of their own are looked at, with the test the walk makes of each bound.
  struct Leaves : btDbvt::ICollide {
    explicit Leaves(RayCandidates<decltype(visitObject)>& c) : cb(c) {}
    RayCandidates<decltype(visitObject)>& cb;
    void Process(const btDbvtNode* leaf) override {
      cb.process(static_cast<const btBroadphaseProxy*>(leaf->data));
    }
  };
  // Kept per thread so that its memory is reused. The visit runs while the walk still uses this
  // stack, so it must not start another query on the same thread.
  thread_local btAlignedObjectArray<const btDbvtNode*> stack;
  Leaves leaves(cb);
  const btDbvt& fixed = broadphase_->m_sets[1];
  fixed.rayTestInternal(fixed.m_root, a, b, cb.m_rayDirectionInverse, cb.m_signs, length, -pad,
                        pad, stack, leaves);
  for (const SimCollider* c : ownObjects_) {
    const auto* proxy = static_cast<const btDbvtProxy*>(c->object_->getBroadphaseHandle());
    // A proxy at STAGECOUNT sits in the fixed tree just walked, and taking it here would visit its
    // collider twice.
    if (!proxy || proxy->stage == btDbvtBroadphase::STAGECOUNT || !wanted(*c)) continue;
    const btVector3 bounds[2] = {proxy->leaf->volume.Mins() - pad, proxy->leaf->volume.Maxs() + pad};
    btScalar tmin = 1;
    if (btRayAabb2(a, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, 0, length))
      visitObject(c->object_.get());
  }
}

// The sets are derived from the colliders, their layers and whether they have an object of their
// own, so a change to any of these must raise the stale flag again.
void Space::RefreshColliderSets() const {
  if (!colliderSetsStale_) return;
  colliderSetsStale_ = false;
  bodySolidLayers_ = 0;
  ownObjects_.clear();
  for (const auto& c : colliders_) {
    // Colliders without an object are kept only as layer bits: layers 3 and 5 give 8 + 32 = 40.
    // Layers outside 0 to 31 have no bit, and shifting by them would be undefined.
    if (c->object_)
      ownObjects_.push_back(c.get());
    else if (c->layer_ >= 0 && c->layer_ < 32)
      bodySolidLayers_ |= 1u << c->layer_;
  }
}

namespace {

// One collider against a cast given in world space.
std::optional<CastHit> CastCollider(const SimCollider& c, const btTransform& t, const Cast& world,
                                    btCollisionObject* object, const btCollisionShape* shape) {
  const ShapeSpec& s = c.shape();
  if (s.kind == ShapeKind::box || s.kind == ShapeKind::sphere || s.kind == ShapeKind::capsule) {
    const glm::mat3 r = Basis(t);
    // The transpose undoes a rotation. Lengths stay the same, so the hit distance holds in both
    // frames and only the point and normal are turned back.
    const glm::mat3 rt = glm::transpose(r);
    const vec3 p = Glm(t.getOrigin());
    Cast local = world;
    local.origin = rt * (world.origin - p);
    local.dir = rt * world.dir;
    // The capsule cast takes half the length of the core: height 2 and radius 0.5 give 0.5. A
    // height below twice the radius gives 0, which leaves a sphere.
    std::optional<CastHit> hit;
    if (s.kind == ShapeKind::box)
      hit = CastBox(local, s.halfExtents);
    else if (s.kind == ShapeKind::sphere)
      hit = CastSphere(local, s.radius);
    else
      hit = CastCapsule(local, s.radius, std::max(0.0f, s.height / 2 - s.radius), s.axis);
    if (!hit) return std::nullopt;
    hit->point = p + r * hit->point;
    if (!hit->startsInside) hit->normal = r * hit->normal;
    return hit;
  }
  // Hulls and meshes: Bullet's own casts, over the part of the cast inside the shape's bounds
  // (a short segment keeps the hit fraction precise).
  btVector3 lo, hi;
  shape->getAabb(t, lo, hi);
  const btVector3 pad(world.radius + 0.05f, world.radius + 0.05f, world.radius + 0.05f);
  lo -= pad;
  hi += pad;
  // Clips the cast to the padded bounds, axis by axis. The cap keeps the end point finite when the
  // maximum distance is infinite.
  float t0 = 0, t1 = std::min(world.maxDistance, kFarDistance);
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces, where dividing would give infinities or NaN: the cast either
    // runs between them all the way or misses.
    if (world.dir[i] == 0) {
      if (world.origin[i] < lo[i] || world.origin[i] > hi[i]) return std::nullopt;
      continue;
    }
    float a = (lo[i] - world.origin[i]) / world.dir[i];
    float b = (hi[i] - world.origin[i]) / world.dir[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (t0 > t1) return std::nullopt;
  const btVector3 from = Bt(world.origin + t0 * world.dir);
  const btVector3 to = Bt(world.origin + t1 * world.dir);
  btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  CastHit hit;
  if (world.radius == 0) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btCollisionWorld::rayTestSingle(fromT, toT, object, shape, t, cb);
    if (!cb.hasHit()) return std::nullopt;
    // The fraction counts along the clipped segment: from t0 = 3.95 to t1 = 6.05, a fraction of
    // 0.5 is a distance of 5.
    hit.distance = t0 + cb.m_closestHitFraction * (t1 - t0);
    hit.point = Glm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(Glm(cb.m_hitNormalWorld));
  } else {
    btSphereShape sphere(world.radius);
    btCollisionWorld::ClosestConvexResultCallback cb(from, to);
    btCollisionWorld::objectQuerySingle(&sphere, fromT, toT, object, shape, t, cb, 0);
    if (!cb.hasHit()) return std::nullopt;
    hit.distance = t0 + cb.m_closestHitFraction * (t1 - t0);
    hit.point = Glm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(Glm(cb.m_hitNormalWorld));
  }
  if (hit.distance > world.maxDistance) return std::nullopt;
  return hit;
}

// For a solid riding a body this is the body's object, while the shape and pose passed beside it
// to the cast are the collider's own.
btCollisionObject* ObjectOf(const SimCollider& c) {
  return c.body() && !c.isTrigger() ? &c.body()->bullet() : nullptr;
}

}  // namespace

std::optional<QueryHit> Space::Raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance,
                                       LayerMask mask, bool hitTriggers) const {
  const float len = glm::length(dir);
  // NaN needs its own test, since comparing it with 0 is false. An infinite maximum distance is
  // accepted.
  if (!Finite(origin) || !std::isfinite(len) || len == 0 || std::isnan(maxDistance) ||
      maxDistance < 0)
    return std::nullopt;
  Cast cast{origin, dir / len, maxDistance, 0};
  std::optional<QueryHit> best;
  // The walk reaches a centimetre further than asked, so rounding loses no candidate at the limit;
  // the exact test still uses maxDistance. A limit of 5 walks 5.01, an infinite one 1e5.
  VisitCandidates(origin, origin + cast.dir * std::min(maxDistance + 0.01f, kFarDistance), 0,
                  mask, hitTriggers, [&](SimCollider& c, const btTransform& t) {
                    btCollisionObject* o = c.object_ ? c.object_.get() : ObjectOf(c);
                    const auto hit = CastCollider(c, t, cast, o, c.shape_.get());
                    if (!hit) return;
                    // Equal distances go to the lower id, so the answer does not depend on the
                    // order of the walk.
                    if (best && (hit->distance > best->distance ||
                                 (hit->distance == best->distance && c.id_ > best->collider->id_)))
                      return;
                    best = QueryHit{&c, hit->distance, hit->point, hit->normal};
                  });
  return best;
}

std::vector<QueryHit> Space::SphereCastAll(glm::vec3 origin, float radius, glm::vec3 dir,
                                           float maxDistance, LayerMask mask,
                                           bool hitTriggers) const {
  std::vector<QueryHit> hits;
  const float len = glm::length(dir);
  // A radius of zero is refused as well, as CastCollider would treat it as a ray.
  if (!Finite(origin) || !std::isfinite(len) || len == 0 || std::isnan(maxDistance) ||
      maxDistance < 0 || !std::isfinite(radius) || radius <= 0)
    return hits;
  Cast cast{origin, dir / len, maxDistance, radius};
  VisitCandidates(
      origin, origin + cast.dir * std::min(maxDistance + 0.01f, kFarDistance), radius, mask,
      hitTriggers, [&](SimCollider& c, const btTransform& t) {
        btCollisionObject* o = c.object_ ? c.object_.get() : ObjectOf(c);
        const auto hit = CastCollider(c, t, cast, o, c.shape_.get());
        if (!hit) return;
        for (const QueryHit& h : hits)
          if (h.collider == &c) return;
        // A sphere that starts inside a collider has no point of first contact; the zero stored
        // then is not a place in the world.
        hits.push_back({&c, hit->distance, hit->startsInside ? vec3(0) : hit->point, hit->normal});
      });
  // Ids break ties, which keeps the order repeatable.
  std::sort(hits.begin(), hits.end(), [](const QueryHit& a, const QueryHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider->id() < b.collider->id();
  });
  return hits;
}

}  // namespace hop::physics
