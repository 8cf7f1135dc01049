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

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/physics/SeparationBound.h"
#include "platform/physics/SpaceInternal.h"

namespace hop::physics {

namespace {

btScalar MeanFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar MeanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

}  // namespace


// Which pairs the broadphase hands on: the layer table, and only pairs in which something
// moves. Static against static (and kinematic against either) never collides; a trigger
// needs a body on one side; a body never meets its own triggers.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const ProxyOwner* a = OwnerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ProxyOwner* b = OwnerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    if (a->body && a->body == b->body) return false;
    const bool triggerA = a->collider && a->collider->isTrigger();
    const bool triggerB = b->collider && b->collider->isTrigger();
    if (triggerA || triggerB) return a->body || b->body;
    auto moving = [](const ProxyOwner* o) { return o->body && !o->body->isKinematic(); };
    return moving(a) || moving(b);
  }
};


namespace {

// Bullet's search for a pair's contact points, less the searches whose result nothing reads:
// - a trigger's: triggers are tested afresh after the step (ScanTriggers), and Bullet's points
//   for them neither push nor are read;
// - that of a pair that holds no points and whose shapes are plainly farther apart than the
//   distance at which a point would be kept (a ragdoll's parts sit in each other's bounds all
//   the time, and most never touch).
// A pair is always searched once, when Bullet makes its algorithm: its manifold is made when
// it was before, so the solver meets the same contacts in the same order and the step comes
// out bit for bit as with every search made.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
  if (pair.m_algorithm) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const ProxyOwner* a = OwnerOf(o0);
    const ProxyOwner* b = OwnerOf(o1);
    if (a && b && (IsTrigger(a) || IsTrigger(b))) return;
    thread_local btManifoldArray manifolds;  // kept: no allocation per pair
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    if (manifolds.size() == 1 && manifolds[0]->getNumContacts() == 0) {
      const float apart = manifolds[0]->getContactBreakingThreshold() + kBoundSpare;
      const std::optional<float> gap =
          SeparationBound(*o0->getCollisionShape(), o0->getWorldTransform(),
                          *o1->getCollisionShape(), o1->getWorldTransform(), apart);
      if (gap && *gap > apart) return;
    }
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

Space::Space(const PhysicsSettings& settings) : settings_(settings) {
  gCalculateCombinedFrictionCallback = &MeanFriction;
  gCalculateCombinedRestitutionCallback = &MeanRestitution;
  btDefaultCollisionConstructionInfo info;
  // Pools are allocated and cleared whole when the world is made: 16384 contact manifolds were
  // 15 MB and a seventh of the start-up. Past the pool Bullet allocates from the heap.
  info.m_defaultMaxPersistentManifoldPoolSize = 1024;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  dispatcher_->setNearCallback(&NearCallback);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  filter_ = std::make_unique<PairFilter>();
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), config_.get());
  world_->setGravity(Bt(settings_.gravity));
  world_->getSolverInfo().m_numIterations = settings_.solverIterations;
  // Penetration is always pushed out by split impulses: Bullet's default mends shallow
  // ones by adding velocity, so a box dropped on the floor hops back up a few centimetres.
  world_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
  world_->setForceUpdateAllAabbs(false);
  world_->setInternalTickCallback(&Space::PreTick, this, true);
  world_->setInternalTickCallback(&Space::PostTick, this, false);
}

void Space::SetStepEffort(int substeps, int solverIterations) {
  settings_.substeps = std::max(substeps, 1);
  settings_.solverIterations = std::max(solverIterations, 1);
  world_->getSolverInfo().m_numIterations = settings_.solverIterations;
}

Space::~Space() {
  for (auto& h : hinges_)
    if (h->inWorld_) world_->removeConstraint(h->constraint_.get());
  hinges_.clear();
  for (auto& c : colliders_)
    if (c->object_ && c->object_->getBroadphaseHandle())
      world_->removeCollisionObject(c->object_.get());
  for (auto& b : bodies_)
    if (b->body_->isInWorld()) world_->removeRigidBody(b->body_.get());
  world_.reset();
  colliders_.clear();
  bodies_.clear();
}

void Space::SetLayerCollision(int a, int b, bool collide) {
  if (!Unlocked("SetLayerCollision")) return;
  settings_.IgnoreLayerCollision(a, b, !collide);
  for (auto& body : bodies_)
    if (body->body_->isInWorld()) body->Readd();
  for (auto& c : colliders_)
    if (c->object_) RemoveObject(c.get()), AddObject(c.get());
}

