#pragma once
// A hinge between the Rigidbody on this object and `connectedBody`, or the world when that
// is null (the body is then held where it stood when the joint was made). It turns about
// `axis` through `anchor`, both in this object's frame, within `limits` when `useLimits`.
//
// When the load it carries over a step passes breakForce (N) or breakTorque (N·m, about the
// anchor), the joint breaks: it leaves the simulation at once, OnJointBreak(breakForce) is
// called on the behaviours of this object after the step, and the component is destroyed.
// breakForce, breakTorque and the other fields may be changed at any time.
#include <cstdint>
#include <limits>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace hop {

template <class T>
class TypeBuilder;
class PhysicsWorld;
class Rigidbody;
namespace physics {
class SimHinge;
}

class HingeJoint : public Component {
 public:
  Ref<Rigidbody> connectedBody;  // null: the world
  vec3 anchor{0};                // in this object's frame
  vec3 axis{1, 0, 0};            // in this object's frame; any non-zero length
  bool useLimits = false;
  vec2 limits{0, 0};  // min and max, degrees from the pose at creation, right-handed about axis
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();
  bool enableCollision = false;  // between the two bodies

  static void Reflect(TypeBuilder<HingeJoint>& t);
  ~HingeJoint() override;

  // Degrees turned about the axis since the joint was made.
  [[nodiscard]] float angle() const;
  // The load of the last step on this object's body: force N, torque N·m about the anchor.
  [[nodiscard]] vec3 currentForce() const;
  [[nodiscard]] vec3 currentTorque() const;
  [[nodiscard]] bool broken() const { return broken_; }

  bool Validate(std::string& why) const override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  physics::SimHinge* sim_ = nullptr;
  Rigidbody* body_ = nullptr;       // this object's, when the hinge was made
  Rigidbody* connected_ = nullptr;  // connectedBody when the hinge was made
  vec3 builtAnchor_{0}, builtAxis_{1, 0, 0};
  bool builtLimits_ = false;
  vec2 builtLimitAngles_{0, 0};
  bool broken_ = false;
};

}  // namespace hop
