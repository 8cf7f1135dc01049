/*
 * Gives access to one simulated body through its component. Nearly all accessors call Apply first,
 * which resolves pending structure and sends changed fields, so a result reflects what was set
 * just before. Without a simulated half, poses come from the transform, velocities read as zero,
 * and forces and moves are ignored. Enabling registers the body with PhysicsWorld, which fills in
 * world_ and sim_; disabling or destroying it clears them.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Space.h"

namespace hop {

HOP_COMPONENT(Rigidbody)

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("constraints", &Rigidbody::constraints)
      .Field("canSleep", &Rigidbody::canSleep)
      .Method("WakeUp", &Rigidbody::WakeUp)
      .Method("ResetInertiaTensor", &Rigidbody::ResetInertiaTensor);
}

namespace {

bool Finite(vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The key holds both path and input name, so each kind of refused input warns once per object path
// rather than on every call.
void Refused(const Rigidbody& rb, const char* what) {
  LogWarningOnce(fmt::format("physics-input-{}-{}", rb.gameObject().path(), what),
                 fmt::format("<PHYSICS> '{}': {} refused (not a finite number)",
                             rb.gameObject().path(), what));
}

}  // namespace

// Unregister clears world_, so after OnDisable, or after the world itself has gone, this does
// nothing.
Rigidbody::~Rigidbody() {
  if (world_) world_->Unregister(*this);
}

// The isfinite tests are needed beside the comparisons: NaN <= 0 is false, so NaN would otherwise
// pass. Zero is allowed for both drags but not for mass.
bool Rigidbody::Validate(std::string& why) const {
  if (!std::isfinite(mass) || mass <= 0)
    return why = fmt::format("mass must be above 0, not {}", mass), false;
  if (!std::isfinite(drag) || drag < 0)
    return why = fmt::format("drag must be 0 or more, not {}", drag), false;
  if (!std::isfinite(angularDrag) || angularDrag < 0)
    return why = fmt::format("angularDrag must be 0 or more, not {}", angularDrag), false;
  return true;
}

void Rigidbody::OnEnable() {
  std::string why;
  if (!Validate(why)) {
    LogError("<PHYSICS> Rigidbody on '{}' refused: {}", gameObject().path(), why);
    // world_ and sim_ stay null, so the component acts as one that is not simulated.
    return;
  }
  if (PhysicsWorld* w = PhysicsWorld::Get()) w->Register(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->Unregister(*this);
}

// Const because getters call it too; applied_ and badFields_ are mutable for that reason. The
// result says whether sim_ may be used, not whether the fields were accepted.
bool Rigidbody::Apply() const {
  if (!sim_) return false;
  // Colliders added or re-parented since the last step are attached first, so mass properties read
  // next include them. Register sets world_ along with sim_, so it is valid here.
  if (world_->structureDirty_) world_->Resolve();
  physics::SimBody& s = *sim_;
  std::string why;
  if (!Validate(why)) {
    // Warns once per spell of bad fields: the flag is cleared when they validate again. Meanwhile
    // the body runs on with the last good values, hence the true below.
    if (!badFields_)
      LogWarning("<PHYSICS> Rigidbody on '{}' ignores its new fields: {}", gameObject().path(),
                 why);
    badFields_ = true;
    return true;
  }
  badFields_ = false;
  // Plain members, written every time; the fields below go through setters and are sent only when
  // they differ from applied_.
  s.drag = drag;
  s.angularDrag = angularDrag;
  Applied& a = applied_;
  if (mass != a.mass) s.SetMass(mass), a.mass = mass;
  if (useGravity != a.useGravity) s.SetUseGravity(useGravity), a.useGravity = useGravity;
  if (isKinematic != a.isKinematic) s.SetKinematic(isKinematic), a.isKinematic = isKinematic;
  if (constraints != a.constraints) s.SetConstraints(constraints), a.constraints = constraints;
  if (canSleep != a.canSleep) s.SetCanSleep(canSleep), a.canSleep = canSleep;
  if (gameObject().layer != a.layer) s.SetLayer(gameObject().layer), a.layer = gameObject().layer;
  return true;
}

vec3 Rigidbody::position() const {
  return Apply() ? sim_->pose().position : transform().position();
}
quat Rigidbody::rotation() const {
  return Apply() ? sim_->pose().rotation : transform().rotation();
}

// The transform follows only after the simulation accepts the pose, so a refused position leaves
// both unchanged.
void Rigidbody::SetPosition(vec3 p) {
  if (!Apply()) return transform().SetPosition(p);
  const RigidTransform now = sim_->pose();
  if (!sim_->Teleport({p, now.rotation})) return Refused(*this, "position");
  transform().SetPosition(p);
  // Marks this write as known, or SyncBody would see a moved transform and teleport the body a
  // second time.
  syncedVersion_ = transform().worldVersion();
}

void Rigidbody::SetRotation(quat q) {
  if (!Apply()) return transform().SetRotation(q);
  const RigidTransform now = sim_->pose();
  if (!sim_->Teleport({now.position, q})) return Refused(*this, "rotation");
  transform().SetRotation(q);
  syncedVersion_ = transform().worldVersion();
}

// Unlike SetPosition, this does not fall back on the transform: without a simulated body the call
// has no effect.
void Rigidbody::MovePosition(vec3 p) {
  if (Apply() && !sim_->MovePosition(p)) Refused(*this, "MovePosition");
}
void Rigidbody::MoveRotation(quat q) {
  if (Apply() && !sim_->MoveRotation(q)) Refused(*this, "MoveRotation");
}

vec3 Rigidbody::velocity() const {
  return Apply() ? sim_->velocity() : vec3(0);
}
vec3 Rigidbody::angularVelocity() const {
  return Apply() ? sim_->angularVelocity() : vec3(0);
}

void Rigidbody::SetVelocity(vec3 v) {
  if (Apply() && !sim_->SetVelocity(v)) Refused(*this, "velocity");
}
void Rigidbody::SetAngularVelocity(vec3 w) {
  if (Apply() && !sim_->SetAngularVelocity(w)) Refused(*this, "angular velocity");
}
void Rigidbody::AddForce(vec3 force, ForceMode mode) {
  if (Apply() && !sim_->AddForce(force, mode)) Refused(*this, "force");
}
void Rigidbody::AddTorque(vec3 torque, ForceMode mode) {
  if (Apply() && !sim_->AddTorque(torque, mode)) Refused(*this, "torque");
}

vec3 Rigidbody::worldCenterOfMass() const {
  return Apply() ? sim_->worldCenterOfMass() : transform().position();
}
vec3 Rigidbody::centerOfMass() const {
  return Apply() ? sim_->centerOfMass() : vec3(0);
}

RigidTransform Rigidbody::centerOfMassFrame() const {
  return Apply() ? sim_->centerOfMassFrame() : RigidTransform{};
}
vec3 Rigidbody::inertiaTensor() const {
  return Apply() ? sim_->inertiaTensor() : vec3(0);
}
void Rigidbody::SetInertiaTensor(vec3 diagonal) {
  // Finite runs first, so a NaN or infinite moment never reaches the simulation.
  if (Apply() && (!Finite(diagonal) || !sim_->SetInertiaTensor(diagonal)))
    Refused(*this, "inertia tensor");
}
void Rigidbody::ResetInertiaTensor() {
  if (Apply()) sim_->ResetInertiaTensor();
}

bool Rigidbody::IsSleeping() const {
  return Apply() && sim_->IsSleeping();
}
void Rigidbody::WakeUp() {
  if (Apply()) sim_->WakeUp();
}

// Falls back on the same transform as position(), so blending between the two still gives the
// object's pose when nothing is simulated.
vec3 Rigidbody::previousPosition() const {
  return Apply() ? sim_->previousPose().position : transform().position();
}
quat Rigidbody::previousRotation() const {
  return Apply() ? sim_->previousPose().rotation : transform().rotation();
}

}  // namespace hop
