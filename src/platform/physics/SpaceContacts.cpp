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
#include "platform/physics/SeparationBound.h"
#include "platform/physics/SpaceInternal.h"

namespace hop::physics {

namespace {

// Whether a sphere's centre or a point of a capsule's core lies inside a box, a centimetre clear
// of its faces and of the rounding of its edges (the margin): then the two surely overlap, and
// Bullet's search for the deepest point (its costliest case: every runner in the trigger that
// follows the crowd, each step) would only say so again.
bool SurelyInside(const btCollisionShape& inner, const btTransform& innerPose,
                  const btCollisionShape& box, const btTransform& boxPose) {
  constexpr btScalar kClear = 0.01f;
  constexpr btScalar kLargeBox = 50.0f;  // half the side
  if (box.getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  const btVector3 half = static_cast<const btBoxShape&>(box).getHalfExtentsWithMargin();
  // Boxes of a hundred metres and more are left to Bullet, whose search misses shapes deep
  // inside them (a runner's arm in the water's 4.8 km box): the crowd's rules were tuned
  // against what it finds there.
  if (half[half.maxAxis()] >= kLargeBox) return false;
  btVector3 core(0, 0, 0);
  if (inner.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    const auto& capsule = static_cast<const btCapsuleShape&>(inner);
    core[capsule.getUpAxis()] = capsule.getHalfHeight();
  } else if (inner.getShapeType() != SPHERE_SHAPE_PROXYTYPE) {
    return false;
  }
  // The core from a to b in the box's frame, clipped to the box less the clearance.
  const btVector3 a = boxPose.invXform(innerPose * core);
  const btVector3 b = boxPose.invXform(innerPose * -core);
  btScalar t0 = 0, t1 = 1;
  for (int i = 0; i < 3; ++i) {
    const btScalar h = half[i] - box.getMargin() - kClear;
    const btScalar d = b[i] - a[i];
    if (d == 0) {
      if (!(std::abs(a[i]) < h)) return false;
      continue;
    }
    btScalar lo = (-h - a[i]) / d, hi = (h - a[i]) / d;
    if (lo > hi) std::swap(lo, hi);
    t0 = std::max(t0, lo);
    t1 = std::min(t1, hi);
  }
  return t0 < t1;
}

}  // namespace

void Space::ScanContacts() {
  const int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const ProxyOwner* o0 = OwnerOf(m->getBody0());
    const ProxyOwner* o1 = OwnerOf(m->getBody1());
    // Triggers are tested afresh after the step: nothing pushes them apart, so their
    // manifold points go stale.
    if (!o0 || !o1 || IsTrigger(o0) || IsTrigger(o1)) continue;
    // A manifold between compounds may hold points of several collider pairs.
    struct Group {
      SimCollider* c0;
      SimCollider* c1;
      float minDistance;
      int point[4];
      int count;
    } groups[4];
    int groupCount = 0;
    for (int j = 0; j < points && j < 4; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      SimCollider* c0 = ColliderAt(o0, p.m_index0);
      SimCollider* c1 = ColliderAt(o1, p.m_index1);
      if (!c0 || !c1) continue;
      Group* g = nullptr;
      for (int k = 0; k < groupCount; ++k)
        if (groups[k].c0 == c0 && groups[k].c1 == c1) g = &groups[k];
      if (!g) g = &groups[groupCount++], *g = Group{c0, c1, p.getDistance(), {}, 0};
      g->minDistance = std::min(g->minDistance, static_cast<float>(p.getDistance()));
      g->point[g->count++] = j;
    }
    for (int k = 0; k < groupCount; ++k) {
      const Group& g = groups[k];
      const bool swapped = g.c0->id_ > g.c1->id_;
      SimCollider* a = swapped ? g.c1 : g.c0;
      SimCollider* b = swapped ? g.c0 : g.c1;
      const PairKey key{a->id_, b->id_};
      PairState* known = pairs_.Find(key);
      if (known && known->seenStep == stepIndex_) continue;
      const bool was = known != nullptr;
      if (!was && g.minDistance > kTouchSlop) continue;
      if (was) {
        known->seenStep = stepIndex_;
        continue;
      }
      pairs_.Insert(key, PairState{stepIndex_, stepIndex_, false});
      ContactEvent e;
      e.a = key.a;
      e.b = key.b;
      auto velocityOf = [](const SimCollider* c) {
        return c->body_ ? c->body_->preVelocity_ : vec3(0);
      };
      e.relativeVelocity = velocityOf(a) - velocityOf(b);
      for (int j = 0; j < g.count; ++j) {
        const btManifoldPoint& p = m->getContactPoint(g.point[j]);
        const vec3 normal = Glm(p.m_normalWorldOnB);  // out of body1, toward body0
        e.points.push_back({(Glm(p.getPositionWorldOnA()) + Glm(p.getPositionWorldOnB())) * 0.5f,
                            swapped ? -normal : normal, static_cast<float>(p.getDistance())});
      }
      events_.contacts.push_back(std::move(e));
    }
  }
}

void Space::ScanTriggers() {
  struct Points : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* first = nullptr;
    struct Hit {
      int index0, index1;
      float distance;
    };
    std::vector<Hit> hits;
    bool needsCollision(btBroadphaseProxy*) const override { return true; }  // filtered already
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper*, int,
                             int index1) override {
      const bool straight = w0->getCollisionObject() == first;
      hits.push_back({straight ? index0 : index1, straight ? index1 : index0,
                      static_cast<float>(p.getDistance())});
      return 0;
    }
  };
  const btBroadphasePairArray& pairs =
      broadphase_->getOverlappingPairCache()->getOverlappingPairArray();
  // Kept across pairs: no allocation per trigger pair and step.
  Points cb;
  cb.m_closestDistanceThreshold = kTouchSlop;
  std::vector<std::pair<PairKey, float>> found;
  for (int i = 0; i < pairs.size(); ++i) {
    auto* obj0 = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    auto* obj1 = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    const ProxyOwner* o0 = OwnerOf(obj0);
    const ProxyOwner* o1 = OwnerOf(obj1);
    if (!o0 || !o1 || (!IsTrigger(o0) && !IsTrigger(o1))) continue;
    // Plainly apart: no point could come nearer than the slop (a hand's trigger sits in the
    // bounds of its own arm's parts all the time).
    if (const std::optional<float> gap = SeparationBound(
            *obj0->getCollisionShape(), obj0->getWorldTransform(), *obj1->getCollisionShape(),
            obj1->getWorldTransform(), kTouchSlop + kBoundSpare);
        gap && *gap > kTouchSlop + kBoundSpare)
      continue;
    cb.first = obj0;
    cb.hits.clear();
    const bool inside0 = IsTrigger(o0) && !IsTrigger(o1) &&
                         SurelyInside(*obj1->getCollisionShape(), obj1->getWorldTransform(),
                                      *obj0->getCollisionShape(), obj0->getWorldTransform());
    const bool inside1 = IsTrigger(o1) && !IsTrigger(o0) &&
                         SurelyInside(*obj0->getCollisionShape(), obj0->getWorldTransform(),
                                      *obj1->getCollisionShape(), obj1->getWorldTransform());
    if (inside0 || inside1)
      cb.hits.push_back({-1, -1, -kTouchSlop});  // one shape each: one point, some depth
    else
      world_->contactPairTest(obj0, obj1, cb);
    // Nearest approach of each collider pair (a body's children are tested together).
    found.clear();
    for (const auto& hit : cb.hits) {
      SimCollider* c0 = ColliderAt(o0, hit.index0);
      SimCollider* c1 = ColliderAt(o1, hit.index1);
      if (!c0 || !c1) continue;
      const PairKey key{std::min(c0->id_, c1->id_), std::max(c0->id_, c1->id_)};
      auto f =
          std::find_if(found.begin(), found.end(), [&](const auto& e) { return e.first == key; });
      if (f == found.end())
        found.emplace_back(key, hit.distance);
      else
        f->second = std::min(f->second, hit.distance);
    }
    for (const auto& [key, distance] : found) {
      if (PairState* known = pairs_.Find(key)) {
        if (distance < kTouchSlop) known->seenStep = stepIndex_;
      } else if (distance < 0) {
        pairs_.Insert(key, PairState{stepIndex_, stepIndex_, true});
        events_.triggers.push_back({key.a, key.b, TriggerPhase::enter});
      }
    }
  }
}

