// The Bullet world on its own: force modes, drag, resting, queries, triggers, contacts,
// hinges and determinism, each against numbers worked out from the model.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/core/Log.h"
#include "platform/physics/Space.h"
#include "support/Assertions.h"

namespace hop::physics {
namespace {

using glm::vec3;
// The length of one step in seconds; the expected numbers below are worked out with it.
constexpr float kDt = 0.02f;
constexpr float kInf = std::numeric_limits<float>::infinity();

// For tests in which motion must come only from what the test applies; the other settings keep
// their defaults.
PhysicsSettings NoGravity() {
  PhysicsSettings s;
  s.gravity = vec3(0);
  return s;
}

// Takes half sizes, so the 20 m ground is Box({10, 0.5f, 10}). The scene files' "size" is the full
// size.
ColliderDesc Box(vec3 half, int layer = 0) {
  ColliderDesc d;
  d.shape.kind = ShapeKind::box;
  d.shape.halfExtents = half;
  d.layer = layer;
  return d;
}
ColliderDesc Sphere(float r, int layer = 0) {
  ColliderDesc d;
  d.shape.kind = ShapeKind::sphere;
  d.shape.radius = r;
  d.layer = layer;
  return d;
}
// height is the full length with both round ends: radius 0.5 and height 3 give a straight core of
// 2 m and a tip 1.5 m from the centre. axis is 0 for x, 1 for y, 2 for z.
ColliderDesc Capsule(float r, float height, int axis, int layer = 0) {
  ColliderDesc d;
  d.shape.kind = ShapeKind::capsule;
  d.shape.radius = r;
  d.shape.height = height;
  d.shape.axis = axis;
  d.layer = layer;
  return d;
}
// glm::quat takes w first, so (1, 0, 0, 0) is no turn.
RigidTransform At(vec3 p, glm::quat q = glm::quat(1, 0, 0, 0)) {
  return {p, q};
}

// The body comes first because AddCollider needs it to attach to. The collider sits at the body's
// origin, so pose().position is also the centre of the shape.
SimBody* Body(Space& s, const ColliderDesc& shape, vec3 at, float mass = 1) {
  BodyDesc d;
  d.mass = mass;
  d.pose.position = at;
  SimBody* b = s.AddBody(d);
  s.AddCollider(shape, RigidTransform{}, b);
  return b;
}

// A 20 m ground box with its top at y = 0.
SimCollider* Ground(Space& s) {
  // No body is passed, which makes the collider static.
  return s.AddCollider(Box({10, 0.5f, 10}), At({0, -0.5f, 0}));
}

// Events are not gathered here; tests that need them step one by one and read events() after each
// step.
void StepFor(Space& s, int steps) {
  for (int i = 0; i < steps; ++i) s.Step(kDt);
}

// ---- force modes ----

struct ForceCase {
  const char* name;
  ForceMode mode;
  // Chooses AddTorque and the angular velocity in place of AddForce and the linear one.
  bool torque;
  float expected;  // change of the velocity (or angular velocity) component, one step
};

class ForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityByTheirRuleAndActForOneStepOnly) {
  const ForceCase& c = GetParam();
  Space s(NoGravity());
  // A 2 kg sphere of radius 0.5: inertia 2/5 m r² = 0.2 kg·m².
  SimBody* b = Body(s, Sphere(0.5f), {0, 5, 0}, 2);
  // Angular drag would slow the spin between the first and the second step and blur the check that
  // the load acts only once.
  b->angularDrag = 0;
  const vec3 load(10, 0, 0);
  if (c.torque)
    ASSERT_TRUE(b->AddTorque(load, c.mode));
  else
    ASSERT_TRUE(b->AddForce(load, c.mode));
  EXPECT_EQ((c.torque ? b->angularVelocity() : b->velocity()).x, 0)
      << "applied at the next step, not now";
  s.Step(kDt);
  const float after = (c.torque ? b->angularVelocity() : b->velocity()).x;
  // The tolerance grows with the expected value, from 1e-4 for changes up to 1 to 0.005 for a
  // change of 50.
  EXPECT_NEAR(after, c.expected, 1e-4f * std::max(1.0f, c.expected));
  s.Step(kDt);
  EXPECT_NEAR((c.torque ? b->angularVelocity() : b->velocity()).x, after,
              1e-4f * std::max(1.0f, c.expected))
      << "a force acts for exactly one step";
}

// Worked for a load of 10, a mass of 2, an inertia of 0.2 and a step of 0.02 s. Force gives 10 / 2
// * 0.02 = 0.1, Acceleration leaves out the mass (0.2), Impulse leaves out the time (5),
// VelocityChange leaves out both (10). For torques the inertia stands in for the mass: 1, 50 and
// 10.
INSTANTIATE_TEST_SUITE_P(
    Table, ForceModes,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, false, 10.0f / 2 * kDt},
                      ForceCase{"Acceleration", ForceMode::Acceleration, false, 10.0f * kDt},
                      ForceCase{"Impulse", ForceMode::Impulse, false, 10.0f / 2},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, false, 10.0f},
                      ForceCase{"TorqueForce", ForceMode::Force, true, 10.0f / 0.2f * kDt},
                      ForceCase{"TorqueImpulse", ForceMode::Impulse, true, 10.0f / 0.2f},
                      ForceCase{"TorqueVelocityChange", ForceMode::VelocityChange, true, 10.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- substeps ----

class Substeps : public ::testing::TestWithParam<int> {};

// Bullet clears forces only after all substeps of one stepSimulation call: a hook that adds
// its force before each substep must not see it pile up.
TEST_P(Substeps, AHookForcePerSubstepActsOncePerSubstep) {
  PhysicsSettings settings = NoGravity();
  settings.substeps = GetParam();
  Space s(settings);
  SimBody* b = Body(s, Sphere(0.5f), {0, 0, 0}, 2);
  int calls = 0;
  s.AddPreSubstep([&](btDynamicsWorld&, float h) {
    EXPECT_FLOAT_EQ(h, kDt / static_cast<float>(GetParam()));
    // Goes straight to the Bullet body and not through AddForce, as a hook with its own forces
    // would.
    b->bullet().applyCentralForce(btVector3(10, 0, 0));
    ++calls;
  });
  s.Step(kDt);
  EXPECT_EQ(calls, GetParam());
  // Each of n substeps adds 10 / 2 * kDt / n, together 0.1 whatever n is. If the force piled up,
  // four substeps would add 1 + 2 + 3 + 4 parts instead of 4 and give 0.25.
  EXPECT_NEAR(b->velocity().x, 10.0f / 2 * kDt, 1e-5f);
}

// A single substep serves as the base case: there nothing can pile up.
INSTANTIATE_TEST_SUITE_P(Counts, Substeps, ::testing::Values(1, 2, 4));

// ---- drag ----

struct DragCase {
  float drag;
  bool angular;
};

class Drag : public ::testing::TestWithParam<DragCase> {};

TEST_P(Drag, DecaysByOneOverOnePlusDragDtEachStep) {
  const DragCase c = GetParam();
  Space s(NoGravity());
  SimBody* b = Body(s, Sphere(0.5f), {0, 0, 0});
  // The drag not under test is set to 0 explicitly, so a default cannot take part in the result.
  b->drag = c.angular ? 0 : c.drag;
  b->angularDrag = c.angular ? c.drag : 0;
  if (c.angular)
    b->SetAngularVelocity({0, 10, 0});
  else
    b->SetVelocity({0, 0, 10});
  StepFor(s, 50);
  // With drag 3.5 this is 10 / 1.07^50, about 0.34. A continuous decay e^(-3.5) would give about
  // 0.30, so the test tells the two rules apart. Drag 0 must leave the full 10.
  const float expected = 10 * std::pow(1 / (1 + c.drag * kDt), 50.0f);
  const float got = c.angular ? b->angularVelocity().y : b->velocity().z;
  EXPECT_NEAR(got, expected, 1e-4f * expected);
}

INSTANTIATE_TEST_SUITE_P(Values, Drag,
                         ::testing::Values(DragCase{0, false}, DragCase{0.05f, false},
                                           DragCase{3.5f, false}, DragCase{0.05f, true},
                                           DragCase{3.5f, true}));

TEST(Drag, WaterDragGivesTheTerminalFallSpeedGOverDrag) {
  Space s;
  SimBody* b = Body(s, Sphere(0.2f), {0, 100, 0});
  b->drag = 3.5f;
  // The distance to the final speed shrinks by 1.07 each step, so after 200 steps it is about a
  // millionth of what it was.
  StepFor(s, 200);
  // v = (v + g·dt)/(1 + c·dt) settles at g/c.
  EXPECT_NEAR(b->velocity().y, -9.81f / 3.5f, 0.01f);
}

// ---- resting ----

struct RestCase {
  const char* name;
  ColliderDesc shape;
  float height;  // of the body's origin at rest
};

class Rest : public ::testing::TestWithParam<RestCase> {};

TEST_P(Rest, ADroppedBodyComesToRestOnTheGround) {
  Space s;
  Ground(s);
  SimBody* b = Body(s, GetParam().shape, {0, 3, 0});
  // The fall from 3 m is over in less than 0.8 s; the rest of the 4 s is for bounces and rocking
  // to die out.
  StepFor(s, 200);
  EXPECT_NEAR(b->pose().position.y, GetParam().height, 0.01f);
  EXPECT_LT(glm::length(b->velocity()), 0.02f);
  // Sleep comes only after a spell of stillness, so a further 3 s are run before asking for it.
  StepFor(s, 150);
  EXPECT_TRUE(b->IsSleeping()) << "still for 2 s";
}

// The expected height is the shape's half size along y; for the capsule, whose axis is x, that is
// its radius and not half of its height.
INSTANTIATE_TEST_SUITE_P(Shapes, Rest,
                         ::testing::Values(RestCase{"Box", Box({0.5f, 0.5f, 0.5f}), 0.5f},
                                           RestCase{"FlatBox", Box({1, 0.1f, 0.4f}), 0.1f},
                                           RestCase{"Sphere", Sphere(0.3f), 0.3f},
                                           RestCase{"LyingCapsule", Capsule(0.25f, 2, 0), 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Rest, ASleepingBodyWakesWhenTouchedAndWhenItsGroundMoves) {
  Space s;
  SimCollider* ground = Ground(s);
  SimBody* resting = Body(s, Box({0.5f, 0.5f, 0.5f}), {0, 0.5f, 0});
  // The box is placed exactly on the ground, so 3 s are enough for it to fall asleep.
  StepFor(s, 150);
  ASSERT_TRUE(resting->IsSleeping());
  // The ball has 2.25 m to go to the box's face at x = -0.5, about 0.4 s at 6 m/s, so the hit
  // falls well inside the 40 steps.
  SimBody* ball = Body(s, Sphere(0.25f), {-3, 0.5f, 0});
  ball->SetVelocity({6, 0, 0});
  StepFor(s, 40);
  EXPECT_FALSE(resting->IsSleeping());
  EXPECT_GT(resting->pose().position.x, 0.1f) << "pushed by the ball";

  // The box has to be asleep again, or the next check would not show that moving the ground is
  // what wakes it.
  StepFor(s, 300);
  ASSERT_TRUE(resting->IsSleeping());
  const float y = resting->pose().position.y;
  s.SetColliderPose(ground, At({0, -1.5f, 0}));
  // Asked before any step: SetColliderPose itself wakes what rests on the collider. A body left
  // asleep would hang in the air over the lowered ground.
  EXPECT_FALSE(resting->IsSleeping());
  StepFor(s, 50);
  // The ground's top went from 0 to -1, and the drop of 1 m takes about 0.45 s of the 1 s run.
  EXPECT_LT(resting->pose().position.y, y - 0.9f) << "fell onto the lowered ground";
}

TEST(Rest, AKinematicBodyMovedStepByStepCarriesWhatStandsOnIt) {
  Space s;
  BodyDesc d;
  // A kinematic body is not moved by gravity or by the weight on it, only by the positions it is
  // given.
  d.isKinematic = true;
  SimBody* lift = s.AddBody(d);
  s.AddCollider(Box({2, 0.25f, 2}), RigidTransform{}, lift);
  // The lift's top is at 0.25, so a box of half size 0.5 stands on it with its centre at 0.75.
  SimBody* box = Body(s, Box({0.5f, 0.5f, 0.5f}), {0, 0.75f, 0});
  StepFor(s, 50);
  for (int i = 1; i <= 50; ++i) {
    // The target is an absolute position, given anew before each step. 0.02 m per step is 1 m/s,
    // and the last target is exactly 1.
    ASSERT_TRUE(lift->MovePosition({0, 0.02f * static_cast<float>(i), 0}));
    s.Step(kDt);
  }
  EXPECT_FLOAT_EQ(lift->pose().position.y, 1.0f);
  EXPECT_NEAR(box->pose().position.y, 1.75f, 0.02f);
  // The box has the lift's own speed, so it is carried and not just pushed out of an overlap again
  // and again.
  EXPECT_NEAR(box->velocity().y, 1.0f, 0.1f);
}

TEST(Rest, FrozenAxesHoldAgainstGravityAndImpacts) {
  Space s;
  BodyDesc d;
  d.pose.position = {0, 2, 0};
  d.constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
  SimBody* b = s.AddBody(d);
  s.AddCollider(Box({0.5f, 0.5f, 0.5f}), RigidTransform{}, b);
  // The ball strikes 0.3 m beside the box's centre in z, so a box free to turn would spin about y.
  SimBody* ball = Body(s, Sphere(0.2f), {-3, 2.4f, 0.3f});
  ball->SetVelocity({8, 0, 0});
  StepFor(s, 60);
  EXPECT_FLOAT_EQ(b->pose().position.y, 2.0f);
  EXPECT_GT(b->pose().position.x, 0.05f) << "free along x";
  // q and -q are the same rotation, hence the absolute value: |w| = 1 means no turn at all.
  EXPECT_FLOAT_EQ(std::abs(b->pose().rotation.w), 1.0f);
}

// ---- queries ----

// Layer 8: a box of half size 1 at the origin; layer 9: a sphere of radius 1 at z = 5;
// layer 10: a standing capsule (radius 0.5, height 3) at x = -5; layer 11: a trigger box at
// x = 5; layer 12: a box turned 90° about y at z = -5, half size (2, 1, 0.5).
class Queries : public ::testing::Test {
 protected:
  void SetUp() override {
    box = s.AddCollider(Box({1, 1, 1}, 8), At({0, 0, 0}));
    sphere = s.AddCollider(Sphere(1, 9), At({0, 0, 5}));
    capsule = s.AddCollider(Capsule(0.5f, 3, 1, 10), At({-5, 0, 0}));
    ColliderDesc t = Box({1, 1, 1}, 11);
    t.trigger = true;
    trigger = s.AddCollider(t, At({5, 0, 0}));
    // A quarter turn about y swaps the half sizes in x and z, so the box spans 0.5 along x and 2
    // along z. Its face toward +x is therefore at x = 0.5.
    turned = s.AddCollider(Box({2, 1, 0.5f}, 12),
                           At({0, 0, -5}, glm::angleAxis(glm::radians(90.0f), vec3(0, 1, 0))));
  }
  Space s{NoGravity()};
  SimCollider *box, *sphere, *capsule, *trigger, *turned;
};

struct RayCase {
  const char* name;
  // dir need not have length 1: "BoxBack" gives (0, 0, 2) and still expects its distance in
  // metres.
  vec3 origin, dir;
  // The limit is inclusive: with a face 4 m away, 4.0 reaches it and 3.99 does not.
  float maxDistance;
  // Bit n admits layer n.
  uint32_t mask;
  bool triggers;
  int target;  // 0 none, 1 box, 2 sphere, 3 capsule, 4 trigger, 5 turned box
  // This and the normal are not looked at when target is 0.
  float distance;
  vec3 normal;
};

class Rays : public Queries, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Rays, HitTheNearestColliderInTheMask) {
  const RayCase& c = GetParam();
  const auto hit = s.Raycast(c.origin, c.dir, c.maxDistance, LayerMask{c.mask}, c.triggers);
  // The order must match the numbers explained at RayCase::target; index 0 is only a filler, as
  // the case of no hit returns before using it.
  SimCollider* targets[] = {nullptr, box, sphere, capsule, trigger, turned};
  if (c.target == 0) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, targets[c.target]);
  EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
  // The direction is normalised here because c.distance is in metres and c.dir may be longer.
  EXPECT_NEAR(glm::length(hit->point - (c.origin + glm::normalize(c.dir) * c.distance)), 0, 1e-4f);
  if (c.target == 1) {
    // Box faces give their exact axis: the game tests wall normals for x == ±1.
    EXPECT_EQ(hit->normal, c.normal);
  } else {
    EXPECT_NEAR(glm::length(hit->normal - c.normal), 0, 1e-4f);
  }
}

constexpr uint32_t kAll = ~0u;
INSTANTIATE_TEST_SUITE_P(
    Table, Rays,
    ::testing::Values(
        RayCase{"BoxTop", {0, 5, 0}, {0, -1, 0}, kInf, kAll, false, 1, 4, {0, 1, 0}},
        RayCase{"BoxBottom", {0, -5, 0}, {0, 1, 0}, kInf, kAll, false, 1, 4, {0, -1, 0}},
        RayCase{"BoxRight", {3, 0.5f, 0}, {-1, 0, 0}, kInf, kAll, false, 1, 2, {1, 0, 0}},
        RayCase{"BoxLeft", {-3, 0.5f, 0.2f}, {1, 0, 0}, kInf, kAll, false, 1, 2, {-1, 0, 0}},
        RayCase{"BoxFront", {0.3f, 0, 3}, {0, 0, -1}, kInf, kAll, false, 1, 2, {0, 0, 1}},
        RayCase{"BoxBack", {0, -0.7f, -3}, {0, 0, 2}, kInf, kAll, false, 1, 2, {0, 0, -1}},
        RayCase{"LayerLeftOut", {0, 5, 0}, {0, -1, 0}, kInf, kAll & ~(1u << 8), false, 0, 0, {}},
        RayCase{"OnlyItsLayer", {0, 5, 0}, {0, -1, 0}, kInf, 1u << 8, false, 1, 4, {0, 1, 0}},
        RayCase{"ShortOfIt", {0, 5, 0}, {0, -1, 0}, 3.99f, kAll, false, 0, 0, {}},
        RayCase{"JustReaches", {0, 5, 0}, {0, -1, 0}, 4.0f, kAll, false, 1, 4, {0, 1, 0}},
        RayCase{"FromInsideSeesNothing", {0, 0, 0}, {0, -1, 0}, kInf, kAll, false, 0, 0, {}},
        RayCase{"TriggerIgnored", {5, 5, 0}, {0, -1, 0}, kInf, kAll, false, 0, 0, {}},
        RayCase{"TriggerAskedFor", {5, 5, 0}, {0, -1, 0}, kInf, kAll, true, 4, 4, {0, 1, 0}},
        RayCase{"Sphere", {0, 0, 10}, {0, 0, -1}, kInf, kAll, false, 2, 4, {0, 0, 1}},
        RayCase{"SphereSlanted",
                {0.6f, 5, 5},
                {0, -1, 0},
                kInf,
                kAll,
                false,
                2,
                5 - 0.8f,
                {0.6f, 0.8f, 0}},
        RayCase{"CapsuleCap", {-5, 5, 0}, {0, -1, 0}, kInf, kAll, false, 3, 3.5f, {0, 1, 0}},
        RayCase{"CapsuleSide", {-8, 0.3f, 0}, {1, 0, 0}, kInf, kAll, false, 3, 2.5f, {-1, 0, 0}},
        RayCase{"TurnedBoxFace", {3, 0, -5}, {-1, 0, 0}, kInf, kAll, false, 5, 2.5f, {1, 0, 0}},
        RayCase{"NearerOfTwo",
                {0, 0, 10},
                {0, 0, -1},
                kInf,
                (1u << 8) | (1u << 9),
                false,
                2,
                4,
                {0, 0, 1}},
        RayCase{"FartherWhenNearerMasked",
                {0, 0, 10},
                {0, 0, -1},
                kInf,
                1u << 8,
                false,
                1,
                9,
                {0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Queries, ABodysColliderIsHitWhereTheBodyNowIs) {
  BodyDesc d;
  d.pose.position = {0, 10, 0};
  SimBody* b = s.AddBody(d);
  // The collider is lifted by 0.5 within the body, so its top is 1 m above the body's origin and
  // not 0.5.
  s.AddCollider(Box({0.5f, 0.5f, 0.5f}, 3), At({0, 0.5f, 0}), b);
  b->SetVelocity({0, -5, 0});
  StepFor(s, 10);  // 1 m lower
  const auto hit = s.Raycast({0, 20, 0}, {0, -1, 0}, kInf, LayerMask{1u << 3}, false);
  ASSERT_TRUE(hit);
  // After 10 steps at 5 m/s the origin is at y = 9 and the top at 10. A ray using the starting
  // pose would report 9 instead of 10.
  EXPECT_NEAR(hit->distance, 20 - (9 + 1.0f), 1e-3f);
}

// A ray wanting no layer that rides a body walks only the bounds that stayed put, plus the
// static colliders and triggers that moved lately: each kind must still be found, and a
// collider put on the wanted layer of a body must bring the body back into the walk.
TEST(QueriesAfterSteps, RaysFindSettledAndMovedStaticsTriggersAndBodies) {
  Space s(NoGravity());
  s.AddCollider(Box({1, 0.5f, 1}, 8), At({0, -0.5f, 0}));  // settles into the fixed tree
  SimCollider* moved = s.AddCollider(Box({1, 0.5f, 1}, 8), At({20, -0.5f, 0}));
  SimBody* body = Body(s, Box({0.5f, 0.5f, 0.5f}), {-10, 0, 0});
  ColliderDesc hand = Sphere(0.5f, 11);
  hand.trigger = true;
  // The trigger rides the body 3 m above its origin, so its top is at 3.5, over the body's own box
  // in the same column.
  s.AddCollider(hand, At({0, 3, 0}), body);
  // These steps give the static colliders time to settle before one of them is moved.
  StepFor(s, 10);
  s.SetColliderPose(moved, At({10, -0.5f, 0}));
  // Casts straight down from y = 20 in the column at x, so each check picks its object by x, layer
  // and trigger choice alone.
  auto down = [&](float x, uint32_t mask, bool triggers) {
    return s.Raycast({x, 20, 0}, {0, -1, 0}, kInf, LayerMask{mask}, triggers);
  };
  ASSERT_TRUE(down(0, 1u << 8, false));
  EXPECT_NEAR(down(0, 1u << 8, false)->distance, 20, 1e-4f);
  ASSERT_TRUE(down(10, 1u << 8, false));
  EXPECT_EQ(down(10, 1u << 8, false)->collider, moved);
  EXPECT_FALSE(down(20, 1u << 8, false)) << "found where it was";
  ASSERT_TRUE(down(-10, 1u << 11, true));
  EXPECT_NEAR(down(-10, 1u << 11, true)->distance, 20 - 3.5f, 1e-4f);
  EXPECT_FALSE(down(-10, 1u << 11, false));
  // The body's box is still on layer 0 here, and the trigger above it is neither on layer 8 nor
  // asked for.
  EXPECT_FALSE(down(-10, 1u << 8, false));
  // solids() leaves out the trigger, so its first entry is the box. Until now no solid on a body
  // had layer 8; from this call on, rays that want layer 8 must look at bodies too.
  s.SetColliderLayer(body->solids().front(), 8);
  ASSERT_TRUE(down(-10, 1u << 8, false));
  EXPECT_NEAR(down(-10, 1u << 8, false)->distance, 20 - 0.5f, 1e-4f);
}

TEST_F(Queries, SphereSweepsReturnEveryHitNearestFirst) {
  // Straight down through the sphere's column: the sphere only.
  auto hits = s.SphereCastAll({0, 5, 5}, 0.5f, {0, -1, 0}, 10, LayerMask{kAll}, false);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider, sphere);
  // The sweep stops when the centres are 1 + 0.5 m apart, at y = 1.5.
  EXPECT_NEAR(hits[0].distance, 5 - 1.5f, 1e-4f);

  // Along x at y = 0: capsule (from x = -10), box, and the trigger only when asked.
  hits = s.SphereCastAll({-10, 0, 0}, 0.5f, {1, 0, 0}, 20, LayerMask{kAll}, false);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].collider, capsule);
  // The capsule stands at x = -5 and both radii are 0.5, so contact comes at x = -6, 4 m from the
  // start.
  EXPECT_NEAR(hits[0].distance, 10 - 5 - 1.0f, 1e-4f);
  EXPECT_EQ(hits[1].collider, box);
  EXPECT_NEAR(hits[1].distance, 10 - 1.5f, 1e-4f);
  // The trigger box at x = 5 joins as the third hit; with the mask of layer 8 alone only the box
  // remains, even though triggers are asked for.
  EXPECT_EQ(s.SphereCastAll({-10, 0, 0}, 0.5f, {1, 0, 0}, 20, LayerMask{kAll}, true).size(), 3u);
  EXPECT_EQ(s.SphereCastAll({-10, 0, 0}, 0.5f, {1, 0, 0}, 20, LayerMask{1u << 8}, true).size(), 1u);
}

TEST_F(Queries, SphereSweepsMeetBoxEdgesRoundAndStartInsideAtZero) {
  // Centre 0.3 m beyond the x face: the sphere meets the top edge when the edge is r away.
  auto hits = s.SphereCastAll({1.3f, 5, 0}, 0.5f, {0, -1, 0}, 10, LayerMask{1u << 8}, false);
  ASSERT_EQ(hits.size(), 1u);
  // With radius 0.5 and 0.3 m sideways, the centre is sqrt(0.25 - 0.09) = 0.4 above the edge at
  // contact. It stops at y = 1.4 after 3.6 m, with the normal (0.3, 0.4) / 0.5. A box simply
  // enlarged by the radius would stop it at 1.5.
  EXPECT_NEAR(hits[0].distance, 5 - 1.4f, 1e-4f);
  EXPECT_NEAR(glm::length(hits[0].normal - vec3(0.6f, 0.8f, 0)), 0, 1e-4f);
  EXPECT_NEAR(glm::length(hits[0].point - vec3(1, 1, 0)), 0, 1e-4f);
  // Already overlapping at the start.
  hits = s.SphereCastAll({0, 1.2f, 0}, 0.5f, {0, 1, 0}, 10, LayerMask{1u << 8}, false);
  ASSERT_EQ(hits.size(), 1u);
  // The centre starts 0.2 m above the top with a radius of 0.5. An overlap at the start has no
  // surface crossed on the way, so the distance is 0 and the normal is the sweep's direction
  // reversed.
  EXPECT_EQ(hits[0].distance, 0);
  EXPECT_EQ(hits[0].normal, vec3(0, -1, 0));
  // Passing 0.1 m clear of the corner: nothing.
  EXPECT_TRUE(
      s.SphereCastAll({1.45f, 5, 1.45f}, 0.5f, {0, -1, 0}, 10, LayerMask{1u << 8}, false).empty());
}

TEST(QueriesMesh, RaysAndSweepsHitTriangleMeshes) {
  Space s(NoGravity());
  ColliderDesc ramp;
  ramp.shape.kind = ShapeKind::triangleMesh;
  // A 4 m square at y = 0 made of two triangles.
  ramp.shape.vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
  // Each three indices make a triangle; both share the diagonal from vertex 0 to vertex 2.
  ramp.shape.indices = {0, 2, 1, 0, 3, 2};
  SimCollider* mesh = s.AddCollider(ramp, At({0, 1, 0}));
  ASSERT_NE(mesh, nullptr);
  const auto hit = s.Raycast({0.5f, 50, 0.5f}, {0, -1, 0}, kInf, LayerMask{kAll}, false);
  ASSERT_TRUE(hit);
  // The mesh lies at y = 1 by its pose, 49 m below the ray's start. The ray is off the diagonal's
  // end points but on the diagonal itself, so the shared edge must leave no gap.
  EXPECT_NEAR(hit->distance, 49, 1e-3f);
  // Only the axis of the normal is checked, not which side of the triangle it points to.
  EXPECT_NEAR(std::abs(hit->normal.y), 1, 1e-5f);
  const auto sweep = s.SphereCastAll({0, 5, 0}, 0.5f, {0, -1, 0}, 10, LayerMask{kAll}, false);
  ASSERT_EQ(sweep.size(), 1u);
  // The sphere touches at y = 1.5. The tolerance is a hundred times wider than for sweeps against
  // boxes and spheres.
  EXPECT_NEAR(sweep[0].distance, 3.5f, 1e-2f);
}

// ---- triggers and contacts ----

std::vector<TriggerPhase> PhasesOver(Space& s, int steps) {
  std::vector<TriggerPhase> phases;
  for (int i = 0; i < steps; ++i) {
    s.Step(kDt);
    // events() describes the last step only, so it has to be read after each one; reading once at
    // the end would miss what came before.
    for (const TriggerEvent& e : s.events().triggers) phases.push_back(e.phase);
  }
  return phases;
}

TEST(Triggers, EnterStayExitInOrderAsABodyPassesThrough) {
  Space s(NoGravity());
  ColliderDesc volume = Box({1, 1, 1});
  volume.trigger = true;
  SimCollider* v = s.AddCollider(volume, At({0, 0, 0}));
  SimBody* ball = Body(s, Sphere(0.25f), {-3, 0, 0});
  ball->SetVelocity({5, 0, 0});  // 0.1 m per step; inside while x in (-1.25, 1.25)
  // 6 m of travel, from x = -3 to 3, so the ball has left the volume well before the last step.
  const auto phases = PhasesOver(s, 60);
  ASSERT_GE(phases.size(), 3u);
  EXPECT_EQ(phases.front(), TriggerPhase::enter);
  EXPECT_EQ(phases.back(), TriggerPhase::exit);
  const auto stays = std::count(phases.begin(), phases.end(), TriggerPhase::stay);
  EXPECT_EQ(stays + 2, static_cast<long>(phases.size())) << "one enter, stays, one exit";
  // 2.5 m at 0.1 m per step is 25 steps inside; the first of them is the enter, which leaves 24
  // stays. The margin allows for where the steps fall at the borders.
  EXPECT_NEAR(static_cast<float>(stays), 2.5f / 0.1f - 1, 1.5f);
  (void)v;
}

TEST(Triggers, ATriggerOnABodyFollowsItAndIgnoresItsOwnBody) {
  Space s(NoGravity());
  SimBody* carrier = Body(s, Box({0.5f, 0.5f, 0.5f}), {-4, 0, 0});
  ColliderDesc hand = Sphere(0.6f);
  // The sphere reaches 0.1 m beyond the faces of the box that carries it, so ahead of the body the
  // trigger is the first to meet the wall.
  hand.trigger = true;
  s.AddCollider(hand, RigidTransform{}, carrier);
  s.AddCollider(Box({0.2f, 2, 2}), At({0, 0, 0}));  // a static wall in its path
  carrier->SetVelocity({4, 0, 0});
  std::vector<TriggerEvent> all;
  int contacts = 0;
  for (int i = 0; i < 60; ++i) {
    s.Step(kDt);
    for (auto e : s.events().triggers) all.push_back(e);
    contacts += static_cast<int>(s.events().contacts.size());
  }
  // The sphere (0.6) reaches the wall's face at x = -0.2 when the body is at -0.8, before the
  // box (0.5) does; the box then stops against the wall.
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().phase, TriggerPhase::enter);
  // The trigger gives no contact of its own; the single one is the box against the wall. Pressing
  // on against the wall begins no second collision.
  EXPECT_EQ(contacts, 1);
  // The wall's face is at -0.2 and the box's half size is 0.5.
  EXPECT_NEAR(carrier->pose().position.x, -0.7f, 0.02f);
}

