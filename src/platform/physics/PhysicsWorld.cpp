/*
 * Keeps scene components and the physics Space in step: fields and transforms are polled before
 * each step, and poses and events are carried back after it. Registering a body creates its
 * simulated half at once, while colliders and hinges only mark the structure dirty, and Resolve
 * later pairs them with bodies and creates theirs. Components cache the values last applied and
 * the transform version last seen, which is how the sync passes tell what changed. The lists hold
 * raw pointers, so a component must unregister before it dies.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Space.h"

namespace hop {

HOP_SYSTEM(PhysicsWorld, PhysicsWorld::kOrder)

namespace {

// q and -q are the same rotation, so the sign of the dot product is dropped: a dot of -1 gives |
// |-1| - 1 | = 0, which counts as equal.
bool Near(const RigidTransform& a, const RigidTransform& b) {
  constexpr float kEps = 1e-5f;
  const vec3 d = a.position - b.position;
  if (std::abs(d.x) > kEps || std::abs(d.y) > kEps || std::abs(d.z) > kEps) return false;
  return std::abs(std::abs(glm::dot(a.rotation, b.rotation)) - 1) < kEps;
}

// Counts ancestors: a root gives 0, its grandchild 2. Resolve sorts bodies by this.
int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

// Defined here, where Space is a complete type, rather than in the header, which only
// forward-declares it for the unique_ptr.
PhysicsWorld::PhysicsWorld() = default;

// Rigidbody's destructor and OnDisable call Unregister while world_ is set, so a pointer left
// behind would lead them into a destroyed world.
PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world let go of it.
  for (Rigidbody* rb : bodies_) rb->world_ = nullptr, rb->sim_ = nullptr;
  for (Collider* c : colliders_) c->world_ = nullptr, c->sim_ = nullptr, c->body_ = nullptr;
  for (HingeJoint* j : hinges_) j->world_ = nullptr, j->sim_ = nullptr;
}

PhysicsWorld* PhysicsWorld::Get() {
  return Engine::Exists() ? Engine::Get().System<PhysicsWorld>() : nullptr;
}

// A file that cannot be loaded warns once, since SetStepEffort calls this again each time; one
// that loads but is refused logs an error on every call.
PhysicsSettings PhysicsWorld::AssetSettings() {
  PhysicsSettings s;
  std::string why;
  const auto doc = Assets::LoadJson("settings/physics.json", &why);
  if (!doc)
    LogWarningOnce("physics-settings-missing",
                   "<PHYSICS> settings/physics.json: " + why + "; using the defaults");
  else if (!PhysicsSettings::FromJson(*doc, s, why))
    LogError("<PHYSICS> settings/physics.json refused: {}; using the defaults", why);
  return s;
}

// Each value falls back on its own: (4, 0) gives 4 substeps with the asset's solver iterations.
void PhysicsWorld::SetStepEffort(int substeps, int solverIterations) {
  const PhysicsSettings asset = AssetSettings();
  space().SetStepEffort(substeps > 0 ? substeps : asset.substeps,
                        solverIterations > 0 ? solverIterations : asset.solverIterations);
}

void PhysicsWorld::OnSceneUnload() {
  // SetStepEffort goes through space(), which would create a Space just to reset it; the check
  // avoids that.
  if (space_) SetStepEffort(0, 0);
}

physics::Space& PhysicsWorld::space() {
  if (!space_) space_ = std::make_unique<physics::Space>(AssetSettings());
  return *space_;
}

// ---- registration ----

void PhysicsWorld::Register(Rigidbody& rb) {
  physics::BodyDesc d;
  d.mass = rb.mass;
  d.drag = rb.drag;
  d.angularDrag = rb.angularDrag;
  d.useGravity = rb.useGravity;
  d.isKinematic = rb.isKinematic;
  d.constraints = rb.constraints;
  d.canSleep = rb.canSleep;
  d.layer = rb.gameObject().layer;
  d.pose = {rb.transform().position(), rb.transform().rotation()};
  d.user = &rb;
  d.name = rb.gameObject().path();
  rb.sim_ = space().AddBody(d);
  rb.world_ = this;
  // Seeded with the values just sent, so the first Apply finds no difference. Drag is not recorded
  // because Apply writes it every time.
  rb.applied_ = {rb.mass, rb.useGravity, rb.isKinematic, rb.canSleep, rb.constraints, d.layer};
  // Marks the starting pose as already known; otherwise the next SyncBody could take it for a
  // teleport.
  rb.syncedVersion_ = rb.transform().worldVersion();
  rb.depth_ = Depth(rb.transform());
  bodies_.push_back(&rb);
  // Colliders at or below this object may now belong to this body, and waiting hinges may now be
  // buildable, so Resolve must run again.
  structureDirty_ = orderDirty_ = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
  // Hinges go first, while the bodies they join are still in the Space. DropHinge leaves them
  // listed, so they are built again if the body returns.
  for (HingeJoint* j : hinges_)
    if (j->sim_ && (j->body_ == &rb || j->connected_ == &rb)) DropHinge(*j);
  if (rb.sim_) space().RemoveBody(rb.sim_);  // its colliders stay, static, until re-resolved
  // No collider may keep a pointer to this body. With body_ null, Resolve attaches the collider to
  // the next simulated body above it, or leaves it static if there is none.
  for (Collider* c : colliders_)
    if (c->body_ == &rb) c->body_ = nullptr;
  std::erase(bodies_, &rb);
  rb.sim_ = nullptr;
  rb.world_ = nullptr;
  structureDirty_ = true;
}

// Only lists the collider. Its shape is made in Resolve, by which time bodies registered after it
// can be found too.
void PhysicsWorld::Register(Collider& c) {
  (void)space();  // made now: its settings are read once, before anything is added
  c.world_ = this;
  c.sim_ = nullptr;
  c.body_ = nullptr;
  colliders_.push_back(&c);
  structureDirty_ = true;
}

void PhysicsWorld::Unregister(Collider& c) {
  if (c.sim_) space().RemoveCollider(c.sim_);
  std::erase(colliders_, &c);
  c.sim_ = nullptr;
  c.body_ = nullptr;
  c.world_ = nullptr;
}

void PhysicsWorld::Register(HingeJoint& j) {
  (void)space();  // made now: its settings are read once, before anything is added
  j.world_ = this;
  hinges_.push_back(&j);
  structureDirty_ = true;
}

// DropHinge marks the structure dirty, but once the hinge is off the list Resolve cannot build it
// again.
void PhysicsWorld::Unregister(HingeJoint& j) {
  DropHinge(j);
  std::erase(hinges_, &j);
  j.world_ = nullptr;
}

// ---- structure ----

Rigidbody* PhysicsWorld::NearestBody(const Collider& c) const {
  // The search starts at the collider's own object. A Rigidbody without a simulated half, such as
  // a disabled or refused one, is passed over and the walk goes on upwards.
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->sim_) return rb;
  return nullptr;
}

// The result is in the body's frame, or in world space without a body. Body frames carry no scale,
// so the scale goes into the offset: center (0, 1, 0) on an object scaled by 2 gives (0, 2, 0).
RigidTransform PhysicsWorld::ShapePose(const Collider& c, const Rigidbody* body) const {
  const Transform& t = c.transform();
  if (body && &body->gameObject() == &c.gameObject())
    return {c.center * t.lossyScale(), quat(1, 0, 0, 0)};  // exact: no round trip through matrices
  const RigidTransform world{t.TransformPoint(c.center), t.rotation()};
  if (!body) return world;
  return Relative({body->transform().position(), body->transform().rotation()}, world);
}

void PhysicsWorld::CreateCollider(Collider& c, Rigidbody* body) {
  std::string why;
  if (!c.Validate(why)) {
    LogError("<PHYSICS> collider on '{}' refused: {}", c.gameObject().path(), why);
    // Keeps Resolve from trying, and logging, again on each pass; SyncCollider clears it once
    // Validate succeeds.
    c.badFields_ = true;
    return;
  }
  // A mirrored object has negative scale, but sizes must stay positive: (-2, 1, 1) becomes (2, 1,
  // 1). ShapePose still uses the signed scale for the centre.
  const vec3 scale = glm::abs(c.transform().lossyScale());
  physics::ColliderDesc d;
  d.shape = c.Shape(scale);
  d.layer = c.gameObject().layer;
  d.trigger = c.isTrigger;
  d.friction = c.friction;
  d.bounciness = c.bounciness;
  d.user = &c;
  d.name = c.gameObject().path();
  c.sim_ = space().AddCollider(d, ShapePose(c, body), body ? body->sim_ : nullptr);
  c.body_ = c.sim_ ? body : nullptr;
  c.applied_ = {c.Key(), c.center, scale, c.isTrigger, c.friction, c.bounciness, d.layer};
  c.syncedVersion_ = c.transform().worldVersion();
  c.badFields_ = !c.sim_;  // refused (and logged): tried again once its fields are mended
}

// Does nothing unless something was registered, removed or dropped since the last run, so it is
// cheap to call before any query, as Rigidbody::Apply does.
void PhysicsWorld::Resolve() {
  if (!structureDirty_) return;
  structureDirty_ = false;
  if (orderDirty_) {
    for (Rigidbody* rb : bodies_) rb->depth_ = Depth(rb->transform());
    // Parents end up before their children, as WriteBack needs; bodies of equal depth keep their
    // order.
    std::stable_sort(bodies_.begin(), bodies_.end(),
                     [](auto* a, auto* b) { return a->depth_ < b->depth_; });
    orderDirty_ = false;
  }
  for (Collider* c : colliders_) {
    Rigidbody* body = NearestBody(*c);
    if (!c->sim_) {
      if (!c->badFields_) CreateCollider(*c, body);
    } else if (body != c->body_) {
      // The local pose must change together with the body, because it is expressed in that body's
      // frame, or in world space when there is none.
      space().SetColliderBody(c->sim_, body ? body->sim_ : nullptr, ShapePose(*c, body));
      c->body_ = body;
    }
  }
  // Broken hinges stay unbuilt. One still waiting for a body is skipped by BuildHinge and gets
  // another try when a body registers and marks the structure dirty.
  for (HingeJoint* j : hinges_)
    if (!j->sim_ && !j->broken_) BuildHinge(*j);
}

// ---- polling ----

void PhysicsWorld::SyncBody(Rigidbody& rb) {
  if (!rb.Apply()) return;
  const uint64_t v = rb.transform().worldVersion();
  // WriteBack records the version after its own writes, so a different one here means something
  // else moved the transform.
  if (v == rb.syncedVersion_) return;
  // Recorded before the teleport, so a refused pose is not tried again until the transform changes
  // once more.
  rb.syncedVersion_ = v;
  if (!rb.sim_->Teleport({rb.transform().position(), rb.transform().rotation()}))
    LogWarningOnce(
        "physics-teleport-" + rb.gameObject().path(),
        fmt::format("<PHYSICS> '{}' was moved to a pose that is not finite; not followed",
                    rb.gameObject().path()));
}

void PhysicsWorld::SyncCollider(Collider& c) {
  if (!c.sim_) {
    // A refused collider is made once its fields are mended.
    std::string why;
    if (c.badFields_ && c.Validate(why)) {
      c.badFields_ = false;
      // The second Resolve in SyncTransforms then creates it, in time for the same step.
      structureDirty_ = true;
    }
    return;
  }
  const uint64_t v = c.transform().worldVersion();
  const bool moved = v != c.syncedVersion_;
  auto& a = c.applied_;
  const int layer = c.gameObject().layer;
  if (!moved && c.Key() == a.key && c.center == a.center && c.isTrigger == a.isTrigger &&
      c.friction == a.friction && c.bounciness == a.bounciness && layer == a.layer)
    return;
  c.syncedVersion_ = v;
  // Scale is read again only when the transform's version changed; otherwise the applied one still
  // holds.
  const vec3 scale = moved ? glm::abs(c.transform().lossyScale()) : a.scale;
  std::string why;
  if (!c.Validate(why)) {
    LogWarningOnce("physics-fields-" + c.gameObject().path(),
                   fmt::format("<PHYSICS> collider on '{}' ignores its new fields: {}",
                               c.gameObject().path(), why));
  } else {
    if (c.Key() != a.key || scale != a.scale) {
      // The key and scale are recorded only if the new shape is accepted, so a refused shape still
      // differs and is tried again at the next sync.
      if (space().SetColliderShape(c.sim_, c.Shape(scale))) a.key = c.Key(), a.scale = scale;
    }
    if (c.isTrigger != a.isTrigger)
      space().SetColliderTrigger(c.sim_, c.isTrigger), a.isTrigger = c.isTrigger;
    if (c.friction != a.friction || c.bounciness != a.bounciness) {
      space().SetColliderMaterial(c.sim_, c.friction, c.bounciness);
      a.friction = c.friction;
      a.bounciness = c.bounciness;
    }
    a.center = c.center;
  }
  // The layer belongs to the object, not to the collider's fields, so it is applied even when
  // those were refused.
  if (layer != a.layer) space().SetColliderLayer(c.sim_, layer), a.layer = layer;
  // A collider carried along by its body has a new world pose but the same local one, give or take
  // rounding. Near filters that out, so only real offsets reach the Space.
  const RigidTransform pose = ShapePose(c, c.body_);
  if (!Near(pose, c.sim_->localPose())) space().SetColliderPose(c.sim_, pose);
}

void PhysicsWorld::SyncHinge(HingeJoint& j) {
  if (!j.sim_) return;
  std::string why;
  if (!j.Validate(why)) {
    LogWarningOnce("physics-hinge-" + j.gameObject().path(),
                   fmt::format("<PHYSICS> hinge on '{}' ignores its new fields: {}",
                               j.gameObject().path(), why));
    return;
  }
  // Break limits can change on a live hinge; the values compared below need a new one.
  j.sim_->SetBreakForce(j.breakForce);
  j.sim_->SetBreakTorque(j.breakTorque);
  if (j.connectedBody.Get() != j.connected_ || j.anchor != j.builtAnchor_ ||
      j.axis != j.builtAxis_ || j.useLimits != j.builtLimits_ || j.limits != j.builtLimitAngles_) {
    DropHinge(j);
    BuildHinge(j);
  }
}

void PhysicsWorld::BuildHinge(HingeJoint& j) {
  Rigidbody* rb = j.gameObject().GetComponent<Rigidbody>();
  if (!rb || !rb->sim_) {
    LogWarningOnce("physics-hinge-body-" + j.gameObject().path(),
                   fmt::format("<PHYSICS> hinge on '{}' waits for a Rigidbody on its object",
                               j.gameObject().path()));
    return;
  }
  Rigidbody* other = j.connectedBody.Get();
  // DropHinge or registration has left the structure dirty or the other body will do so when it
  // registers, so Resolve comes back to this hinge.
  if (other && !other->sim_) return;  // made once the other body is simulated
  physics::HingeDesc d;
  d.body = rb->sim_;
  d.connected = other ? other->sim_ : nullptr;
  // The simulated body has no scale, so it goes into the anchor: (0.5, 0, 0) under scale (2, 1, 1)
  // becomes (1, 0, 0).
  d.anchor = j.anchor * j.transform().lossyScale();
  d.axis = j.axis;
  d.useLimits = j.useLimits;
  d.minAngle = j.limits.x;
  d.maxAngle = j.limits.y;
  d.breakForce = j.breakForce;
  d.breakTorque = j.breakTorque;
  d.enableCollision = j.enableCollision;
  d.user = &j;
  j.sim_ = space().AddHinge(d);
  j.body_ = rb;
  j.connected_ = other;
  // The fields are kept as written, without the scale, because SyncHinge compares them with the
  // fields directly.
  j.builtAnchor_ = j.anchor;
  j.builtAxis_ = j.axis;
  j.builtLimits_ = j.useLimits;
  j.builtLimitAngles_ = j.limits;
}

void PhysicsWorld::DropHinge(HingeJoint& j) {
  if (j.sim_) space().RemoveHinge(j.sim_);
  j.sim_ = nullptr;
  j.body_ = j.connected_ = nullptr;
  structureDirty_ = true;  // made again when it can be
}

// Structure is resolved first, so that bodies and colliders are synced with their current links.
// Hinges come last, when mended colliders are already in place.
void PhysicsWorld::SyncTransforms() {
  if (!space_) return;
  Resolve();
  for (Rigidbody* rb : bodies_) SyncBody(*rb);
  for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(*colliders_[i]);
  Resolve();  // colliders whose fields were mended
  for (HingeJoint* j : hinges_) SyncHinge(*j);
}

// ---- the step ----

void PhysicsWorld::FixedStep(float dt) {
  if (!space_) return;  // nothing physical was ever made
  SyncTransforms();
  space_->Step(dt);
  // Before Dispatch, so that handlers see transforms already at their new poses.
  WriteBack();
  Dispatch();
}

void PhysicsWorld::WriteBack() {
  // Parents first: moving a parent's transform drags its children along, and a child body then
  // sets its own world pose over that. The other way round, the parent's write would shift a child
  // already placed.
  for (Rigidbody* rb : bodies_) {
    const RigidTransform now = rb->sim_->pose();
    const RigidTransform before = rb->sim_->previousPose();
    if (now.position != before.position || now.rotation != before.rotation)
      rb->transform().SetPositionAndRotation(now.position, now.rotation);
  }
  // Our own writes are no teleports; children moved along with their parents are not either.
  for (Rigidbody* rb : bodies_) rb->syncedVersion_ = rb->transform().worldVersion();
  for (Collider* c : colliders_)
    if (c->body_) c->syncedVersion_ = c->transform().worldVersion();
}

void PhysicsWorld::Dispatch() {
  const physics::StepEvents events = space_->events();  // handlers may step nothing, but may add
  // Events carry ids, not pointers, so a collider removed by an earlier handler comes back as null
  // instead of dangling.
  auto colliderOf = [&](uint64_t id) -> Collider* {
    physics::SimCollider* s = space_->FindCollider(id);
    return s ? static_cast<Collider*>(s->user()) : nullptr;
  };
  // Each side's object, and its body's object when that is another.
  auto deliver = [](Collider& to, auto&& send) {
    GameObject& own = to.gameObject();
    send(own);
    if (to.body_ && &to.body_->gameObject() != &own) send(to.body_->gameObject());
  };
  for (const physics::ContactEvent& e : events.contacts) {
    Collider* a = colliderOf(e.a);
    Collider* b = colliderOf(e.b);
    if (!a || !b) continue;
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? a : b;
      Collider* other = side == 0 ? b : a;
      // Looked up again for each side, since the first side's handlers may have removed either
      // collider.
      if (!colliderOf(side == 0 ? e.a : e.b) || !colliderOf(side == 0 ? e.b : e.a)) break;
      Collision c;
      c.collider = other;
      c.thisCollider = self;
      // Both sides get the same contact seen from their own end. With an event velocity of (0, -3,
      // 0), a receives (0, 3, 0) and b (0, -3, 0); the normal is turned round for b.
      c.relativeVelocity = side == 0 ? -e.relativeVelocity : e.relativeVelocity;
      for (const physics::ContactPointData& p : e.points)
        c.contacts.push_back(
            {p.point, side == 0 ? p.normal : -p.normal, p.separation, self, other});
      deliver(*self, [&](GameObject& o) { o.SendCollisionEnter(c); });
    }
  }
  for (const physics::TriggerEvent& e : events.triggers) {
    for (int side = 0; side < 2; ++side) {
      Collider* self = colliderOf(side == 0 ? e.a : e.b);
      Collider* other = colliderOf(side == 0 ? e.b : e.a);
      if (!self || !other) break;
      deliver(*self, [&](GameObject& o) {
        switch (e.phase) {
          case physics::TriggerPhase::enter:
            o.SendTriggerEnter(*other);
            break;
          case physics::TriggerPhase::stay:
            o.SendTriggerStay(*other);
            break;
          case physics::TriggerPhase::exit:
            o.SendTriggerExit(*other);
            break;
        }
      });
    }
  }
  for (const physics::BreakEvent& e : events.breaks) {
    physics::SimHinge* h = space_->FindHinge(e.hinge);
    if (!h) continue;
    auto* j = static_cast<HingeJoint*>(h->user());
    if (j->broken_) continue;
    // Set before the handlers run: if one of them causes the hinge to be dropped, Resolve will not
    // build it again.
    j->broken_ = true;
    Log("<PHYSICS> hinge on '{}' broke: {:.0f} N, {:.0f} N·m", j->gameObject().path(), e.force,
        e.torque);
    // Passes the configured breakForce, not the measured force, which only goes to the log. The
    // joint is destroyed afterwards, so handlers can still find it.
    j->gameObject().SendJointBreak(j->breakForce);
    Engine::Get().Destroy(*j);
  }
}

}  // namespace hop
