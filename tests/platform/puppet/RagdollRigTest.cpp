/*
 * Tests the ragdoll from single joints up to the whole body. Bare Bullet worlds first pin down the
 * sign, axis and motor behaviour of the 6-DoF constraint. A floating puppet then shows where its
 * joints settle and stop, and a complete one is checked for substep independence, standing and
 * falling, state and mode changes, teleporting and growth. The puppet tests go through PuppetRun,
 * setting weights or poses first and measuring the Bullet bodies after stepping.
 */
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>

#include "PuppetFixture.h"

namespace hop::test {
namespace {

// --- Bullet's 6-DoF joint conventions the rig is built on ------------------------------------

struct BulletProbe {
  // The world is built from pointers to the members above it, so they must be declared first and
  // outlive it.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape box{btVector3(0.1f, 0.1f, 0.1f)};
  // Zero mass makes this body static, so a motor between the two can turn only b.
  btRigidBody a{btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &box)};
  std::unique_ptr<btRigidBody> b;
  BulletProbe() {
    // Without gravity the motor is the sole source of motion, and the measured spin can be
    // compared with a plain formula.
    world.setGravity(btVector3(0, 0, 0));
    btVector3 inertia;
    box.calculateLocalInertia(1.0f, inertia);
    b = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, &box, inertia));
    // Keeps Bullet from putting the body to sleep, which would stop it while a test still measures
    // it.
    b->setActivationState(DISABLE_DEACTIVATION);
  }
};

// Fixes the signs that code driving these joints has to use. Turning B by +0.3 rad about an axis
// reads back as -0.3, and a motor target of +1 rad/s turns B at -1, so both the angle and the
// speed are parent minus child.
TEST(SixDofConventions, AngleIsMinusChildRotationAndMotorDrivesParentMinusChild) {
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    // A new probe for each axis, so no spin or constraint carries over from the previous one.
    BulletProbe p;
    btVector3 dir(0, 0, 0);
    dir[axis] = 1.0f;
    btTransform t = btTransform::getIdentity();
    t.setRotation(btQuaternion(dir, 0.3f));
    p.b->setWorldTransform(t);
    btGeneric6DofSpring2Constraint joint(p.a, *p.b, btTransform::getIdentity(),
                                         btTransform::getIdentity(), RO_XYZ);
    joint.calculateTransforms();
    EXPECT_NEAR(joint.getAngle(axis), -0.3f, 1e-5f);  // minus B relative to A
    EXPECT_NEAR(joint.getAxis(axis)[axis], 1.0f, 1e-5f);

    // A free angular axis with a motor at +1 rad/s spins B at -1 about it.
    p.b->setWorldTransform(btTransform::getIdentity());
    btGeneric6DofSpring2Constraint motor(p.a, *p.b, btTransform::getIdentity(),
                                         btTransform::getIdentity(), RO_XYZ);
    // Equal limits lock an axis, while a lower limit above the upper one frees it. Indices 0 to 2
    // are linear and 3 to 5 angular, so after the next line the body can do nothing but turn about
    // the tested axis.
    for (int k = 0; k < 6; ++k) motor.setLimit(k, 0.0f, 0.0f);
    motor.setLimit(3 + axis, 1.0f, -1.0f);
    motor.enableMotor(3 + axis, true);
    motor.setMaxMotorForce(3 + axis, 100.0f);
    motor.setTargetVelocity(3 + axis, 1.0f);
    p.world.addRigidBody(&p.a);
    p.world.addRigidBody(p.b.get());
    p.world.addConstraint(&motor, true);
    // With zero as the substep limit, Bullet advances by exactly the time passed, so this is five
    // single steps of 0.01 s.
    for (int i = 0; i < 5; ++i) p.world.stepSimulation(0.01f, 0);
    EXPECT_NEAR(p.b->getAngularVelocity()[axis], -1.0f, 1e-3f);
    // The world holds plain pointers, so the constraint is taken out before the bodies it joins
    // and before it goes out of scope.
    p.world.removeConstraint(&motor);
    p.world.removeRigidBody(p.b.get());
    p.world.removeRigidBody(&p.a);
  }
}

