/*
 * Ties a hinge component to the physics world. Enabling checks the fields and hands the joint to
 * PhysicsWorld; disabling or destroying it takes it out again through world_. The angle and load
 * getters read from sim_. Both pointers are only read here, and PhysicsWorld has friend access to
 * them, so each use tests for null first.
 */
#include "platform/physics/HingeJoint.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Space.h"

namespace hop {

HOP_COMPONENT(HingeJoint)

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
  t.Field("connectedBody", &HingeJoint::connectedBody)
      .Field("anchor", &HingeJoint::anchor)
      .Field("axis", &HingeJoint::axis)
      .Field("useLimits", &HingeJoint::useLimits)
      .Field("limits", &HingeJoint::limits)
      .Field("breakForce", &HingeJoint::breakForce)
      .Field("breakTorque", &HingeJoint::breakTorque)
      .Field("enableCollision", &HingeJoint::enableCollision);
}

HingeJoint::~HingeJoint() {
  if (world_) world_->Unregister(*this);
}

bool HingeJoint::Validate(std::string& why) const {
  auto finite = [](vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  if (!finite(anchor)) return why = "anchor must be finite", false;
  // Any non-zero length passes, so {0, 0, 5} is as good as {0, 0, 1}; a zero axis gives no
  // direction to turn about.
  if (!finite(axis) || glm::length(axis) == 0)
    return why = "axis must be finite and not zero", false;
  // Checked even while useLimits is off. Equal ends pass: {30, 30} is accepted, {10, -10} is
  // refused.
  if (!std::isfinite(limits.x) || !std::isfinite(limits.y) || limits.x > limits.y)
    return why = "limits must be finite, min no more than max", false;
  // Infinite thresholds mean unbreakable; NaN or negative ones mean nothing.
  if (std::isnan(breakForce) || breakForce < 0)
    return why = fmt::format("breakForce must be 0 or more, not {}", breakForce), false;
  // NaN compares false with everything, so the test against 0 alone would let it through.
  if (std::isnan(breakTorque) || breakTorque < 0)
    return why = fmt::format("breakTorque must be 0 or more, not {}", breakTorque), false;
  return true;
}

void HingeJoint::OnEnable() {
  std::string why;
  // A refused joint never reaches Register; the log names its object and the first field that
  // failed.
  if (!Validate(why)) {
    LogError("<PHYSICS> HingeJoint on '{}' refused: {}", gameObject().path(), why);
    return;
  }
  if (PhysicsWorld* w = PhysicsWorld::Get()) {
    w->Register(*this);
    w->Resolve();  // held from the next step on, where the body stands now
  }
}

void HingeJoint::OnDisable() {
  if (world_) world_->Unregister(*this);
}

// Gives 0 without a simulated hinge, which a caller can't tell from a hinge still at its starting
// pose.
float HingeJoint::angle() const {
  return sim_ ? sim_->angle() : 0;
}
vec3 HingeJoint::currentForce() const {
  return sim_ ? sim_->currentForce() : vec3(0);
}
vec3 HingeJoint::currentTorque() const {
  return sim_ ? sim_->currentTorque() : vec3(0);
}

}  // namespace hop