SimBody* Space::AddBody(const BodyDesc& d) {
  if (!Unlocked("AddBody")) return nullptr;
  auto b = std::unique_ptr<SimBody>(new SimBody());
  b->space_ = this;
  b->user_ = d.user;
  b->name_ = d.name;
  b->mass_ = std::isfinite(d.mass) && d.mass > 0 ? d.mass : 1;
  b->drag = d.drag;
  b->angularDrag = d.angularDrag;
  b->useGravity_ = d.useGravity;
  b->kinematic_ = d.isKinematic;
  b->constraints_ = d.constraints;
  b->layer_ = d.layer;
  b->canSleep_ = d.canSleep;
  b->inertia_ = vec3(b->mass_ / 6);
  b->emptyShape_ = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(b->mass_, nullptr, b->emptyShape_.get(),
                                                Bt(b->inertia_));
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  b->body_ = std::make_unique<btRigidBody>(info);
  b->owner_.body = b.get();
  b->body_->setUserPointer(&b->owner_);
  b->body_->setUserIndex3(kOwnerTag);
  b->body_->setSleepingThresholds(settings_.sleepLinearVelocity, settings_.sleepAngularVelocity);
  RigidTransform start = d.pose;
  if (!Finite(start.position) || !Finite(start.rotation)) start = RigidTransform{};
  start.rotation = glm::normalize(start.rotation);
  b->body_->setCenterOfMassTransform(Bt(start));
  b->previous_ = b->lastGood_ = start;
  b->ApplyMassProps();
  world_->addRigidBody(b->body_.get(), Group(b->layer_), Mask(b->layer_));
  b->body_->setGravity(b->useGravity_ ? Bt(settings_.gravity) : btVector3(0, 0, 0));
  bodies_.push_back(std::move(b));
  return bodies_.back().get();
}

void Space::RemoveBody(SimBody* body) {
  if (!Unlocked("RemoveBody")) return;
  if (!body) return;
  while (!body->hinges_.empty()) RemoveHinge(body->hinges_.back());  // its own and those held to it
  const RigidTransform origin = body->pose();
  if (body->body_->isInWorld()) world_->removeRigidBody(body->body_.get());
  for (SimCollider* c : std::vector<SimCollider*>(body->solids_))
    SetColliderBody(c, nullptr, origin * c->local_);
  for (SimCollider* c : std::vector<SimCollider*>(body->triggers_))
    SetColliderBody(c, nullptr, origin * c->local_);
  std::erase_if(bodies_, [&](const auto& p) { return p.get() == body; });
}