TEST(SixDofConventions, MotorAxesAreBulletsOwn) {
  // The drive reads the motor axes without calculateTransforms: they must be the ones the
  // solver uses, for turned frames and bodies (near the twist limit too).
  struct Case {
    btQuaternion a, b, frameA, frameB;
  };
  const btVector3 tilt = btVector3(1, 2, 3).normalized(),
                  other = btVector3(-2, 1, 0.5f).normalized();
  // The first case has plain frames, and the second turns both bodies and both frames. In the
  // third the yaws differ by 2.5 - 1.0 = 1.5 rad, close to the quarter turn of about 1.57 where
  // the middle euler angle becomes singular.
  const Case cases[] = {
      {btQuaternion::getIdentity(), btQuaternion(tilt, 0.7f), btQuaternion::getIdentity(),
       btQuaternion::getIdentity()},
      {btQuaternion(other, 1.1f), btQuaternion(tilt, -0.4f), btQuaternion(tilt, 0.3f),
       btQuaternion(other, -0.9f)},
      {btQuaternion(btVector3(0, 1, 0), 2.5f), btQuaternion(btVector3(0, 1, 0), 1.0f),
       btQuaternion(btVector3(1, 0, 0), 1.4f), btQuaternion::getIdentity()},
  };
  for (const Case& c : cases) {
    BulletProbe p;
    p.a.setWorldTransform(btTransform(c.a, btVector3(0, 1, 0)));
    p.b->setWorldTransform(btTransform(c.b, btVector3(0.2f, 0.5f, 0)));
    btGeneric6DofSpring2Constraint joint(p.a, *p.b, btTransform(c.frameA, btVector3(0, -0.2f, 0)),
                                         btTransform(c.frameB, btVector3(0, 0.3f, 0)), RO_XYZ);
    // getAxis returns cached axes, so they have to be computed here before they can serve as the
    // reference.
    joint.calculateTransforms();
    const std::array<glm::vec3, 3> axes = MotorAxes(joint);
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(axes[k][i], joint.getAxis(k)[i], 1e-5f) << k;
  }
}

// The target speed is never reached, so the motor pushes at its force limit throughout. A 1 kg
// cube with 0.2 m sides has an inertia of (0.04 + 0.04) / 12, about 0.00667, so 2 N*m over 0.1 s
// ends near 30 rad/s. One substep and four must both come within 5% of that.
TEST(SixDofConventions, MotorForceIsATorqueWhateverTheSubsteps) {
  // A motor of 2 N*m aiming far beyond reach spins up a body of known inertia at 2/I rad/s^2,
  // however the second is cut.
  for (int substeps : {1, 4}) {
    SCOPED_TRACE(substeps);
    BulletProbe p;
    btGeneric6DofSpring2Constraint motor(p.a, *p.b, btTransform::getIdentity(),
                                         btTransform::getIdentity(), RO_XYZ);
    for (int k = 0; k < 6; ++k) motor.setLimit(k, 0.0f, 0.0f);
    motor.setLimit(3, 1.0f, -1.0f);
    motor.enableMotor(3, true);
    motor.setMaxMotorForce(3, 2.0f);
    // Negative because the motor drives parent minus child, which gives B the positive spin
    // expected below.
    motor.setTargetVelocity(3, -1000.0f);
    p.world.addRigidBody(&p.a);
    p.world.addRigidBody(p.b.get());
    p.world.addConstraint(&motor, true);
    const float h = 0.02f / static_cast<float>(substeps);
    // Five calls of 0.02 s make 0.1 s in total, with h chosen so that the substeps fill each call
    // exactly.
    for (int i = 0; i < 5; ++i) p.world.stepSimulation(0.02f, substeps, h);
    const float inertia = 1.0f / p.b->getInvInertiaDiagLocal().x();
    EXPECT_NEAR(p.b->getAngularVelocity().x(), 2.0f / inertia * 0.1f,
                0.05f * 2.0f / inertia * 0.1f);
    p.world.removeConstraint(&motor);
    p.world.removeRigidBody(p.b.get());
    p.world.removeRigidBody(&p.a);
  }
}

// --- The rig's joints bend the way the layout says -------------------------------------------

struct BendCase {
  const char* name;
  Bone bone;
  // Both are needed because the result is measured as the child's rotation in the parent's frame.
  Muscle child, parent;
  glm::vec3 asked;     // local euler target
  glm::vec3 expected;  // where the joint ends up (the limit when asked beyond it)
};

// GoogleTest finds this by argument lookup and prints the case name in a failure instead of the
// raw bytes.
void PrintTo(const BendCase& c, std::ostream* os) {
  *os << c.name;
}

class RigJointBends : public ::testing::TestWithParam<BendCase> {};

