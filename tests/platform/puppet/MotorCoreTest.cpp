/*
 * Runs StepMotor on a single capsule in a bare Bullet world and checks running speed, facing and
 * jumping. Before each step MotorRun copies the capsule's position, velocity and a ground ray's
 * result into the motor's state. Only the velocity goes back to the body afterwards, so Bullet
 * does all the moving. The tests feed input step by step and read the capsule's position, the
 * motor's yaw and a count of jumps.
 */
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <glm/trigonometric.hpp>

#include "BareWorld.h"
#include "platform/puppet/MotorCore.h"

namespace hop::test {
namespace {

// A runner's character body: a 70 kg capsule that cannot tip over, on the bare world's floor,
// with a ray for the ground test.
struct MotorRun {
  // Declared before the body so that it is destroyed after it; the shape sits between them because
  // the body points to it.
  BareWorld world;
  btCapsuleShape shape{0.3f, 1.1f};
  std::unique_ptr<btRigidBody> body;
  MotorSettings settings;
  MotorBody state;
  int jumps = 0;

  MotorRun() {
    btVector3 inertia;
    shape.calculateLocalInertia(70.0f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(70.0f, nullptr, &shape, inertia);
    // Half the 1.1 cylinder plus the 0.3 radius is 0.85, so the capsule starts with its bottom
    // exactly on the floor at y = 0.
    info.m_startWorldTransform.setOrigin(btVector3(0, 0.85f, 0));
    // Bullet multiplies the friction of both bodies, so zero here keeps the floor from braking the
    // velocity the motor sets.
    info.m_friction = 0.0f;
    body = std::make_unique<btRigidBody>(info);
    body->setAngularFactor(btVector3(0, 0, 0));
    // setLinearVelocity does not wake a sleeping body, so the capsule must never fall asleep.
    body->setActivationState(DISABLE_DEACTIVATION);
    world.world().addRigidBody(body.get());
  }
  ~MotorRun() { world.world().removeRigidBody(body.get()); }

  [[nodiscard]] glm::vec3 Position() const {
    const btVector3& p = body->getWorldTransform().getOrigin();
    return {p.x(), p.y(), p.z()};
  }
  [[nodiscard]] bool Grounded() const {
    const btVector3 from = body->getWorldTransform().getOrigin();
    // From the centre at 0.85 the ray ends 0.05 below the capsule's bottom, which is the margin
    // that still counts as grounded.
    const btVector3 to = from - btVector3(0, 0.9f, 0);
    struct NotSelf : btCollisionWorld::ClosestRayResultCallback {
      using ClosestRayResultCallback::ClosestRayResultCallback;
      const btCollisionObject* self = nullptr;
      bool needsCollision(btBroadphaseProxy* p) const override {
        return p->m_clientObject != self && ClosestRayResultCallback::needsCollision(p);
      }
    } hit(from, to);
    hit.self = body.get();
    world.world().rayTest(from, to, hit);
    return hit.hasHit();
  }

  // The state must be read before StepMotor and the velocity written before the world steps, or
  // the motor would work from stale values.
  void Step(const MotorInput& input) {
    const btVector3 v = body->getLinearVelocity();
    state.position = Position();
    state.velocity = {v.x(), v.y(), v.z()};
    state.grounded = Grounded();
    if (StepMotor(settings, input, state, 0.02f)) ++jumps;
    body->setLinearVelocity(btVector3(state.velocity.x, state.velocity.y, state.velocity.z));
    world.Step(0.02f);
  }
};

TEST(CharacterMotor, RunsAlongTheMoveAtASpeedInProportionToItsLength) {
  for (float factor : {1.0f, 0.5f}) {
    SCOPED_TRACE(factor);
    MotorRun run;
    MotorInput input;
    input.move = {factor, 0, 0};  // along +x
    // 150 steps of 0.02 s make the 3 s used below.
    for (int i = 0; i < 150; ++i) {
      input.lookPos = run.Position() + glm::vec3(100, 0, 0);
      run.Step(input);
    }
    const glm::vec3 p = run.Position();
    // 3 s at moveSpeed x factor, less the short run-up.
    EXPECT_NEAR(p.x, 3.0f * run.settings.moveSpeed * factor, 0.5f * factor + 0.1f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_NEAR(run.state.yaw, glm::radians(90.0f), 1e-3f);  // facing +x
  }
}

TEST(CharacterMotor, JumpsOnlyFromTheGround) {
  MotorRun run;
  MotorInput input;
  input.lookPos = {0, 0, 100};
  for (int i = 0; i < 10; ++i) run.Step(input);  // settle
  input.jump = true;
  float peak = 0.0f;
  // These 40 steps last 0.8 s; a count of 1 also means that the capsule has not landed and jumped
  // again within them.
  for (int i = 0; i < 40; ++i) {  // jump held the whole time: one jump until it lands
    run.Step(input);
    peak = std::max(peak, run.Position().y);
  }
  EXPECT_EQ(run.jumps, 1);
  // Height from take-off speed, v squared over 2g; the resting centre height of 0.85 is taken off
  // the peak to compare with it.
  const float rise = run.settings.jumpPower * run.settings.jumpPower / (2 * 9.81f);
  EXPECT_NEAR(peak - 0.85f, rise, 0.1f);
  for (int i = 0; i < 40; ++i) run.Step(input);  // landed: it jumps again
  EXPECT_EQ(run.jumps, 2);
}

}  // namespace
}  // namespace hop::test