void Space::AddObject(SimCollider* c) {
  if (!c->object_) {
    c->object_ = std::make_unique<btCollisionObject>();
    c->object_->setUserPointer(&c->owner_);
    c->object_->setUserIndex3(kOwnerTag);
  }
  btCollisionObject& o = *c->object_;
  o.setCollisionShape(c->shape_.get());
  o.setFriction(c->friction_);
  o.setRestitution(c->bounciness_);
  int flags = c->trigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  flags |= c->body_ ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  o.setCollisionFlags(flags);
  c->owner_ = ProxyOwner{c->body_, c};
  if (c->body_)
    o.setWorldTransform(c->WorldTransform());  // follows its body
  else
    o.setWorldTransform(Bt(c->local_));
  world_->addCollisionObject(&o, Group(c->layer_), Mask(c->layer_));
  // Statics never move on their own: asleep, Bullet neither refreshes their bounds nor
  // tests them against sleeping bodies. Triggers that ride a body stay awake.
  o.forceActivationState(c->body_ ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void Space::RemoveObject(SimCollider* c) {
  if (c->object_ && c->object_->getBroadphaseHandle())
    world_->removeCollisionObject(c->object_.get());
}

SimCollider* Space::AddCollider(const ColliderDesc& d, const RigidTransform& pose, SimBody* body) {
  if (!Unlocked("AddCollider")) return nullptr;
  std::string why;
  if (!CheckShape(d.shape, why)) {
    LogError("<PHYSICS> collider '{}' refused: {}", d.name, why);
    return nullptr;
  }
  if (!Finite(pose.position) || !Finite(pose.rotation)) {
    LogError("<PHYSICS> collider '{}' refused: its pose is not finite", d.name);
    return nullptr;
  }
  auto c = std::unique_ptr<SimCollider>(new SimCollider());
  c->space_ = this;
  c->id_ = nextId_++;
  c->user_ = d.user;
  c->name_ = d.name;
  c->layer_ = d.layer;
  c->trigger_ = d.trigger;
  c->friction_ = d.friction;
  c->bounciness_ = d.bounciness;
  c->spec_ = d.shape;
  c->local_ = {pose.position, glm::normalize(pose.rotation)};
  c->body_ = body;
  c->BuildShape();
  SimCollider* raw = c.get();
  colliders_.push_back(std::move(c));
  colliderById_[raw->id_] = raw;
  ColliderSetsChanged();
  if (body && !raw->trigger_) {
    body->solids_.push_back(raw);
    body->Rebuild();
  } else {
    if (body) body->triggers_.push_back(raw);
    AddObject(raw);
    if (!body)
      WakeAround(Glm(raw->object_->getBroadphaseHandle()->m_aabbMin),
                 Glm(raw->object_->getBroadphaseHandle()->m_aabbMax));
  }
  return raw;
}

void Space::RemoveCollider(SimCollider* c) {
  if (!Unlocked("RemoveCollider")) return;
  if (!c) return;
  SimBody* body = c->body_;
  if (c->object_) {
    RemoveObject(c);
    if (body) std::erase(body->triggers_, c);
  } else if (body) {
    std::erase(body->solids_, c);
    body->Rebuild();  // lets go of the shape before it is freed below
  }
  colliderById_.erase(c->id_);
  std::erase_if(colliders_, [&](const auto& p) { return p.get() == c; });
  ColliderSetsChanged();
}

void Space::SetColliderBody(SimCollider* c, SimBody* body, const RigidTransform& pose) {
  if (!Unlocked("SetColliderBody")) return;
  if (!c || !Finite(pose.position) || !Finite(pose.rotation)) return;
  ColliderSetsChanged();
  SimBody* old = c->body_;
  if (c->object_) {
    RemoveObject(c);
    c->object_.reset();
    if (old) std::erase(old->triggers_, c);
  } else if (old) {
    std::erase(old->solids_, c);
  }
  const bool rebuildOld = old && old != body && !c->trigger_;
  std::unique_ptr<btCollisionShape> oldShape = std::move(c->shape_);
  c->body_ = body;
  c->local_ = {pose.position, glm::normalize(pose.rotation)};
  c->childIndex_ = -1;
  c->BuildShape();
  if (rebuildOld) old->Rebuild();
  if (body && !c->trigger_) {
    body->solids_.push_back(c);
    body->Rebuild();
  } else {
    if (body) body->triggers_.push_back(c);
    AddObject(c);
  }
}

void Space::SetColliderPose(SimCollider* c, const RigidTransform& pose) {
  if (!c || !Finite(pose.position) || !Finite(pose.rotation)) return;
  c->local_ = {pose.position, glm::normalize(pose.rotation)};
  if (c->body_) {
    if (c->trigger_)
      c->body_->PlaceTriggers();
    else
      c->body_->Rebuild();
    return;
  }
  btBroadphaseProxy* proxy = c->object_->getBroadphaseHandle();
  const vec3 oldMin = Glm(proxy->m_aabbMin), oldMax = Glm(proxy->m_aabbMax);
  c->object_->setWorldTransform(Bt(c->local_));
  world_->updateSingleAabb(c->object_.get());
  // Whatever rested on it, or now stands in its way, must wake to notice.
  WakeAround(glm::min(oldMin, Glm(proxy->m_aabbMin)), glm::max(oldMax, Glm(proxy->m_aabbMax)));
}

void Space::SetColliderLayer(SimCollider* c, int layer) {
  if (!c || c->layer_ == layer) return;
  c->layer_ = layer;
  ColliderSetsChanged();
  if (c->object_) RemoveObject(c), AddObject(c);
}

void Space::SetColliderMaterial(SimCollider* c, float friction, float bounciness) {
  if (!c) return;
  c->friction_ = friction;
  c->bounciness_ = bounciness;
  if (c->object_) {
    c->object_->setFriction(friction);
    c->object_->setRestitution(bounciness);
  } else if (c->body_ && !c->body_->solids_.empty() && c->body_->solids_[0] == c) {
    c->body_->body_->setFriction(friction);
    c->body_->body_->setRestitution(bounciness);
  }
}

bool Space::SetColliderShape(SimCollider* c, const ShapeSpec& shape) {
  if (!Unlocked("SetColliderShape")) return false;
  std::string why;
  if (!c) return false;
  if (!CheckShape(shape, why)) {
    LogError("<PHYSICS> collider '{}': new shape refused: {}", c->name_, why);
    return false;
  }
  c->spec_ = shape;
  SetColliderBody(c, c->body_, c->local_);  // takes it out and puts it back with the new shape
  return true;
}

void Space::SetColliderTrigger(SimCollider* c, bool trigger) {
  if (!Unlocked("SetColliderTrigger")) return;
  if (!c || c->trigger_ == trigger) return;
  SimBody* body = c->body_;
  const RigidTransform pose = c->local_;
  SetColliderBody(c, nullptr, body ? body->pose() * pose : pose);
  c->trigger_ = trigger;
  SetColliderBody(c, body, pose);
}

SimCollider* Space::FindCollider(uint64_t id) const {
  auto it = colliderById_.find(id);
  return it == colliderById_.end() ? nullptr : it->second;
}

SimHinge* Space::AddHinge(const HingeDesc& d) {
  if (!Unlocked("AddHinge")) return nullptr;
  if (!d.body || d.body == d.connected) return nullptr;
  if (!Finite(d.anchor) || !Finite(d.axis) || glm::length(d.axis) == 0) {
    LogError("<PHYSICS> hinge refused: anchor and axis must be finite and the axis non-zero");
    return nullptr;
  }
  auto h = std::unique_ptr<SimHinge>(new SimHinge());
  h->space_ = this;
  h->id_ = nextId_++;
  h->user_ = d.user;
  h->desc_ = d;
  h->frameA_ = {d.anchor, glm::rotation(vec3(0, 0, 1), glm::normalize(d.axis))};
  const RigidTransform world = d.body->pose() * h->frameA_;
  h->frameB_ = d.connected ? Inverse(d.connected->pose()) * world : world;
  h->Build();
  d.body->hinges_.push_back(h.get());
  if (d.connected) d.connected->hinges_.push_back(h.get());
  hinges_.push_back(std::move(h));
  return hinges_.back().get();
}

void Space::RemoveHinge(SimHinge* h) {
  if (!Unlocked("RemoveHinge")) return;
  if (!h) return;
  if (h->inWorld_) world_->removeConstraint(h->constraint_.get());
  std::erase(h->desc_.body->hinges_, h);
  if (h->desc_.connected) std::erase(h->desc_.connected->hinges_, h);
  std::erase_if(hinges_, [&](const auto& p) { return p.get() == h; });
}

ProxyOwner* Space::OwnerOf(const btCollisionObject* object) {
  return physics::OwnerOf(object);
}

SimHinge* Space::FindHinge(uint64_t id) const {
  for (auto& h : hinges_)
    if (h->id_ == id) return h.get();
  return nullptr;
}

int Space::AddPreSubstep(SubstepFn fn) {
  preSubsteps_.emplace_back(nextSubstepHandle_, std::move(fn));
  return nextSubstepHandle_++;
}

void Space::RemovePreSubstep(int handle) {
  for (auto& [h, fn] : preSubsteps_)
    if (h == handle) fn = nullptr;  // dropped after the step: it may be running now
}

void Space::PreTick(btDynamicsWorld* world, float h) {
  auto* self = static_cast<Space*>(world->getWorldUserInfo());
  for (size_t i = 0; i < self->preSubsteps_.size(); ++i)
    if (self->preSubsteps_[i].second) self->preSubsteps_[i].second(*world, h);
}

void Space::PostTick(btDynamicsWorld* world, float h) {
  auto* self = static_cast<Space*>(world->getWorldUserInfo());
  self->ScanContacts();
  for (auto& hinge : self->hinges_) hinge->Accumulate(h);
}

bool Space::Unlocked(const char* call) const {
  return HOP_ASSERT(!stepping_,
                    "Space::{} inside a physics step would change the world Bullet is stepping: "
                    "ask for it with Space::AfterStep, which runs once the step is over",
                    call);
}

void Space::AfterStep(std::function<void()> work) {
  if (stepping_)
    afterStep_.push_back(std::move(work));
  else
    work();
}

void Space::Step(float dt) {
  if (!HOP_ASSERT(!stepping_, "Space::Step inside a physics step")) return;
  stepping_ = true;
  events_ = StepEvents{};
  ++stepIndex_;
  const int n = settings_.substeps;
  const float h = dt / static_cast<float>(n);
  for (auto& b : bodies_) b->BeginStep(dt, n);
  for (int k = 0; k < n; ++k) {
    for (auto& b : bodies_) b->BeginSubstep(k, n, h);
    // One Bullet call per substep (not stepSimulation(dt, n, h)): its time accumulator
    // would sometimes give n-1 or n+1 substeps, and it clears forces only at the end.
    world_->stepSimulation(h, 0, h);
  }
  for (auto& b : bodies_) b->EndStep(dt);
  world_->updateAabbs();  // queries between steps see bodies where they ended
  ScanTriggers();
  FinishPairs();
  FinishHinges(dt);
  std::erase_if(preSubsteps_, [](const auto& p) { return !p.second; });
  stepping_ = false;
  // In the order asked for; work that asks for more runs it too.
  for (size_t i = 0; i < afterStep_.size(); ++i) {
    auto work = std::move(afterStep_[i]);
    work();
  }
  afterStep_.clear();
}

}  // namespace hop::physics
