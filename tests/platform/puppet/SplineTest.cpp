/*
 * Checks spline paths whose control points are the child objects of a path object. Positions along
 * a path run from 0 to 1 as a share of its length, which the tests verify on a straight line,
 * against a brute-force nearest search, and by letting a walker travel the path through engine
 * frames.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/puppet/SplinePath.h"

namespace hop::test {
namespace {

struct PathScene {
  // Must come first, because the members below are created from it.
  Engine engine;
  GameObject& pathObject = engine.CreateObject("path");
  SplinePath& path = pathObject.AddComponent<SplinePath>();

  explicit PathScene(const std::vector<glm::vec3>& points) {
    for (const glm::vec3& p : points) {
      // The order of creation is the order along the path, so GetChild(1) is later the second
      // point.
      GameObject& point = engine.CreateObject("p", &pathObject.transform());
      point.transform().SetPosition(p);
    }
  }
};

TEST(SplinePath, PassesThroughEveryPointAndMeasuresByArcLength) {
  // Uneven spacing on a straight line: the normalized position is the share of distance.
  PathScene scene({{0, 0, 0}, {0, 0, 1}, {0, 0, 10}});
  EXPECT_NEAR(scene.path.Length(), 10.0f, 0.01f);
  EXPECT_LT(glm::length(scene.path.GetPoint(0.0f) - glm::vec3(0, 0, 0)), 1e-4f);
  // One metre of ten is 0.1. Counting by control points would put this middle point at 0.5
  // instead.
  EXPECT_LT(glm::length(scene.path.GetPoint(0.1f) - glm::vec3(0, 0, 1)), 0.01f);
  EXPECT_LT(glm::length(scene.path.GetPoint(0.55f) - glm::vec3(0, 0, 5.5f)), 0.01f);
  EXPECT_LT(glm::length(scene.path.GetPoint(1.0f) - glm::vec3(0, 0, 10)), 1e-4f);
  EXPECT_LT(glm::length(scene.path.GetDirection(0.3f) - glm::vec3(0, 0, 1)), 1e-3f);

  // Moving a point bends the path.
  scene.pathObject.transform().GetChild(1)->SetPosition({3, 0, 1});
  bool passes = false;
  // The bend changes the length, so the share at which the point now lies is unknown and the whole
  // path is sampled for it.
  for (int i = 0; i <= 1000; ++i) {
    passes = passes || glm::length(scene.path.GetPoint(i / 1000.0f) - glm::vec3(3, 0, 1)) < 0.02f;
  }
  EXPECT_TRUE(passes);
}

TEST(SplinePath, NearestNormalizedFindsTheClosestPoint) {
  PathScene scene({{0, 0, 0}, {5, 0, 5}, {0, 0, 10}, {-5, 0, 15}, {0, 0, 20}});
  const SplineCurve& curve = scene.path.Curve();
  for (const glm::vec3& query : {glm::vec3(6, 0, 5), glm::vec3(0, 3, 10), glm::vec3(-2, 0, 14),
                                 glm::vec3(1, 0, -4), glm::vec3(0, 0, 30), glm::vec3(2, 1, 7)}) {
    SCOPED_TRACE(testing::Message() << query.x << "," << query.y << "," << query.z);
    // The reference answer comes from 20001 samples. The path is at least 28 m long, so they lie
    // roughly 1.5 mm apart, finer than the 5 mm tolerance below.
    float brute = 0.0f, bruteD = 1e30f;
    for (int i = 0; i <= 20000; ++i) {
      const float t = i / 20000.0f;
      const float d = glm::length(curve.PointAt(t) - query);
      if (d < bruteD) brute = t, bruteD = d;
    }
    const float t = scene.path.NearestNormalized(query, 100);
    EXPECT_NEAR(glm::length(curve.PointAt(t) - query), bruteD, 0.005f);
    // Comparing the position as well catches an answer at a similar distance on another bend of
    // the path.
    EXPECT_NEAR(t, brute, 0.01f);
  }
  // Off the ends it clamps.
  EXPECT_EQ(scene.path.NearestNormalized({0, 0, -50}, 100), 0.0f);
  EXPECT_EQ(scene.path.NearestNormalized({0, 0, 70}, 100), 1.0f);
}

TEST(SplineWalker, WalksAtItsSpeedFacingAlongAndStopsAtTheEnd) {
  PathScene scene({{0, 0, 0}, {10, 0, 0}});  // 10 m toward +x
  GameObject& guide = scene.engine.CreateObject("guide");
  SplineWalker& walker = guide.AddComponent<SplineWalker>();
  walker.spline = &scene.path;
  walker.speed = 2.0f;
  // 50 frames at 50 per second and 2 m/s cover 2 m of the 10, hence 0.2.
  scene.engine.RunFrames(50, 50);  // one second
  EXPECT_NEAR(walker.normalizedPosition, 0.2f, 0.005f);
  EXPECT_NEAR(guide.transform().position().x, 2.0f, 0.05f);
  EXPECT_LT(glm::length(guide.transform().forward() - glm::vec3(1, 0, 0)), 1e-3f);

  // Disabled: its position can still be set, and nothing moves.
  walker.SetEnabled(false);
  walker.normalizedPosition = 0.9f;
  scene.engine.RunFrames(10, 50);
  EXPECT_NEAR(guide.transform().position().x, 2.0f, 0.05f);

  walker.SetEnabled(true);
  // Two more seconds from 0.9 would reach 13 m, so the walker must stop at exactly 1.
  scene.engine.RunFrames(100, 50);
  EXPECT_EQ(walker.normalizedPosition, 1.0f);
  EXPECT_NEAR(guide.transform().position().x, 10.0f, 1e-3f);
}

}  // namespace
}  // namespace hop::test
