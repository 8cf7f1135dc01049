/*
 * LateUpdate takes the root motion the Animator worked out for this frame, turns it into world
 * space and hands it to the Rigidbody as a velocity and a rotation. The moving_ flag carries one
 * fact to the next frame: whether that velocity still has to be cancelled.
 */
#include "platform/puppet/RootMotionBody.h"

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"

namespace hop {

HOP_COMPONENT(RootMotionBody)

void RootMotionBody::Reflect(TypeBuilder<RootMotionBody>& t) {
  t.Field("animator", &RootMotionBody::animator);
}

void RootMotionBody::LateUpdate() {
  if (!animator) animator = gameObject().GetComponent<Animator>();
  Rigidbody* body = gameObject().GetComponent<Rigidbody>();
  const float dt = Time::deltaTime();
  if (!animator || !animator->core() || !body || body->isKinematic || dt <= 0.0f) return;
  if (animator->applyRootMotion) {
    LogWarningOnce("root-motion-body-" + gameObject().path(),
                   fmt::format("<PUPPET> '{}': the Animator applies its root motion itself; "
                               "RootMotionBody leaves it alone",
                               gameObject().path()));
    return;
  }
  const RootMotion& applied = animator->core()->appliedRootMotion();
  const Transform& t = transform();
  const vec3 delta = t.rotation() * (applied.position * t.lossyScale().y);
  if (applied.yaw != 0.0f)
    body->MoveRotation(glm::angleAxis(glm::radians(applied.yaw), vec3(0, 1, 0)) * t.rotation());
  const bool moving = delta.x != 0.0f || delta.z != 0.0f;
  // The first frame without motion still enters here and writes zero horizontal velocity, so the
  // body does not coast on.
  if (moving || moving_) {
    const vec3 v = body->velocity();
    // 0.05 m over a 0.02 s frame gives 2.5 m/s; v.y is kept for falls and jumps.
    body->SetVelocity({delta.x / dt, v.y, delta.z / dt});
  }
  moving_ = moving;
}

}  // namespace hop
