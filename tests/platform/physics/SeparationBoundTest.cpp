// The gap bound that lets the Space skip contact searches: it must never exceed the true
// distance (a contact would be missed), and it must see plainly separated shapes as apart.
#include "platform/physics/SeparationBound.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace hop::physics {
namespace {

struct ShapeCase {
  const char* name;
  std::function<std::unique_ptr<btConvexShape>()> make;
};

const ShapeCase kShapes[] = {
    {"box", [] { return std::make_unique<btBoxShape>(btVector3(0.12f, 0.1f, 0.08f)); }},
    {"thinBox", [] { return std::make_unique<btBoxShape>(btVector3(0.5f, 0.01f, 0.3f)); }},
    {"sphere", [] { return std::make_unique<btSphereShape>(0.1f); }},
    {"capsuleX", [] { return std::make_unique<btCapsuleShapeX>(0.05f, 0.3f); }},
    {"capsuleY", [] { return std::make_unique<btCapsuleShape>(0.06f, 0.25f); }},
    {"capsuleZ", [] { return std::make_unique<btCapsuleShapeZ>(0.04f, 0.4f); }},
};

// Bullet's own distance between the two shapes (negative when they overlap).
float GjkDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                  const btTransform& tb) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver depth;
  btGjkPairDetector gjk(&a, &b, &simplex, &depth);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = ta;
  input.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(input, out, nullptr);
  EXPECT_TRUE(out.m_hasResult);
  return out.m_distance;
}

btTransform RandomPose(std::mt19937& rng, float spread) {
  std::uniform_real_distribution<float> pos(-spread, spread), unit(-1, 1);
  btQuaternion q(unit(rng), unit(rng), unit(rng), unit(rng));
  if (q.length2() < 1e-4f) q = btQuaternion::getIdentity();
  return btTransform(q.normalized(), btVector3(pos(rng), pos(rng), pos(rng)));
}

class PairOfShapes : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(PairOfShapes, TheBoundNeverExceedsTheDistanceAndSeesPlainGapsAsApart) {
  const auto [i, j] = GetParam();
  const auto a = kShapes[i].make();
  const auto b = kShapes[j].make();
  std::mt19937 rng(static_cast<unsigned>(17 * i + j));
  int apart = 0, seenApart = 0;
  for (int k = 0; k < 3000; ++k) {
    const btTransform ta = RandomPose(rng, 0.5f), tb = RandomPose(rng, 0.5f);
    const float bound = SeparationBound(*a, ta, *b, tb).value();
    const float distance = GjkDistance(*a, ta, *b, tb);
    ASSERT_LE(bound, distance + 1e-4f) << "pose " << k;
    // Asked only whether they are more than 0.1 apart, it must answer as the best bound does.
    ASSERT_EQ(SeparationBound(*a, ta, *b, tb, 0.1f).value() > 0.1f, bound > 0.1f) << "pose " << k;
    if (distance > 0.3f) ++apart, seenApart += bound > 0.0f;
  }
  // Shapes far apart for their size are seen as apart nearly always.
  ASSERT_GT(apart, 100);
  EXPECT_GT(seenApart, apart * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PairOfShapes,
                         testing::Combine(testing::Range(0, 6), testing::Range(0, 6)),
                         [](const auto& info) {
                           return std::string(kShapes[std::get<0>(info.param)].name) + "_" +
                                  kShapes[std::get<1>(info.param)].name;
                         });

TEST(SeparationBound, OtherShapesAndScaledShapesHaveNoBound) {
  btBoxShape box(btVector3(0.1f, 0.1f, 0.1f));
  btCylinderShape cylinder(btVector3(0.1f, 0.2f, 0.1f));
  btSphereShape scaled(0.1f);
  scaled.setLocalScaling(btVector3(2, 2, 2));
  const btTransform at = btTransform::getIdentity();
  EXPECT_FALSE(SeparationBound(box, at, cylinder, at));
  EXPECT_FALSE(SeparationBound(scaled, at, box, at));
}

}  // namespace
}  // namespace hop::physics