TEST(Triggers, StaticTriggersAndStaticSolidsNeverPair) {
  Space s(NoGravity());
  ColliderDesc volume = Box({1, 1, 1});
  volume.trigger = true;
  s.AddCollider(volume, At({0, 0, 0}));
  // The two overlap from the start, so the empty list is due to the kind of pair and not to
  // distance.
  s.AddCollider(Box({0.5f, 0.5f, 0.5f}), At({0.5f, 0, 0}));
  EXPECT_TRUE(PhasesOver(s, 5).empty());
}

// A capsule held still across a turned trigger box enters it when any of it is inside: its
// core wholly or partly, or only its rounded side or end; not when it is a few centimetres off.
TEST(Triggers, AStillCapsuleEntersATurnedBoxWhenAnyOfItIsInside) {
  struct Case {
    const char* name;
    vec3 local;  // the capsule's centre in the box's frame; its core lies along the box's x
    bool enters;
  };
  const glm::quat turn = glm::angleAxis(glm::radians(60.0f), vec3(0, 1, 0));
  const vec3 centre(4, 1, -2);
  // The box's half size is (1, 0.5, 2); the capsule has radius 0.1 and a core reaching 0.4 to each
  // side. In the side case it reaches in to 2.05 - 0.1 = 1.95, below 2; in the end case its tip is
  // at 1.45 - 0.5 = 0.95, below 1. The last two stop 0.1 m short, at 2.1 and 1.1.
  for (const Case& c : {Case{"CoreInside", {0.3f, 0.1f, -1.2f}, true},
                        Case{"CoreAcrossTheEndFace", {1.2f, 0, 0}, true},
                        Case{"OnlyItsSideReachesIn", {0, 0, 2.05f}, true},
                        Case{"OnlyItsEndReachesIn", {1.45f, 0, 0}, true},
                        Case{"BesideTheSideFace", {0, 0, 2.2f}, false},
                        Case{"BeyondTheEndFace", {1.6f, 0, 0}, false}}) {
    Space s(NoGravity());
    ColliderDesc volume = Box({1, 0.5f, 2});
    volume.trigger = true;
    s.AddCollider(volume, At(centre, turn));
    SimBody* capsule = Body(s, Capsule(0.1f, 1.0f, 0), centre + turn * c.local);
    // Body places the capsule unturned. The teleport gives it the box's turn before the first
    // step, so no step sees it in the wrong pose.
    capsule->Teleport(At(centre + turn * c.local, turn));
    const auto phases = PhasesOver(s, 3);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), TriggerPhase::enter), c.enters ? 1 : 0)
        << c.name;
    // The capsule does not move, so an exit would mean that the overlap test wavers from step to
    // step.
    EXPECT_EQ(std::count(phases.begin(), phases.end(), TriggerPhase::exit), 0) << c.name;
  }
}

