/*
 * Drives one rigid body through a simulation step and keeps its Bullet counterpart in line with
 * the settings made on it. Bullet places a body by its centre of mass and principal axes, so poses
 * are multiplied by principal_ on the way in and by fromPrincipal_ on the way out. Forces,
 * impulses and moves are stored when requested and take effect in BeginStep and then BeginSubstep,
 * and EndStep closes the step with drag and a check for broken numbers. Changes to mass, flags or
 * shape go through ApplyMassProps, Readd or Rebuild, the last two taking the body out of the world
 * and putting it back.
 */
#define GLM_ENABLE_EXPERIMENTAL
#include "platform/physics/SimObjects.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/physics/SpaceInternal.h"

namespace hop::physics {

SimBody::~SimBody() = default;

// A multiplier that zeroes the frozen axes: with FreezePositionY it is (1, 0, 1), so a velocity of
// (3, 4, 5) becomes (3, 0, 5).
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

namespace {

// A transform's bits: two transforms with the same bits give the same pose (equal values may
// not: -0 and +0).
static_assert(sizeof(btScalar) == sizeof(float));
// Three floats of the origin, then three of each basis row. A btVector3 carries a fourth float
// that is no part of the pose, so it is left out of the key.
std::array<float, 12> Bits(const btTransform& t) {
  std::array<float, 12> a;
  std::memcpy(a.data(), static_cast<const btScalar*>(t.getOrigin()), 3 * sizeof(float));
  for (int r = 0; r < 3; ++r)
    std::memcpy(a.data() + 3 * (r + 1), static_cast<const btScalar*>(t.getBasis()[r]),
                3 * sizeof(float));
  return a;
}

}  // namespace

// Recomputed only when the bits of Bullet's transform differ from those of the last call, so a
// body that has not moved returns exactly the same pose each time.
RigidTransform SimBody::pose() const {
  const btTransform& t = body_->getWorldTransform();
  const std::array<float, 12> bits = Bits(t);
  if (!poseCached_ || std::memcmp(bits.data(), poseOf_.data(), sizeof bits) != 0) {
    poseOf_ = bits;
    poseCache_ = Glm(t) * fromPrincipal_;
    poseCached_ = true;
  }
  return poseCache_;
}

glm::vec3 SimBody::worldCenterOfMass() const {
  return Glm(body_->getWorldTransform().getOrigin());
}

// Takes the centre-of-mass transform, not the object's pose. With resetMotion Bullet's
// interpolation state jumps along with the body; without it only the transform changes, and the
// world inertia tensor must be refreshed by hand because it depends on the orientation.
void SimBody::SetComTransform(const btTransform& t, bool resetMotion) {
  if (resetMotion) {
    body_->setCenterOfMassTransform(t);
  } else {
    body_->setWorldTransform(t);
    body_->updateInertiaTensor();
  }
  // A body outside the world has no broadphase entry to update.
  if (body_->getBroadphaseHandle()) space_->world_->updateSingleAabb(body_.get());
  PlaceTriggers();
}

// Triggers are collision objects of their own, not children of the body's shape, so Bullet does
// not carry them along. Whatever moves the body has to call this afterwards.
void SimBody::PlaceTriggers() {
  for (SimCollider* t : triggers_) {
    t->object_->setWorldTransform(body_->getWorldTransform() *
                                  Bt(fromPrincipal_ * t->local_));
    if (t->object_->getBroadphaseHandle()) space_->world_->updateSingleAabb(t->object_.get());
  }
}

bool SimBody::Teleport(const RigidTransform& p) {
  if (!Finite(p.position) || !Finite(p.rotation)) return false;
  RigidTransform q = p;
  q.rotation = glm::normalize(q.rotation);
  SetComTransform(Bt(q) * Bt(principal_), true);
  // Without this, a failure in the next EndStep would throw the body back to where it was before
  // the teleport.
  lastGood_ = q;
  WakeUp();
  return true;
}

// Only records the target. BeginStep applies it, so of several calls before a step the last one
// wins.
bool SimBody::MovePosition(glm::vec3 p) {
  if (!Finite(p)) return false;
  movePosition_ = p;
  WakeUp();
  return true;
}

bool SimBody::MoveRotation(glm::quat q) {
  // A quaternion of length zero has no direction to normalize.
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

// The result tells whether the input was finite, not whether it was used: a kinematic body ignores
// the value and still returns true.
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

// Force and Acceleration act through all substeps of the next step and are cleared in EndStep;
// Impulse and VelocityChange are spent once in BeginStep. At 2 kg, a Force of 10 over 0.02 s adds
// 0.1 m/s, an Impulse of 10 adds 5 m/s. Calls add up, and a zero vector does not wake the body.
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
  // For an unchanged shape inertia is proportional to mass, so going from 2 to 6 kg triples it.
  // This has to run before mass_ is overwritten; a tensor set by hand stays as it is.
  if (!inertiaFixed_) inertia_ *= kg / mass_;
  mass_ = kg;
  ApplyMassProps();
  return true;
}

// The diagonal is in the body's principal frame. It survives later calls of SetMass and Rebuild
// until ResetInertiaTensor gives it up.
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
  // A sleeping body would otherwise stay hanging after gravity is switched on.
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
  // The factors act on later changes of velocity, not on what the body already has, so motion
  // along a newly frozen axis is removed here.
  body_->setLinearVelocity(body_->getLinearVelocity() * Bt(LinearFactor()));
  body_->setAngularVelocity(body_->getAngularVelocity() * Bt(AngularFactor()));
}

