/*
 * Joins a body to another one, or to the world, by a Bullet hinge and sums up the load it carries.
 * Build makes the constraint anew whenever a body's frame or membership in the world changes, so a
 * pointer to it must not be kept across a rebuild.
 */
#define GLM_ENABLE_EXPERIMENTAL
#include "platform/physics/SimObjects.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/physics/SpaceInternal.h"

namespace hop::physics {

SimHinge::~SimHinge() = default;

float SimHinge::angle() const {
  // Bullet works in radians. Build must have run first.
  return glm::degrees(static_cast<float>(constraint_->getHingeAngle()));
}

void SimHinge::Build() {
  btDiscreteDynamicsWorld& w = *space_->world_;
  if (constraint_ && inWorld_) w.removeConstraint(constraint_.get());
  inWorld_ = false;
  SimBody& a = *desc_.body;
  const btTransform fa = Bt(a.fromPrincipal_ * frameA_);
  btRigidBody& rbB =
      desc_.connected ? desc_.connected->bullet() : btTypedConstraint::getFixedBody();
  // With no second body Bullet's fixed body takes its place, and frameB_ is read as a world frame.
  const btTransform fb =
      desc_.connected ? Bt(desc_.connected->fromPrincipal_ * frameB_) : Bt(frameB_);
  constraint_ = std::make_unique<btHingeConstraint>(a.bullet(), rbB, fa, fb, false);
  if (desc_.useLimits)
    constraint_->setLimit(glm::radians(desc_.minAngle), glm::radians(desc_.maxAngle));
  // The constraint holds a bare pointer to this buffer, which is reused across rebuilds.
  if (!feedback_) feedback_ = std::make_unique<btJointFeedback>();
  constraint_->setJointFeedback(feedback_.get());
  constraint_->enableFeedback(true);
  const bool bodiesIn =
      a.bullet().isInWorld() && (!desc_.connected || desc_.connected->bullet().isInWorld());
  // A broken hinge is still constructed but stays out of the world.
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
  // Moves the torque from the centre of mass to the pivot. With arm (1, 0, 0) and force (0, 10,
  // 0), a torque of 10 about z comes wholly from the force, and 0 remains.
  angularImpulse_ += (torqueAboutCom - glm::cross(arm, force)) * h;
}

}  // namespace hop::physics