TEST(Contacts, ACollisionBeginsOnceWithTheSpeedOfImpact) {
  Space s;
  SimCollider* ground = Ground(s);
  // The gap under the ball is 1.25 m: its centre starts one radius higher than that.
  SimBody* ball = Body(s, Sphere(0.25f), {0, 0.25f + 1.25f, 0});
  std::vector<ContactEvent> begins;
  for (int i = 0; i < 150; ++i) {
    s.Step(kDt);
    for (const auto& e : s.events().contacts) begins.push_back(e);
  }
  ASSERT_EQ(begins.size(), 1u) << "resting on the ground is no new collision";
  const ContactEvent& e = begins[0];
  // Which collider of the pair is a and which is b is not fixed, so the test finds out before it
  // reads the other side or the sign of the normal.
  const bool ballIsA = s.FindCollider(e.a)->body() == ball;
  EXPECT_EQ(s.FindCollider(ballIsA ? e.b : e.a), ground);
  EXPECT_NEAR(glm::length(e.relativeVelocity), std::sqrt(2 * 9.81f * 1.25f), 0.15f);
  ASSERT_FALSE(e.points.empty());
  EXPECT_NEAR(e.points[0].point.y, 0, 0.02f);
  // The normal points out of b toward a.
  EXPECT_NEAR(e.points[0].normal.y, ballIsA ? 1.0f : -1.0f, 1e-3f);
}