void SimBody::SetLayer(int layer) {
  if (layer_ == layer) return;
  layer_ = layer;
  // Bullet takes the group and mask when a body is added, so a new layer needs a new entry.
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
  // Bodies that may not sleep keep DISABLE_DEACTIVATION; for the others this also restarts the
  // sleep timer.
  if (!kinematic_ && body_->getActivationState() != DISABLE_DEACTIVATION) body_->activate(true);
}

void SimBody::ApplyMassProps() {
  int flags = body_->getCollisionFlags();
  if (kinematic_) {
    // Mass 0 makes Bullet mark the body static, so the flags are written after it, with the static
    // bit removed and the kinematic one set. mass_ and inertia_ keep their values for the way
    // back.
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
  // The flag keeps the world from writing its own gravity into a body that has gravity turned off.
  const int rbFlags = body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
  body_->setFlags(useGravity_ ? rbFlags : rbFlags | BT_DISABLE_WORLD_GRAVITY);
  body_->setGravity(useGravity_ ? Bt(space_->settings_.gravity) : btVector3(0, 0, 0));
  body_->updateInertiaTensor();
}

// The hinges leave before the body and come back after it, since Build adds a hinge only if its
// bodies are in the world. Hinges that were out stay out, but the body itself ends up in the world
// even if it was not there before.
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
  // Read before SetPrincipal changes the frame. Putting it back at the end keeps the object in
  // place while its centre of mass moves.
  const RigidTransform origin = pose();
  btDiscreteDynamicsWorld& w = *space_->world_;
  const bool inWorld = body_->isInWorld();
  if (inWorld) w.removeRigidBody(body_.get());

  std::unique_ptr<btCollisionShape> compound;
  btCollisionShape* shape = emptyShape_.get();
  // With no solids there is no shape to take inertia from; mass / 6 is that of a solid cube with 1
  // m sides.
  glm::vec3 inertia(mass_ / 6);
  if (solids_.size() == 1) {
    // A lone solid's own frame serves as the principal frame, so its shape is used directly,
    // without a compound.
    SetPrincipal(solids_[0]->local_);
    solids_[0]->childIndex_ = 0;
    shape = solids_[0]->shape_.get();
    btVector3 i;
    shape->calculateLocalInertia(mass_, i);
    inertia = Glm(i);
  } else if (solids_.size() > 1) {
    // A temporary in the object's frame, needed just to find the centre of mass and principal
    // axes. Masses go by volume: 10 kg over 1 and 3 m³ gives 2.5 and 7.5 kg.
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
    SetPrincipal(Glm(principal));
    inertia = Glm(i);
    // The compound that stays has its children moved into the principal frame. It points to the
    // colliders' shapes without owning them.
    auto shifted = std::make_unique<btCompoundShape>(false, static_cast<int>(solids_.size()));
    for (size_t k = 0; k < solids_.size(); ++k) {
      shifted->addChildShape(Bt(fromPrincipal_ * solids_[k]->local_),
                             solids_[k]->shape_.get());
      solids_[k]->childIndex_ = static_cast<int>(k);
    }
    shape = shifted.get();
    compound = std::move(shifted);
  } else {
    SetPrincipal(RigidTransform{});
  }
  // Bullet reads an inertia of zero as an axis that cannot turn, hence the floor.
  if (!inertiaFixed_) inertia_ = glm::max(inertia, vec3(1e-6f));
  // The body gets its new shape before the assignment below frees the old compound, which it may
  // still point to.
  body_->setCollisionShape(shape);
  compound_ = std::move(compound);
  if (!solids_.empty()) {
    // Bullet keeps one friction and one restitution per body, so the first solid speaks for the
    // rest.
    body_->setFriction(solids_[0]->friction_);
    body_->setRestitution(solids_[0]->bounciness_);
  }
  SetComTransform(Bt(origin) * Bt(principal_), false);
  if (inWorld) {
    ApplyMassProps();
    w.addRigidBody(body_.get(), space_->Group(layer_), space_->Mask(layer_));
    body_->setGravity(useGravity_ ? Bt(space_->settings_.gravity) : btVector3(0, 0, 0));
  }
  // Hinge frames are stored relative to the principal frame, which may just have changed.
  for (SimHinge* h : hinges_) h->Build();
}

// Runs once, before the substeps. A kinematic body gets a sweep to spread over them; a dynamic one
// jumps to its target at once and keeps its velocity.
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
    // The speed the move implies: 0.1 m in a step of 0.02 s is 5 m/s.
    preVelocity_ = sweeping_ ? (sweepTo_.position - sweepFrom_.position) / dt : vec3(0);
  } else {
    if (movePosition_ || moveRotation_) {
      const RigidTransform to{movePosition_.value_or(previous_.position),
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
  // One-time requests end here; force_, accel_ and their angular partners must last until EndStep.
  impulse_ = deltaV_ = angImpulse_ = deltaW_ = vec3(0);
}

void SimBody::BeginSubstep(int k, int n, float h) {
  if (kinematic_) {
    if (!sweeping_) return;
    // k counts from 0, so four substeps reach 0.25, 0.5, 0.75 and 1 of the way.
    const float t = static_cast<float>(k + 1) / static_cast<float>(n);
    const RigidTransform p{glm::mix(sweepFrom_.position, sweepTo_.position, t),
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
  // Taken before this substep's forces are added.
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
      // Sets the exact target, free of rounding left by the interpolation.
      body_->setWorldTransform(Bt(sweepTo_) * Bt(principal_));
      sweeping_ = false;
    }
  } else if (body_->isActive()) {
    // Dividing instead of subtracting means a large drag cannot reverse the motion: with dt 0.02,
    // drag 1 keeps about 98% of the speed and drag 100 a third.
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
  // Reached only with finite numbers, so lastGood_ can serve the recovery above. A sleeping body
  // has not moved and needs no new one.
  if (body_->isActive()) lastGood_ = pose();
}

}  // namespace hop::physics
