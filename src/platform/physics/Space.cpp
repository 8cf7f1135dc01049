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

namespace hop::physics {
namespace {

using glm::vec3;

// Marks collision objects that carry our ProxyOwner (the puppet may add objects of its own).
constexpr int kOwnerTag = 0x48505953;
// Contacts closer than this begin a collision; Bullet keeps them until 2 cm apart, which
// gives the begin/end test its hysteresis.
constexpr float kTouchSlop = 0.005f;
// "No length limit" for the broadphase walk.
constexpr float kFarDistance = 1e5f;

btVector3 Bt(vec3 v) {
  return {v.x, v.y, v.z};
}
vec3 Glm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion Bt(glm::quat q) {
  return {q.x, q.y, q.z, q.w};
}
glm::quat Glm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
btTransform Bt(const Pose& p) {
  return btTransform(Bt(p.rotation), Bt(p.position));
}
Pose ToPose(const btTransform& t) {
  return {Glm(t.getOrigin()), Glm(t.getRotation())};
}

Pose Compose(const Pose& a, const Pose& b) {
  return {a.position + a.rotation * b.position, a.rotation * b.rotation};
}
Pose Inverse(const Pose& a) {
  const glm::quat inv = glm::inverse(a.rotation);
  return {-(inv * a.position), inv};
}

bool Finite(vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(glm::quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool Finite(const btVector3& v) {
  return Finite(Glm(v));
}
bool Zero(vec3 v) {
  return v.x == 0 && v.y == 0 && v.z == 0;
}

ProxyOwner* OwnerOf(const btCollisionObject* o) {
  return o && o->getUserIndex3() == kOwnerTag ? static_cast<ProxyOwner*>(o->getUserPointer())
                                              : nullptr;
}

btScalar MeanFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar MeanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// The collider a contact point belongs to: the object's own, or the body's child `index`.
SimCollider* ColliderAt(const ProxyOwner* o, int index) {
  if (o->collider) return o->collider;
  const auto& solids = o->body->solids();
  if (solids.empty()) return nullptr;
  return solids.size() > 1 && index >= 0 && index < static_cast<int>(solids.size()) ? solids[index]
                                                                                    : solids[0];
}

bool IsTrigger(const ProxyOwner* o) {
  return o->collider && o->collider->isTrigger();
}

glm::mat3 Basis(const btTransform& t) {
  glm::mat3 m;
  const btMatrix3x3& b = t.getBasis();
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m[col][row] = b[row][col];
  return m;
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

// ---- shapes ----

bool CheckShape(const ShapeSpec& s, std::string& why) {
  auto positive = [&](float v, const char* what) {
    if (std::isfinite(v) && v > 0) return true;
    why = fmt::format("{} must be a positive number, not {}", what, v);
    return false;
  };
  switch (s.kind) {
    case ShapeKind::box:
      return positive(s.halfExtents.x * 2, "size.x") && positive(s.halfExtents.y * 2, "size.y") &&
             positive(s.halfExtents.z * 2, "size.z");
    case ShapeKind::sphere:
      return positive(s.radius, "radius");
    case ShapeKind::capsule:
      if (s.axis < 0 || s.axis > 2) return why = "direction must be 0, 1 or 2", false;
      return positive(s.radius, "radius") && positive(s.height, "height");
    case ShapeKind::convexHull:
    case ShapeKind::triangleMesh:
      break;
  }
  for (const vec3& v : s.vertices)
    if (!Finite(v)) return why = "a mesh vertex is not finite", false;
  if (s.kind == ShapeKind::convexHull) {
    if (s.vertices.size() < 4) return why = "a convex mesh needs at least 4 vertices", false;
    return true;
  }
  if (s.indices.empty() || s.indices.size() % 3 != 0)
    return why = "a mesh needs whole triangles", false;
  for (uint32_t i : s.indices)
    if (i >= s.vertices.size())
      return why = fmt::format("triangle index {} has no vertex", i), false;
  return true;
}

float ShapeVolume(const ShapeSpec& s) {
  constexpr float kPi = 3.14159265f;
  switch (s.kind) {
    case ShapeKind::box:
      return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ShapeKind::sphere:
      return 4.0f / 3 * kPi * s.radius * s.radius * s.radius;
    case ShapeKind::capsule: {
      const float cylinder = std::max(0.0f, s.height - 2 * s.radius);
      return kPi * s.radius * s.radius * cylinder + 4.0f / 3 * kPi * s.radius * s.radius * s.radius;
    }
    case ShapeKind::convexHull:
    case ShapeKind::triangleMesh: {
      if (s.vertices.empty()) return 0;
      vec3 lo = s.vertices[0], hi = s.vertices[0];
      for (const vec3& v : s.vertices) lo = glm::min(lo, v), hi = glm::max(hi, v);
      const vec3 d = glm::max(hi - lo, vec3(1e-3f));
      return d.x * d.y * d.z;
    }
  }
  return 0;
}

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
      box->setMargin(std::min(0.04f, 0.2f * smallest));
      shape_ = std::move(box);
      return;
    }
    case ShapeKind::sphere:
      shape_ = std::make_unique<btSphereShape>(spec_.radius);
      return;
    case ShapeKind::capsule: {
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
    for (const vec3& v : spec_.vertices) hull->addPoint(Bt(v), false);
    hull->recalcLocalAabb();
    hull->setMargin(0.01f);
    shape_ = std::move(hull);
    return;
  }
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
  return b.body_->getWorldTransform() * Bt(Compose(Inverse(b.principal_), local_));
}

Pose SimCollider::worldPose() const {
  if (!body_) return local_;
  return Compose(body_->pose(), local_);
}

// ---- bodies ----

SimBody::~SimBody() = default;

glm::vec3 SimBody::LinearFactor() const {
  return {Has(constraints_, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
          Has(constraints_, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
          Has(constraints_, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}
glm::vec3 SimBody::AngularFactor() const {
  return {Has(constraints_, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
          Has(constraints_, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
          Has(constraints_, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

Pose SimBody::pose() const {
  return Compose(ToPose(body_->getWorldTransform()), Inverse(principal_));
}

glm::vec3 SimBody::worldCenterOfMass() const {
  return Glm(body_->getWorldTransform().getOrigin());
}

void SimBody::SetComTransform(const btTransform& t, bool resetMotion) {
  if (resetMotion) {
    body_->setCenterOfMassTransform(t);
  } else {
    body_->setWorldTransform(t);
    body_->updateInertiaTensor();
  }
  if (body_->getBroadphaseHandle()) space_->world_->updateSingleAabb(body_.get());
  PlaceTriggers();
}

void SimBody::PlaceTriggers() {
  for (SimCollider* t : triggers_) {
    t->object_->setWorldTransform(body_->getWorldTransform() *
                                  Bt(Compose(Inverse(principal_), t->local_)));
    if (t->object_->getBroadphaseHandle()) space_->world_->updateSingleAabb(t->object_.get());
  }
}

bool SimBody::Teleport(const Pose& p) {
  if (!Finite(p.position) || !Finite(p.rotation)) return false;
  Pose q = p;
  q.rotation = glm::normalize(q.rotation);
  SetComTransform(Bt(q) * Bt(principal_), true);
  lastGood_ = q;
  WakeUp();
  return true;
}

bool SimBody::MovePosition(glm::vec3 p) {
  if (!Finite(p)) return false;
  movePosition_ = p;
  WakeUp();
  return true;
}

bool SimBody::MoveRotation(glm::quat q) {
  if (!Finite(q) || glm::length(q) == 0) return false;
  moveRotation_ = glm::normalize(q);
  WakeUp();
  return true;
}

glm::vec3 SimBody::velocity() const {
  return Glm(body_->getLinearVelocity());
}
glm::vec3 SimBody::angularVelocity() const {
  return Glm(body_->getAngularVelocity());
}

bool SimBody::SetVelocity(glm::vec3 v) {
  if (!Finite(v)) return false;
  if (kinematic_) return true;  // a kinematic body's motion comes from its moves
  body_->setLinearVelocity(Bt(v * LinearFactor()));
  WakeUp();
  return true;
}

bool SimBody::SetAngularVelocity(glm::vec3 w) {
  if (!Finite(w)) return false;
  if (kinematic_) return true;
  body_->setAngularVelocity(Bt(w * AngularFactor()));
  WakeUp();
  return true;
}

bool SimBody::AddForce(glm::vec3 f, ForceMode mode) {
  if (!Finite(f)) return false;
  if (kinematic_ || Zero(f)) return true;
  switch (mode) {
    case ForceMode::Force:
      force_ += f;
      break;
    case ForceMode::Acceleration:
      accel_ += f;
      break;
    case ForceMode::Impulse:
      impulse_ += f;
      break;
    case ForceMode::VelocityChange:
      deltaV_ += f;
      break;
  }
  WakeUp();
  return true;
}

bool SimBody::AddTorque(glm::vec3 t, ForceMode mode) {
  if (!Finite(t)) return false;
  if (kinematic_ || Zero(t)) return true;
  switch (mode) {
    case ForceMode::Force:
      torque_ += t;
      break;
    case ForceMode::Acceleration:
      angAccel_ += t;
      break;
    case ForceMode::Impulse:
      angImpulse_ += t;
      break;
    case ForceMode::VelocityChange:
      deltaW_ += t;
      break;
  }
  WakeUp();
  return true;
}

bool SimBody::SetMass(float kg) {
  if (!std::isfinite(kg) || kg <= 0) return false;
  if (!inertiaFixed_) inertia_ *= kg / mass_;
  mass_ = kg;
  ApplyMassProps();
  return true;
}

bool SimBody::SetInertiaTensor(glm::vec3 diagonal) {
  if (!Finite(diagonal) || diagonal.x <= 0 || diagonal.y <= 0 || diagonal.z <= 0) return false;
  inertia_ = diagonal;
  inertiaFixed_ = true;
  ApplyMassProps();
  return true;
}

void SimBody::ResetInertiaTensor() {
  inertiaFixed_ = false;
  Rebuild();
}

void SimBody::SetUseGravity(bool on) {
  if (useGravity_ == on) return;
  useGravity_ = on;
  ApplyMassProps();
  WakeUp();
}

void SimBody::SetKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  sweeping_ = false;
  Readd();  // the pair filter depends on it
}

void SimBody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  ApplyMassProps();
  body_->setLinearVelocity(body_->getLinearVelocity() * Bt(LinearFactor()));
  body_->setAngularVelocity(body_->getAngularVelocity() * Bt(AngularFactor()));
}

void SimBody::SetLayer(int layer) {
  if (layer_ == layer) return;
  layer_ = layer;
  Readd();
}

void SimBody::SetCanSleep(bool on) {
  canSleep_ = on;
  ApplyMassProps();
}

bool SimBody::IsSleeping() const {
  return body_->getActivationState() == ISLAND_SLEEPING;
}

void SimBody::WakeUp() {
  if (!kinematic_ && body_->getActivationState() != DISABLE_DEACTIVATION) body_->activate(true);
}

void SimBody::ApplyMassProps() {
  int flags = body_->getCollisionFlags();
  if (kinematic_) {
    body_->setMassProps(0, btVector3(0, 0, 0));
    body_->setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    body_->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body_->setMassProps(mass_, Bt(inertia_));
    body_->setCollisionFlags(
        flags & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
    if (!canSleep_)
      body_->forceActivationState(DISABLE_DEACTIVATION);
    else if (body_->getActivationState() == DISABLE_DEACTIVATION)
      body_->forceActivationState(ACTIVE_TAG);
  }
  body_->setLinearFactor(Bt(LinearFactor()));
  body_->setAngularFactor(Bt(AngularFactor()));
  const int rbFlags = body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
  body_->setFlags(useGravity_ ? rbFlags : rbFlags | BT_DISABLE_WORLD_GRAVITY);
  body_->setGravity(useGravity_ ? Bt(space_->settings_.gravity) : btVector3(0, 0, 0));
  body_->updateInertiaTensor();
}

void SimBody::Readd() {
  btDiscreteDynamicsWorld& w = *space_->world_;
  std::vector<SimHinge*> live;
  for (SimHinge* h : hinges_) {
    if (!h->inWorld_) continue;
    w.removeConstraint(h->constraint_.get());
    h->inWorld_ = false;
    live.push_back(h);
  }
  if (body_->isInWorld()) w.removeRigidBody(body_.get());
  ApplyMassProps();
  w.addRigidBody(body_.get(), space_->Group(layer_), space_->Mask(layer_));
  // Adding a body resets its gravity from the world's.
  body_->setGravity(useGravity_ ? Bt(space_->settings_.gravity) : btVector3(0, 0, 0));
  for (SimHinge* h : live) h->Build();
}

void SimBody::Rebuild() {
  const Pose origin = pose();
  btDiscreteDynamicsWorld& w = *space_->world_;
  const bool inWorld = body_->isInWorld();
  if (inWorld) w.removeRigidBody(body_.get());

  std::unique_ptr<btCollisionShape> compound;
  btCollisionShape* shape = emptyShape_.get();
  glm::vec3 inertia(mass_ / 6);
  if (solids_.size() == 1) {
    principal_ = solids_[0]->local_;
    solids_[0]->childIndex_ = 0;
    shape = solids_[0]->shape_.get();
    btVector3 i;
    shape->calculateLocalInertia(mass_, i);
    inertia = Glm(i);
  } else if (solids_.size() > 1) {
    btCompoundShape placed(false, static_cast<int>(solids_.size()));
    std::vector<btScalar> masses;
    float volume = 0;
    for (SimCollider* c : solids_) volume += ShapeVolume(c->spec_);
    for (SimCollider* c : solids_) {
      placed.addChildShape(Bt(c->local_), c->shape_.get());
      masses.push_back(mass_ * ShapeVolume(c->spec_) / volume);
    }
    btTransform principal;
    btVector3 i;
    placed.calculatePrincipalAxisTransform(masses.data(), principal, i);
    principal_ = ToPose(principal);
    inertia = Glm(i);
    auto shifted = std::make_unique<btCompoundShape>(false, static_cast<int>(solids_.size()));
    for (size_t k = 0; k < solids_.size(); ++k) {
      shifted->addChildShape(Bt(Compose(Inverse(principal_), solids_[k]->local_)),
                             solids_[k]->shape_.get());
      solids_[k]->childIndex_ = static_cast<int>(k);
    }
    shape = shifted.get();
    compound = std::move(shifted);
  } else {
    principal_ = Pose{};
  }
  if (!inertiaFixed_) inertia_ = glm::max(inertia, vec3(1e-6f));
  body_->setCollisionShape(shape);
  compound_ = std::move(compound);
  if (!solids_.empty()) {
    body_->setFriction(solids_[0]->friction_);
    body_->setRestitution(solids_[0]->bounciness_);
  }
  SetComTransform(Bt(origin) * Bt(principal_), false);
  if (inWorld) {
    ApplyMassProps();
    w.addRigidBody(body_.get(), space_->Group(layer_), space_->Mask(layer_));
    body_->setGravity(useGravity_ ? Bt(space_->settings_.gravity) : btVector3(0, 0, 0));
  }
  for (SimHinge* h : hinges_) h->Build();
}

void SimBody::BeginStep(float dt, int substeps) {
  (void)substeps;
  previous_ = pose();
  if (kinematic_) {
    sweeping_ = movePosition_ || moveRotation_;
    if (sweeping_) {
      sweepFrom_ = previous_;
      sweepTo_ = {movePosition_.value_or(sweepFrom_.position),
                  moveRotation_.value_or(sweepFrom_.rotation)};
    }
    preVelocity_ = sweeping_ ? (sweepTo_.position - sweepFrom_.position) / dt : vec3(0);
  } else {
    if (movePosition_ || moveRotation_) {
      const Pose to{movePosition_.value_or(previous_.position),
                    moveRotation_.value_or(previous_.rotation)};
      SetComTransform(Bt(to) * Bt(principal_), false);
      body_->setInterpolationWorldTransform(body_->getWorldTransform());
    }
    if (!Zero(impulse_) || !Zero(deltaV_)) {
      const vec3 dv = (impulse_ / mass_ + deltaV_) * LinearFactor();
      body_->setLinearVelocity(body_->getLinearVelocity() + Bt(dv));
    }
    if (!Zero(angImpulse_) || !Zero(deltaW_)) {
      const btVector3 dw = body_->getInvInertiaTensorWorld() * Bt(angImpulse_) + Bt(deltaW_);
      body_->setAngularVelocity(body_->getAngularVelocity() + dw * Bt(AngularFactor()));
    }
  }
  movePosition_.reset();
  moveRotation_.reset();
  impulse_ = deltaV_ = angImpulse_ = deltaW_ = vec3(0);
}

void SimBody::BeginSubstep(int k, int n, float h) {
  if (kinematic_) {
    if (!sweeping_) return;
    const float t = static_cast<float>(k + 1) / static_cast<float>(n);
    const Pose p{glm::mix(sweepFrom_.position, sweepTo_.position, t),
                 glm::slerp(sweepFrom_.rotation, sweepTo_.rotation, t)};
    // Not a teleport: Bullet derives the kinematic velocity from this substep's move.
    body_->setWorldTransform(Bt(p) * Bt(principal_));
    PlaceTriggers();
    return;
  }
  if (!body_->isActive()) {
    preVelocity_ = vec3(0);  // asleep: still
    return;
  }
  preVelocity_ = velocity();
  if (!Zero(force_) || !Zero(accel_))
    body_->setLinearVelocity(body_->getLinearVelocity() +
                             Bt((force_ / mass_ + accel_) * h * LinearFactor()));
  if (!Zero(torque_) || !Zero(angAccel_)) {
    const btVector3 dw = (body_->getInvInertiaTensorWorld() * Bt(torque_) + Bt(angAccel_)) * h;
    body_->setAngularVelocity(body_->getAngularVelocity() + dw * Bt(AngularFactor()));
  }
  if (!triggers_.empty()) PlaceTriggers();
}

void SimBody::EndStep(float dt) {
  force_ = accel_ = torque_ = angAccel_ = vec3(0);
  if (kinematic_) {
    if (sweeping_) {
      body_->setWorldTransform(Bt(sweepTo_) * Bt(principal_));
      sweeping_ = false;
    }
  } else if (body_->isActive()) {
    body_->setLinearVelocity(body_->getLinearVelocity() * (1 / (1 + drag * dt)));
    body_->setAngularVelocity(body_->getAngularVelocity() * (1 / (1 + angularDrag * dt)));
  }
  const btTransform& t = body_->getWorldTransform();
  const bool good = Finite(t.getOrigin()) && Finite(t.getBasis().getRow(0)) &&
                    Finite(t.getBasis().getRow(1)) && Finite(t.getBasis().getRow(2)) &&
                    Finite(body_->getLinearVelocity()) && Finite(body_->getAngularVelocity());
  if (!good) {
    LogError("<PHYSICS> body '{}' left the finite numbers; put back at its last good pose", name_);
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    SetComTransform(Bt(lastGood_) * Bt(principal_), true);
    return;
  }
  if (!triggers_.empty()) PlaceTriggers();
  if (body_->isActive()) lastGood_ = pose();
}

// ---- hinges ----

SimHinge::~SimHinge() = default;

float SimHinge::angle() const {
  return glm::degrees(static_cast<float>(constraint_->getHingeAngle()));
}

void SimHinge::Build() {
  btDiscreteDynamicsWorld& w = *space_->world_;
  if (constraint_ && inWorld_) w.removeConstraint(constraint_.get());
  inWorld_ = false;
  SimBody& a = *desc_.body;
  const btTransform fa = Bt(Compose(Inverse(a.principal_), frameA_));
  btRigidBody& rbB =
      desc_.connected ? desc_.connected->bullet() : btTypedConstraint::getFixedBody();
  const btTransform fb =
      desc_.connected ? Bt(Compose(Inverse(desc_.connected->principal_), frameB_)) : Bt(frameB_);
  constraint_ = std::make_unique<btHingeConstraint>(a.bullet(), rbB, fa, fb, false);
  if (desc_.useLimits)
    constraint_->setLimit(glm::radians(desc_.minAngle), glm::radians(desc_.maxAngle));
  if (!feedback_) feedback_ = std::make_unique<btJointFeedback>();
  constraint_->setJointFeedback(feedback_.get());
  constraint_->enableFeedback(true);
  const bool bodiesIn =
      a.bullet().isInWorld() && (!desc_.connected || desc_.connected->bullet().isInWorld());
  if (!broken_ && bodiesIn) {
    w.addConstraint(constraint_.get(), !desc_.enableCollision);
    inWorld_ = true;
  }
}

void SimHinge::Accumulate(float h) {
  if (!inWorld_ || broken_ || !desc_.body->bullet().isActive()) return;
  const btRigidBody& a = desc_.body->bullet();
  const vec3 force = Glm(feedback_->m_appliedForceBodyA);
  const vec3 torqueAboutCom = Glm(feedback_->m_appliedTorqueBodyA);
  const vec3 pivot = Glm(a.getWorldTransform() * constraint_->getFrameOffsetA().getOrigin());
  const vec3 arm = pivot - Glm(a.getWorldTransform().getOrigin());
  impulse_ += force * h;
  angularImpulse_ += (torqueAboutCom - glm::cross(arm, force)) * h;
}

// ---- the space ----

Space::Space(const PhysicsSettings& settings) : settings_(settings) {
  gCalculateCombinedFrictionCallback = &MeanFriction;
  gCalculateCombinedRestitutionCallback = &MeanRestitution;
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 16384;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 16384;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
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
  settings_.IgnoreLayerCollision(a, b, !collide);
  for (auto& body : bodies_)
    if (body->body_->isInWorld()) body->Readd();
  for (auto& c : colliders_)
    if (c->object_) RemoveObject(c.get()), AddObject(c.get());
}

SimBody* Space::AddBody(const BodyDesc& d) {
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
  Pose start = d.pose;
  if (!Finite(start.position) || !Finite(start.rotation)) start = Pose{};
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
  if (!body) return;
  while (!body->hinges_.empty()) RemoveHinge(body->hinges_.back());  // its own and those held to it
  const Pose origin = body->pose();
  if (body->body_->isInWorld()) world_->removeRigidBody(body->body_.get());
  for (SimCollider* c : std::vector<SimCollider*>(body->solids_))
    SetColliderBody(c, nullptr, Compose(origin, c->local_));
  for (SimCollider* c : std::vector<SimCollider*>(body->triggers_))
    SetColliderBody(c, nullptr, Compose(origin, c->local_));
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

SimCollider* Space::AddCollider(const ColliderDesc& d, const Pose& pose, SimBody* body) {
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
}

void Space::SetColliderBody(SimCollider* c, SimBody* body, const Pose& pose) {
  if (!c || !Finite(pose.position) || !Finite(pose.rotation)) return;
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

void Space::SetColliderPose(SimCollider* c, const Pose& pose) {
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
  if (!c || c->trigger_ == trigger) return;
  SimBody* body = c->body_;
  const Pose pose = c->local_;
  SetColliderBody(c, nullptr, body ? Compose(body->pose(), pose) : pose);
  c->trigger_ = trigger;
  SetColliderBody(c, body, pose);
}

SimCollider* Space::FindCollider(uint64_t id) const {
  auto it = colliderById_.find(id);
  return it == colliderById_.end() ? nullptr : it->second;
}

SimHinge* Space::AddHinge(const HingeDesc& d) {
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
  const Pose world = Compose(d.body->pose(), h->frameA_);
  h->frameB_ = d.connected ? Compose(Inverse(d.connected->pose()), world) : world;
  h->Build();
  d.body->hinges_.push_back(h.get());
  if (d.connected) d.connected->hinges_.push_back(h.get());
  hinges_.push_back(std::move(h));
  return hinges_.back().get();
}

void Space::RemoveHinge(SimHinge* h) {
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

void Space::Step(float dt) {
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
}

size_t Space::PairTable::Home(const PairKey& k) const {
  const uint64_t h = (k.a * 0x9E3779B97F4A7C15ull) ^ (k.b * 0xC2B2AE3D27D4EB4Full);
  return static_cast<size_t>(h ^ (h >> 29)) & (slots_.size() - 1);
}

Space::PairState* Space::PairTable::Find(const PairKey& k) {
  if (slots_.empty()) return nullptr;
  for (size_t i = Home(k);; i = (i + 1) & (slots_.size() - 1)) {
    Slot& s = slots_[i];
    if (s.key.a == 0) return nullptr;
    if (s.key == k) return &s.state;
  }
}

void Space::PairTable::Insert(const PairKey& k, const PairState& st) {
  if ((count_ + 1) * 2 > slots_.size()) {  // at most half full
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    count_ = 0;
    for (Slot& e : old)
      if (e.key.a != 0) Insert(e.key, e.state);
  }
  size_t i = Home(k);
  while (slots_[i].key.a != 0) i = (i + 1) & (slots_.size() - 1);
  slots_[i] = Slot{k, st};
  ++count_;
}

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
  for (int i = 0; i < pairs.size(); ++i) {
    auto* obj0 = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    auto* obj1 = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    const ProxyOwner* o0 = OwnerOf(obj0);
    const ProxyOwner* o1 = OwnerOf(obj1);
    if (!o0 || !o1 || (!IsTrigger(o0) && !IsTrigger(o1))) continue;
    Points cb;
    cb.first = obj0;
    cb.m_closestDistanceThreshold = kTouchSlop;
    world_->contactPairTest(obj0, obj1, cb);
    // Nearest approach of each collider pair (a body's children are tested together).
    std::vector<std::pair<PairKey, float>> found;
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

// ---- queries ----

void Space::VisitCandidates(
    glm::vec3 from, glm::vec3 to, float radius,
    const std::function<void(SimCollider&, const btTransform&)>& visit) const {
  auto visitObject = [&](const btCollisionObject* o) {
    const ProxyOwner* owner = OwnerOf(o);
    if (!owner) return;
    if (owner->collider) {
      visit(*owner->collider, o->getWorldTransform());
      return;
    }
    for (SimCollider* c : owner->body->solids_) visit(*c, c->WorldTransform());
  };
  struct Candidates : btBroadphaseRayCallback {
    std::function<void(const btCollisionObject*)> fn;
    bool process(const btBroadphaseProxy* proxy) override {
      fn(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
  } cb;
  cb.fn = visitObject;
  const btVector3 pad(radius, radius, radius);
  const btVector3 a = Bt(from), b = Bt(to);
  btVector3 dir = b - a;
  const btScalar length = dir.length();
  if (length < 1e-6f) {
    struct Box : btBroadphaseAabbCallback {
      std::function<void(const btCollisionObject*)> fn;
      bool process(const btBroadphaseProxy* proxy) override {
        fn(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
      }
    } box;
    box.fn = visitObject;
    broadphase_->aabbTest(a - pad - btVector3(1e-4f, 1e-4f, 1e-4f),
                          a + pad + btVector3(1e-4f, 1e-4f, 1e-4f), box);
    return;
  }
  dir /= length;
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
  }
  cb.m_lambda_max = length;
  broadphase_->rayTest(a, b, cb, -pad, pad);
}

namespace {

// One collider against a cast given in world space.
std::optional<CastHit> CastCollider(const SimCollider& c, const btTransform& t, const Cast& world,
                                    btCollisionObject* object, const btCollisionShape* shape) {
  const ShapeSpec& s = c.shape();
  if (s.kind == ShapeKind::box || s.kind == ShapeKind::sphere || s.kind == ShapeKind::capsule) {
    const glm::mat3 r = Basis(t);
    const glm::mat3 rt = glm::transpose(r);
    const vec3 p = Glm(t.getOrigin());
    Cast local = world;
    local.origin = rt * (world.origin - p);
    local.dir = rt * world.dir;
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
  float t0 = 0, t1 = std::min(world.maxDistance, kFarDistance);
  for (int i = 0; i < 3; ++i) {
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

btCollisionObject* ObjectOf(const SimCollider& c) {
  return c.body() && !c.isTrigger() ? &c.body()->bullet() : nullptr;
}

}  // namespace

std::optional<QueryHit> Space::Raycast(glm::vec3 origin, glm::vec3 dir, float maxDistance,
                                       LayerMask mask, bool hitTriggers) const {
  const float len = glm::length(dir);
  if (!Finite(origin) || !std::isfinite(len) || len == 0 || std::isnan(maxDistance) ||
      maxDistance < 0)
    return std::nullopt;
  Cast cast{origin, dir / len, maxDistance, 0};
  std::optional<QueryHit> best;
  VisitCandidates(origin, origin + cast.dir * std::min(maxDistance + 0.01f, kFarDistance), 0,
                  [&](SimCollider& c, const btTransform& t) {
                    if (!mask.Contains(c.layer_) || (c.trigger_ && !hitTriggers)) return;
                    btCollisionObject* o = c.object_ ? c.object_.get() : ObjectOf(c);
                    const auto hit = CastCollider(c, t, cast, o, c.shape_.get());
                    if (!hit) return;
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
  if (!Finite(origin) || !std::isfinite(len) || len == 0 || std::isnan(maxDistance) ||
      maxDistance < 0 || !std::isfinite(radius) || radius <= 0)
    return hits;
  Cast cast{origin, dir / len, maxDistance, radius};
  VisitCandidates(
      origin, origin + cast.dir * std::min(maxDistance + 0.01f, kFarDistance), radius,
      [&](SimCollider& c, const btTransform& t) {
        if (!mask.Contains(c.layer_) || (c.trigger_ && !hitTriggers)) return;
        btCollisionObject* o = c.object_ ? c.object_.get() : ObjectOf(c);
        const auto hit = CastCollider(c, t, cast, o, c.shape_.get());
        if (!hit) return;
        for (const QueryHit& h : hits)
          if (h.collider == &c) return;
        hits.push_back({&c, hit->distance, hit->startsInside ? vec3(0) : hit->point, hit->normal});
      });
  std::sort(hits.begin(), hits.end(), [](const QueryHit& a, const QueryHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider->id() < b.collider->id();
  });
  return hits;
}

}  // namespace hop::physics