TEST(Contacts, ACompoundBodyReportsWhichOfItsCollidersTouched) {
  Space s;
  Ground(s);
  BodyDesc d;
  d.pose.position = {0, 2, 0};
  SimBody* b = s.AddBody(d);
  // Poses of a body's colliders are relative to the body: this one is level with its origin, the
  // other 1 m higher on the far side.
  SimCollider* left = s.AddCollider(Box({0.5f, 0.5f, 0.5f}), At({-1, 0, 0}), b);
  SimCollider* right = s.AddCollider(Box({0.5f, 0.5f, 0.5f}), At({1, 1, 0}), b);  // higher
  EXPECT_NEAR(b->centerOfMass().x, 0, 1e-5f);
  // Two boxes of equal size weigh the same, so the centre of mass is midway between y = 0 and y =
  // 1 and not at the body's origin.
  EXPECT_NEAR(b->centerOfMass().y, 0.5f, 1e-5f);
  // Only the left box reaches the ground. A body free to turn would tip over onto the right one
  // and report a second collision.
  b->SetConstraints(RigidbodyConstraints::FreezeRotation);
  std::vector<uint64_t> touched;
  for (int i = 0; i < 100; ++i) {
    s.Step(kDt);
    for (const auto& e : s.events().contacts)
      touched.push_back(s.FindCollider(e.a)->body() ? e.a : e.b);
  }
  ASSERT_EQ(touched.size(), 1u);
  EXPECT_EQ(touched[0], left->id());
  // pose() is that of the body's origin, not of its centre of mass: the origin is level with the
  // left box, whose half height is 0.5.
  EXPECT_NEAR(b->pose().position.y, 0.5f, 0.01f);
  (void)right;
}