void Space::FinishPairs() {
  std::vector<TriggerEvent> later;
  pairs_.Retain([&](const PairKey& key, const PairState& st) {
    if (!colliderById_.count(key.a) || !colliderById_.count(key.b))
      return false;  // gone: no exit for it
    if (st.seenStep == stepIndex_) {
      if (st.trigger && st.firstStep != stepIndex_)
        later.push_back({key.a, key.b, TriggerPhase::stay});
      return true;
    }
    if (st.trigger) later.push_back({key.a, key.b, TriggerPhase::exit});
    return false;
  });
  std::sort(later.begin(), later.end(), [](const TriggerEvent& x, const TriggerEvent& y) {
    return std::tie(x.phase, x.a, x.b) < std::tie(y.phase, y.a, y.b);
  });
  events_.triggers.insert(events_.triggers.end(), later.begin(), later.end());
}

void Space::FinishHinges(float dt) {
  for (auto& h : hinges_) {
    if (!h->inWorld_ || h->broken_) continue;
    h->lastForce_ = h->impulse_ / dt;
    h->lastTorque_ = h->angularImpulse_ / dt;
    h->impulse_ = h->angularImpulse_ = vec3(0);
    const float force = glm::length(h->lastForce_);
    const float torque = glm::length(h->lastTorque_);
    if (force > h->desc_.breakForce || torque > h->desc_.breakTorque) {
      h->broken_ = true;
      world_->removeConstraint(h->constraint_.get());
      h->inWorld_ = false;
      events_.breaks.push_back({h->id_, force, torque});
    }
  }
}

void Space::WakeAround(const glm::vec3& min, const glm::vec3& max) {
  struct Waker : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (btRigidBody* rb = btRigidBody::upcast(o);
          rb && !rb->isStaticOrKinematicObject() && rb->getActivationState() == ISLAND_SLEEPING)
        rb->activate(true);
      return true;
    }
  } waker;
  broadphase_->aabbTest(Bt(min), Bt(max), waker);
}

}  // namespace hop::physics