// Poses one bone and checks where its joint comes to rest. With no ground, gravity, pins or
// balance, the muscles and joint limits alone decide the result.
TEST_P(RigJointBends, ReachesTargetsInsideLimitsAndStopsAtThem) {
  const BendCase& c = GetParam();
  BareWorldSettings floating;
  floating.ground = false;
  PuppetRun run(floating);
  run.world.world().setGravity(btVector3(0, 0, 0));
  run.core->SetBalanceEnabled(false);
  // A pin would pull the bodies toward their animated places and could hide a joint that does not
  // bend by itself.
  run.rig().SetPinWeight(0.0f);
  run.character.pose.local[BoneIndex(c.bone)] = glm::quat(c.asked);
  run.Run(1.5f);
  const glm::quat parent = run.rig().BodyTransform(MuscleIndex(c.parent)).rotation;
  const glm::quat child = run.rig().BodyTransform(MuscleIndex(c.child)).rotation;
  // Taking the parent's rotation out cancels any turning of the whole floating body, leaving the
  // bend of this joint.
  const glm::quat local = glm::inverse(parent) * child;
  const glm::quat expected(c.expected);
  // One angle covers the error about all three axes, so a joint that reaches its bend but also
  // twists sideways fails too. The bound of 0.08 rad is about 4.6 degrees.
  EXPECT_LT(glm::angle(glm::inverse(expected) * local), 0.08f)
      << "got euler " << glm::eulerAngles(local).x << " " << glm::eulerAngles(local).y << " "
      << glm::eulerAngles(local).z;
}