// ---- hinges ----

struct HingeCase {
  const char* name;
  float breakForce, breakTorque;
  vec3 pull;   // extra force on the body each step, N
  vec3 twist;  // extra torque each step, N·m
  bool breaks;
};

class Hinges : public ::testing::TestWithParam<HingeCase> {};

// A 10 kg box hangs from the world by a hinge at its top: the hinge carries m·g = 98.1 N.
TEST_P(Hinges, HoldBelowTheirLimitsAndBreakAbove) {
  const HingeCase& c = GetParam();
  Space s;
  SimBody* b = Body(s, Box({0.25f, 0.5f, 0.25f}), {0, 3, 0}, 10);
  HingeDesc h;
  h.body = b;
  // The anchor is given in the body's own space, here the middle of its top face. h.connected is
  // left unset, which ties the hinge to the world.
  h.anchor = {0, 0.5f, 0};
  h.axis = {1, 0, 0};
  h.breakForce = c.breakForce;
  h.breakTorque = c.breakTorque;
  SimHinge* hinge = s.AddHinge(h);
  ASSERT_NE(hinge, nullptr);
  int breaks = 0;
  for (int i = 0; i < 100; ++i) {
    // A load acts for one step only, so a steady pull has to be added again before each step.
    b->AddForce(c.pull, ForceMode::Force);
    b->AddTorque(c.twist, ForceMode::Force);
    s.Step(kDt);
    // Summed over all steps, so a break that was reported more than once would show.
    breaks += static_cast<int>(s.events().breaks.size());
  }
  EXPECT_EQ(breaks, c.breaks ? 1 : 0);
  EXPECT_EQ(hinge->broken(), c.breaks);
  if (c.breaks) {
    EXPECT_LT(b->pose().position.y, 2) << "falls once free";
  } else {
    EXPECT_NEAR(b->pose().position.y, 3, 0.01f);
    // The hinge balances weight and pull together: a pull of (0, -100, 0) makes it 198.1 N upward.
    EXPECT_NEAR(glm::length(hinge->currentForce()), glm::length(vec3(0, 98.1f, 0) - c.pull), 3.0f);
  }
}

// The pull of 100 N brings the load to 198.1 N, above the limit of 150 and below 250. A twist
// about y cannot turn a hinge whose axis is x, so the hinge must carry its 100 N·m, which is
// between 50 and 200. A twist about x merely swings the box and does not count against
// breakTorque.
INSTANTIATE_TEST_SUITE_P(
    Table, Hinges,
    ::testing::Values(
        HingeCase{"HoldsItsWeight", 150, kInf, {}, {}, false},
        HingeCase{"TooWeakForItsWeight", 50, kInf, {}, {}, true},
        HingeCase{"PulledPastItsLimit", 150, kInf, {0, -100, 0}, {}, true},
        HingeCase{"PulledBelowItsLimit", 250, kInf, {0, -100, 0}, {}, false},
        HingeCase{"TwistedAcrossTheAxisPastItsLimit", kInf, 50, {}, {0, 100, 0}, true},
        HingeCase{"TwistedAcrossTheAxisBelowItsLimit", kInf, 200, {}, {0, 100, 0}, false},
        HingeCase{"TurnedAboutItsAxisIsNoLoad", kInf, 50, {}, {5, 0, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HingeToABody, HangsFromItFollowsItAndDoesNotCollideWithIt) {
  Space s;
  BodyDesc carrier;
  carrier.isKinematic = true;
  carrier.pose.position = {0, 3, 0};
  SimBody* a = s.AddBody(carrier);
  s.AddCollider(Box({0.5f, 0.5f, 0.5f}), RigidTransform{}, a);
  // Overlapping its carrier by 0.1 m: the pair must not collide.
  SimBody* b = Body(s, Box({0.2f, 0.5f, 0.2f}), {0, 2.1f, 0}, 2);
  HingeDesc h;
  h.body = b;
  h.connected = a;
  h.anchor = {0, 0.5f, 0};  // at (0, 2.6, 0), inside the carrier
  h.axis = {0, 0, 1};
  ASSERT_NE(s.AddHinge(h), nullptr);
  int contacts = 0;
  for (int i = 1; i <= 100; ++i) {
    // The carrier goes 0.02 m per step to x = 1, reached at step 50, and then stands still while
    // the steps go on.
    a->MovePosition({std::min(1.0f, 0.02f * static_cast<float>(i)), 3, 0});
    s.Step(kDt);
    contacts += static_cast<int>(s.events().contacts.size());
  }
  StepFor(s, 150);  // let the swing die down a little
  EXPECT_EQ(contacts, 0);
  // The local anchor is turned and moved by the body's pose to get its place in the world.
  const vec3 anchor = b->pose().position + b->pose().rotation * vec3(0, 0.5f, 0);
  // The anchor began at (0, 2.6, 0) and the carrier moved 1 m along x. The body may still swing,
  // but its hinge point must not leave this spot.
  EXPECT_NEAR(glm::distance(anchor, vec3(1, 2.6f, 0)), 0, 0.01f)
      << "the hinge point rides with the carrier";
  EXPECT_LT(b->pose().position.y, 2.6f) << "hanging below it";
}

TEST(HingeLimits, StopTheBodyAtTheirAngles) {
  for (const float sign : {1.0f, -1.0f}) {
    Space s(NoGravity());
    SimBody* b = Body(s, Box({0.5f, 0.1f, 0.1f}), {0, 0, 0}, 1);
    HingeDesc h;
    h.body = b;
    h.axis = {0, 0, 1};
    h.useLimits = true;
    // The limits are in degrees, as is hinge->angle(), and are measured from the pose in which the
    // hinge was made.
    h.minAngle = -20;
    h.maxAngle = 45;
    SimHinge* hinge = s.AddHinge(h);
    for (int i = 0; i < 100; ++i) {
      // The torque continues for the full 2 s although the stop is reached in a fraction of that,
      // so the limit is tested under steady pressure.
      b->AddTorque({0, 0, sign * 2}, ForceMode::Force);
      s.Step(kDt);
    }
    const float expected = sign > 0 ? 45 : -20;
    EXPECT_NEAR(hinge->angle(), expected, 2) << "sign " << sign;
    // glm::angle gives the amount of the turn without a sign, and the direction is in the axis. A
    // turn of 20 degrees about -z thus becomes -20, which checks the sign of hinge->angle()
    // against the body's real pose.
    const float turned = glm::degrees(glm::angle(b->pose().rotation)) *
                         (glm::axis(b->pose().rotation).z < 0 ? -1 : 1);
    EXPECT_NEAR(turned, expected, 2) << "about +z by the right-hand rule";
  }
}

// ---- determinism and bad input ----

std::vector<float> PileState(int steps) {
  Space s;
  Ground(s);
  std::vector<SimBody*> boxes;
  for (int i = 0; i < 40; ++i) {
    // Four columns by three rows to a layer of 12, slightly shifted so that the stacks are uneven.
    // Body 7 has x = 3 * 0.6 - 0.9 + 0.05 = 0.95, z = 0 and height 1; body 12 begins the next
    // layer, 0.6 higher.
    const float x = static_cast<float>(i % 4) * 0.6f - 0.9f + static_cast<float>(i % 3) * 0.05f;
    const float z = static_cast<float>((i / 4) % 3) * 0.6f - 0.6f;
    boxes.push_back(Body(s, i % 2 ? Box({0.25f, 0.25f, 0.25f}) : Sphere(0.25f),
                         {x, 1 + 0.6f * static_cast<float>(i / 12), z}));
    boxes.back()->SetAngularVelocity({0.1f * static_cast<float>(i % 5), 0, 0});
  }
  StepFor(s, steps);
  std::vector<float> state;
  for (SimBody* b : boxes) {
    const RigidTransform p = b->pose();
    // Ten numbers for each of the 40 bodies: the full pose and a part of the velocities.
    for (float v :
         {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z,
          p.rotation.w, b->velocity().x, b->velocity().y, b->angularVelocity().z})
      state.push_back(v);
  }
  return state;
}

TEST(Determinism, TwoRunsFromTheSameStartAreBitIdentical) {
  const auto a = PileState(120);
  const auto b = PileState(120);
  ASSERT_EQ(a.size(), b.size());
  // A comparison of the raw bits: one differing rounding anywhere in 120 steps fails it.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST(BadInput, NonFiniteLoadsAndPosesAreRefusedAndLeaveTheBodyAsItWas) {
  Space s(NoGravity());
  SimBody* b = Body(s, Sphere(0.5f), {1, 2, 3});
  b->SetVelocity({1, 0, 0});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each setter answers false instead of taking the value, and one bad component is enough to
  // refuse the whole vector.
  EXPECT_FALSE(b->SetVelocity({nan, 0, 0}));
  EXPECT_FALSE(b->SetAngularVelocity({0, kInf, 0}));
  EXPECT_FALSE(b->AddForce({0, nan, 0}, ForceMode::Impulse));
  EXPECT_FALSE(b->AddTorque({kInf, 0, 0}, ForceMode::Force));
  EXPECT_FALSE(b->Teleport({{nan, 0, 0}, glm::quat(1, 0, 0, 0)}));
  EXPECT_FALSE(b->MovePosition({0, 0, kInf}));
  EXPECT_FALSE(b->SetMass(0));
  EXPECT_FALSE(b->SetMass(-1));
  EXPECT_FALSE(b->SetMass(nan));
  s.Step(kDt);
  EXPECT_EQ(b->velocity(), vec3(1, 0, 0));
  // One step at the old 1 m/s moves x from 1 to 1.02, so none of the refused calls left a load or
  // target waiting for the step.
  EXPECT_NEAR(b->pose().position.x, 1.02f, 1e-5f);
  // Queries have no such return value: bad input to them looks like a miss or an empty list.
  EXPECT_FALSE(s.Raycast({nan, 0, 0}, {0, -1, 0}, kInf, LayerMask{kAll}, false));
  EXPECT_TRUE(s.SphereCastAll({0, 5, 0}, nan, {0, -1, 0}, kInf, LayerMask{kAll}, false).empty());
}

TEST(BadInput, ShapesWithoutAPositiveSizeAreRefused) {
  Space s;
  for (const ColliderDesc& bad :
       {Box({0, 1, 1}), Box({1, -1, 1}), Sphere(0), Sphere(-2), Capsule(0.5f, 0, 1),
        Box({1, std::numeric_limits<float>::quiet_NaN(), 1}), Sphere(kInf)}) {
    std::string why;
    // CheckShape gives the reason in words; AddCollider refuses the same shape with a null
    // pointer, so its callers must test the result.
    EXPECT_FALSE(CheckShape(bad.shape, why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(s.AddCollider(bad, RigidTransform{}), nullptr);
  }
}

// A pre-substep hook runs inside Bullet's step: the world cannot take a new body there. The
// call is refused (a programmer error, fatal in tests), and AfterStep adds it once the step is
// over, in time for the next step.
TEST(SpaceGuard, ABodyAskedForInsideASubstepIsRefusedAndAfterStepAddsIt) {
  Space s(NoGravity());
  Body(s, Sphere(0.5f), vec3(0));
  SimBody* late = nullptr;
  bool asked = false;
  int bodiesSeenByLaterSubsteps = 0;
  s.AddPreSubstep([&](btDynamicsWorld& world, float) {
    // Written anew at each substep, so after a step it holds what the last substep saw.
    bodiesSeenByLaterSubsteps = world.getNumCollisionObjects();
    // The hook runs at every substep, but the body must be asked for once only; exchange sets the
    // flag and tells whether it was set before.
    if (std::exchange(asked, true)) return;
    s.AfterStep([&] { late = Body(s, Sphere(0.5f), vec3(5, 0, 0)); });
  });
  s.Step(kDt);
  ASSERT_NE(late, nullptr) << "added when the step was over";
  // The world was counted before the deferred call ran, so only the first body is in it.
  EXPECT_EQ(bodiesSeenByLaterSubsteps, 1) << "not during it";
  s.Step(kDt);
  EXPECT_EQ(bodiesSeenByLaterSubsteps, 2);
  EXPECT_FALSE(s.stepping());

  // While this object lives, the failed check is logged and the call returns, so the result can be
  // examined; the death test below does without it.
  test::NonFatalAssertions logged;
  LogCapture cap;
  // An address that marks "not tried yet" and is never dereferenced. nullptr cannot serve, as it
  // is the answer expected from the refused call.
  SimBody* refused = reinterpret_cast<SimBody*>(1);
  const int hook = s.AddPreSubstep([&](btDynamicsWorld&, float) {
    if (refused == reinterpret_cast<SimBody*>(1)) refused = Body(s, Sphere(0.5f), vec3(9, 0, 0));
  });
  s.Step(kDt);
  // The hook captures refused by reference and is taken out as soon as its one step is done.
  s.RemovePreSubstep(hook);
  EXPECT_EQ(refused, nullptr);
  EXPECT_TRUE(cap.Contains("Space::AddBody inside a physics step")) << "names the call";
  EXPECT_TRUE(cap.Contains("Space::AfterStep")) << "and the deferred form";
}

TEST(SpaceGuardDeathTest, RemovingABodyInsideASubstepStopsTheTest) {
  Space s(NoGravity());
  SimBody* b = Body(s, Sphere(0.5f), vec3(0));
  s.AddPreSubstep([&](btDynamicsWorld&, float) { s.RemoveBody(b); });
  // EXPECT_DEATH runs the step in a child process, so the abort does not end the test program. The
  // pattern wants both the refused call and the deferred form in the message, in that order.
  EXPECT_DEATH(s.Step(kDt), "Space::RemoveBody inside a physics step.*Space::AfterStep");
}

}  // namespace
}  // namespace hop::physics