INSTANTIATE_TEST_SUITE_P(Layout, RigJointBends,
                         ::testing::Values(BendCase{"knee_bends_back",
                                                    Bone::shinL,
                                                    Muscle::shinL,
                                                    Muscle::thighL,
                                                    {1.5f, 0, 0},
                                                    {1.5f, 0, 0}},
                                           BendCase{"knee_never_hyperextends",
                                                    Bone::shinR,
                                                    Muscle::shinR,
                                                    Muscle::thighR,
                                                    {-0.6f, 0, 0},
                                                    {0, 0, 0}},
                                           BendCase{"elbow_bends_forward",
                                                    Bone::lowerArmL,
                                                    Muscle::lowerArmL,
                                                    Muscle::upperArmL,
                                                    {-1.5f, 0, 0},
                                                    {-1.5f, 0, 0}},
                                           BendCase{"elbow_stops_straight",
                                                    Bone::lowerArmR,
                                                    Muscle::lowerArmR,
                                                    Muscle::upperArmR,
                                                    {0.7f, 0, 0},
                                                    {0, 0, 0}},
                                           BendCase{"hip_lifts_forward",
                                                    Bone::thighL,
                                                    Muscle::thighL,
                                                    Muscle::pelvis,
                                                    {-1.2f, 0, 0},
                                                    {-1.2f, 0, 0}},
                                           BendCase{"hip_back_stops",
                                                    Bone::thighR,
                                                    Muscle::thighR,
                                                    Muscle::pelvis,
                                                    {1.0f, 0, 0},
                                                    {0.5f, 0, 0}},
                                           BendCase{"left_arm_raises_sideways",
                                                    Bone::upperArmL,
                                                    Muscle::upperArmL,
                                                    Muscle::chest,
                                                    {0, 0, 1.5f},
                                                    {0, 0, 1.5f}},
                                           BendCase{"right_arm_raises_sideways",
                                                    Bone::upperArmR,
                                                    Muscle::upperArmR,
                                                    Muscle::chest,
                                                    {0, 0, -1.5f},
                                                    {0, 0, -1.5f}},
                                           BendCase{"right_arm_back_stops",
                                                    Bone::upperArmR,
                                                    Muscle::upperArmR,
                                                    Muscle::chest,
                                                    {1.5f, 0, 0},
                                                    {0.9f, 0, 0}},
                                           BendCase{"chest_bends_forward",
                                                    Bone::chest,
                                                    Muscle::chest,
                                                    Muscle::spine,
                                                    {0.5f, 0, 0},
                                                    {0.5f, 0, 0}},
                                           BendCase{"neck_turns",
                                                    Bone::head,
                                                    Muscle::head,
                                                    Muscle::chest,
                                                    {0, 0.8f, 0},
                                                    {0, 0.8f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Substeps: forces must not pile up across them --------------------------------------------

TEST(RagdollRig, FixedSubstepsMatchSeparateSteps) {
  // stepSimulation(0.02, 4, 0.005) clears forces only after all four substeps; the pins must
  // not add up across them. Four separate 0.005 s steps clear in between: same motion.
  PuppetRun fixed;
  BareWorldSettings single;
  // One substep per call, so each 0.005 s call further down is a complete Bullet step that clears
  // its forces.
  single.substeps = 1;
  PuppetRun separate(single);
  float worst = 0.0f;
  for (int i = 0; i < 100; ++i) {
    // Keeps the arm target moving by up to 0.2 rad either way, so the two runs are compared under
    // changing loads and not merely at rest.
    const float sway = 0.2f * std::sin(static_cast<float>(i) * 0.1f);
    for (PuppetRun* run : {&fixed, &separate}) {
      run->character.pose.local[BoneIndex(Bone::upperArmL)] = glm::quat(glm::vec3(sway, 0, 0.4f));
    }
    fixed.Step();
    // PuppetRun::Step would advance this world by 0.02 s at once. The core is therefore stepped by
    // hand, once per 0.02 s as in the other run, and only the physics is cut differently.
    separate.core->Step(separate.character.World(), kStep);
    for (int k = 0; k < 4; ++k) separate.world.Step(0.005f);
    for (int m = 0; m < static_cast<int>(kMuscleCount); ++m) {
      worst = std::max(worst, glm::length(fixed.rig().BodyTransform(m).position -
                                          separate.rig().BodyTransform(m).position));
    }
  }
  // The largest gap at any moment of the two seconds counts, so a drift that later closes again
  // still fails. The spin check below rules out two runs that agree while both are shaking.
  EXPECT_LT(worst, 0.01f);
  EXPECT_LT(fixed.MaxSpin(), 1.5f);
}

TEST(RagdollRig, OutsideForcesSurviveThePins) {
  // A force applied before the step still acts in every substep, alongside gravity.
  BareWorldSettings floating;
  floating.ground = false;
  PuppetRun run(floating);
  run.world.world().setGravity(btVector3(0, 0, 0));
  // With pins and balance off, nothing but the applied force can change the total momentum,
  // because joint forces between the bodies cancel out.
  run.rig().SetPinWeight(0.0f);
  run.core->SetBalanceEnabled(false);
  btRigidBody* pelvis = run.rig().body(MuscleIndex(Muscle::pelvis));
  for (int i = 0; i < 10; ++i) {
    pelvis->applyCentralForce(btVector3(700.0f, 0, 0));  // 10 m/s^2 on a 70 kg body
    run.Step();
  }
  glm::vec3 momentum(0.0f);
  for (int m = 0; m < static_cast<int>(kMuscleCount); ++m) {
    // Bullet stores the inverse mass, so it is inverted back. This needs moving bodies, as a
    // static one has an inverse mass of zero.
    momentum += run.rig().BodyVelocity(m) * (1.0f / run.rig().body(m)->getInvMass());
  }
  // 700 N for 10 steps of 0.02 s is 140 kg*m/s. If the force were lost after the first of four
  // substeps, only about 35 would arrive, far outside the 2% tolerance.
  EXPECT_NEAR(momentum.x, 700.0f * 0.2f, 700.0f * 0.2f * 0.02f);
}

// --- Standing, collapsing, kinematic -----------------------------------------------------------

TEST(RagdollRig, StandsTenSecondsAtPinNineTenths) {
  PuppetRun run;
  run.rig().SetPinWeight(0.9f);
  float worstPelvis = 0.0f;
  float worstSpinLate = 0.0f;
  // 500 steps of 0.02 s make the ten seconds.
  for (int i = 0; i < 500; ++i) {
    run.Step();
    worstPelvis = std::max(worstPelvis, std::abs(run.Position(Muscle::pelvis).y - 0.95f));
    // The first two seconds are left out so that settling into the stance does not count as
    // shaking.
    if (run.time > 2.0f) worstSpinLate = std::max(worstSpinLate, run.MaxSpin());
  }
  EXPECT_TRUE(run.events.empty());
  EXPECT_LT(worstPelvis, 0.03f);
  EXPECT_GT(run.Position(Muscle::head).y, 1.55f);
  EXPECT_LT(worstSpinLate, 0.5f);
}

// Gives the same small push with three weight settings. Pins hold the body up, muscles without
// pins let it topple, and with neither it must end lower still, with the pelvis under 0.35 m
// instead of 0.5.
TEST(RagdollRig, WithoutPinsANudgeTopplesItAndWithoutMusclesItCrumples) {
  struct Case {
    float pin, muscle;
    bool falls;
    // Read only when falls is true, so the standing case leaves it at 0.
    float pelvisBelow;  // where the pelvis ends up when it falls
  };
  for (const Case& c : {Case{0.9f, 1.0f, false, 0.0f}, Case{0.0f, 1.0f, true, 0.5f},
                        Case{0.0f, 0.0f, true, 0.35f}}) {
    SCOPED_TRACE(testing::Message() << "pin " << c.pin << " muscle " << c.muscle);
    PuppetRun run;
    // Keeps the balance logic out of it, so the two weights decide the outcome.
    run.core->SetBalanceEnabled(false);
    run.rig().SetPinWeight(c.pin);
    run.rig().SetMuscleWeight(c.muscle);
    run.Step();
    // Setting a velocity makes the push independent of the chest's mass, and it comes after one
    // step so that the puppet is already being driven.
    run.rig().body(MuscleIndex(Muscle::chest))->setLinearVelocity(btVector3(0, 0, 0.6f));
    run.Run(3.0f);
    if (c.falls) {
      EXPECT_LT(run.Position(Muscle::head).y, 0.5f);
      EXPECT_LT(run.Position(Muscle::pelvis).y, c.pelvisBelow);
    } else {
      EXPECT_GT(run.Position(Muscle::head).y, 1.55f);
    }
  }
}

TEST(RagdollRig, DeadBodyGoesLimpWhateverThePinWeight) {
  PuppetRun run;
  run.rig().SetPinWeight(1.0f);
  run.rig().SetState(PuppetState::dead);
  run.Run(3.0f);
  // The weight set above is still 1, and being dead merely overrides it. That is why returning to
  // alive below restores the pins without setting the weight again.
  EXPECT_EQ(run.rig().EffectivePinWeight(), 0.0f);
  EXPECT_LT(run.Position(Muscle::head).y, 0.5f);
  // Back to life where it lies: the pins pull it up again.
  run.core->SetBalanceEnabled(false);
  run.rig().SetState(PuppetState::alive);
  run.Run(3.0f);
  EXPECT_GT(run.Position(Muscle::head).y, 1.4f);
}

// Moves, turns and swings the character through 60 steps and compares each body with its target
// after every one. A body that lagged a step behind would miss by about 6 cm at 3 m/s, far above
// the tolerance.
TEST(RagdollRig, KinematicMatchesThePoseExactly) {
  PuppetRun run;
  run.rig().SetMode(PuppetMode::kinematic);
  for (int i = 0; i < 60; ++i) {
    const float t = static_cast<float>(i) * kStep;
    // Set afresh on each pass, so a placement copied back by Step cannot build up over the run.
    run.character.position = {0.0f, 0.5f, 3.0f * t};
    run.character.yaw = t;
    run.character.pose.local[BoneIndex(Bone::thighL)] = glm::quat(glm::vec3(std::sin(6 * t), 0, 0));
    run.character.pose.local[BoneIndex(Bone::lowerArmR)] =
        glm::quat(glm::vec3(-1.0f - std::sin(6 * t), 0, 0));
    run.Step();
    for (int m = 0; m < static_cast<int>(kMuscleCount); ++m) {
      const RigidTransform body = run.rig().BodyTransform(m);
      const RigidTransform target = run.rig().TargetTransform(m);
      // Stops at the first mismatch and names the muscle, instead of repeating the failure for
      // later bodies and steps.
      ASSERT_LT(glm::length(body.position - target.position), 1e-5f) << kRagdollLayout[m].name;
      ASSERT_LT(glm::angle(glm::inverse(target.rotation) * body.rotation), 1e-3f);
    }
  }
  // Hanging half a metre up without falling: no physics of its own.
  EXPECT_GT(run.Position(Muscle::footL).y, 0.5f);
}

// Takes one puppet from frozen through disabled and back to active. The target is moved 5 m away
// during the freeze, so holding still means ignoring it, and following it later shows that the
// animation has taken over again.
TEST(RagdollRig, FrozenHoldsStillAndDisabledLeavesTheWorld) {
  PuppetRun run;
  run.Run(0.5f);
  const glm::vec3 before = run.Position(Muscle::head);
  run.rig().SetState(PuppetState::frozen);
  run.character.position = {5.0f, 0.0f, 0.0f};
  run.Run(1.0f);
  EXPECT_LT(glm::length(run.Position(Muscle::head) - before), 1e-5f);

  // The count includes the ground, so what matters is the difference: disabling must remove
  // exactly one object per muscle, and activating must put the same number back.
  const int bodies = run.world.world().getNumCollisionObjects();
  run.rig().SetState(PuppetState::alive);
  run.rig().SetMode(PuppetMode::disabled);
  EXPECT_EQ(run.world.world().getNumCollisionObjects(), bodies - static_cast<int>(kMuscleCount));
  run.Run(0.2f);  // the bodies follow the animation out of the world
  EXPECT_NEAR(run.Position(Muscle::pelvis).x, 5.0f, 1e-4f);
  run.rig().SetMode(PuppetMode::active);
  EXPECT_EQ(run.world.world().getNumCollisionObjects(), bodies);
  run.Run(1.0f);
  // The bodies came back at the animated pose, so the puppet should be standing after a second and
  // not lying where it had been frozen.
  EXPECT_GT(run.Position(Muscle::head).y, 1.5f);
}

// --- Teleport and scale ----------------------------------------------------------------------

TEST(RagdollRig, TeleportLeavesNoVelocity) {
  PuppetRun run;
  run.core->SetBalanceEnabled(false);
  for (int i = 0; i < 40; ++i) {  // gliding forward, up to 4 m/s
    // The speed rises by 0.2 m/s per step, reaches 4 m/s at step 20 and then holds for the other
    // half of the loop.
    run.character.position.z += std::min(4.0f, 0.2f * static_cast<float>(i)) * kStep;
    run.Step();
  }
  // The test means nothing unless the puppet is really moving, so it ends here if the glide did
  // not get it up to speed.
  ASSERT_GT(run.MaxSpeed(), 2.0f);
  const glm::vec3 pelvis = run.Position(Muscle::pelvis);
  // The pivot is the ground point under the character, which makes the body turn about its own
  // feet and not about the world origin.
  const glm::vec3 ground(run.character.position.x, 0.0f, run.character.position.z);
  const glm::vec3 to(10.0f, 0.0f, -5.0f);
  const glm::quat turn = YawRotation(glm::radians(90.0f));
  // A point p ends at ground + (to - ground) + turn * (p - ground), which is to + turn * (p -
  // ground), the formula checked for the pelvis below.
  run.rig().Teleport(to - ground, turn, ground);
  // The character has to move as well, because the next Step sends its pose as the target and
  // would otherwise pull the body back to the old place.
  run.character.position = to;
  run.character.yaw = glm::radians(90.0f);
  EXPECT_EQ(run.MaxSpeed(), 0.0f);
  EXPECT_EQ(run.MaxSpin(), 0.0f);
  EXPECT_LT(glm::length(run.Position(Muscle::pelvis) - (to + turn * (pelvis - ground))), 1e-4f);
  run.Step();  // the target moved along: nothing drags the body back
  EXPECT_LT(run.MaxSpeed(), 1.0f);
}

// Grows the puppet while it stands and checks that heights follow the scale, so the pelvis goes
// from 0.95 m to 2.85 m, without a single balance event.
TEST(RagdollRig, GrowingThreefoldWhileStandingKeepsItStanding) {
  PuppetRun run;
  run.rig().SetPinWeight(0.9f);
  run.Run(0.5f);
  for (int i = 1; i <= 50; ++i) {  // 1 to 3 over a second
    run.character.scale = 1.0f + 2.0f * static_cast<float>(i) / 50.0f;
    // The character and the rig are given the same scale before each step, so the target pose and
    // the bodies never differ in size.
    run.rig().SetScale(run.character.scale);
    run.Step();
  }
  run.Run(3.0f);
  EXPECT_TRUE(run.events.empty());
  EXPECT_NEAR(run.Position(Muscle::pelvis).y, 0.95f * 3.0f, 0.1f);
  EXPECT_GT(run.Position(Muscle::head).y, 1.55f * 3.0f);
  // Mass grows with the cube of the scale: 11 kg at scale 1 becomes 11 * 27 = 297 kg at scale 3.
  EXPECT_NEAR(run.rig().body(0)->getInvMass(), 1.0f / (11.0f * 27.0f), 1e-5f);
  // Growing must not press the body more than 5 cm into the ground.
  EXPECT_GT(run.rig().LowestPoint(), -0.05f);
}

}  // namespace
}  // namespace hop::test
