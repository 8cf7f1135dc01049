/*
 * Checks the arithmetic of posing the body against positions worked out by hand. Most tests fill a
 * Pose, let Skeleton().Solve turn its bone rotations and root offset into world joints, and
 * compare those. The left side lies at +x, y is up and the body faces +z. The last test covers
 * Blend, which mixes two poses without solving them.
 */
#include <gtest/gtest.h>

#include "platform/anim/Pose.h"

namespace hop {
namespace {

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

glm::vec3 At(const JointPose& world, Bone b) {
  return world[BoneIndex(b)].position;
}

// Angles above 180 become negative, so 350 reads as -10.
float PitchDegrees(glm::quat q) {
  const float x = ToEulerDegrees(q).x;
  return x > 180.0f ? x - 360.0f : x;
}

TEST(Skeleton, RestPoseStandsOnTheGroundFacingForward) {
  const JointPose world = Skeleton().Solve(Pose());
  ExpectNear(At(world, Bone::footL), {0.10f, 0.05f, 0.0f});
  ExpectNear(At(world, Bone::footR), {-0.10f, 0.05f, 0.0f});
  ExpectNear(At(world, Bone::head), {0.0f, 1.55f, 0.0f});
  ExpectNear(At(world, Bone::handL), {0.19f, 0.87f, 0.0f});
}

TEST(Skeleton, RootTransformTurnsMovesAndScalesTheBody) {
  RigidTransform root;
  root.position = {5.0f, 1.0f, 7.8f};
  root.rotation = EulerDegrees({0.0f, 90.0f, 0.0f});  // facing +x: the left hand goes to -z
  const JointPose world = Skeleton().Solve(Pose(), root, 2.0f);
  // The rest hand (0.19, 0.87, 0) turns to (0, 0.87, -0.19), doubles, then moves to (5, 2.74,
  // 7.42).
  ExpectNear(At(world, Bone::handL),
             glm::vec3(5.0f, 1.0f, 7.8f) + 2.0f * glm::vec3(0, 0.87f, -0.19f));
}

TEST(Skeleton, NegativePitchLiftsTheThighForwardAndPositiveBendsTheKneeBack) {
  Pose pose;
  pose[Bone::thighL] = EulerDegrees({-90.0f, 0.0f, 0.0f});
  // Rotations add up down the leg: -90 and 90 cancel, so the shin hangs straight.
  pose[Bone::shinL] = EulerDegrees({90.0f, 0.0f, 0.0f});
  const JointPose world = Skeleton().Solve(pose);
  const glm::vec3 hip = At(world, Bone::thighL);
  ExpectNear(At(world, Bone::shinL), hip + glm::vec3(0, 0, 0.43f));       // knee ahead
  ExpectNear(At(world, Bone::footL), hip + glm::vec3(0, -0.42f, 0.43f));  // shin hangs down
}

TEST(Skeleton, RootOffsetMovesThePelvisAndEverythingOnIt) {
  Pose pose;
  pose.rootOffset = {0.0f, -0.3f, 0.1f};
  const JointPose world = Skeleton().Solve(pose);
  ExpectNear(At(world, Bone::pelvis), {0.0f, 0.65f, 0.1f});
  ExpectNear(At(world, Bone::footL), {0.10f, -0.25f, 0.1f});
}

TEST(Blend, SlerpsEachBoneTheShortWayAndMixesTheOffset) {
  Pose a;
  Pose b;
  b[Bone::spine] = -EulerDegrees({90, 0, 0});  // the same rotation, the far way round
  b.rootOffset = {0, -0.4f, 0};
  const Pose half = Blend(a, b, 0.5f);
  // Taken the long way round, the halfway pitch would be -135, not 45.
  EXPECT_NEAR(PitchDegrees(half[Bone::spine]), 45.0f, 1e-2f);
  ExpectNear(half.rootOffset, {0, -0.2f, 0});
  EXPECT_EQ(Blend(a, b, 0.0f)[Bone::spine], a[Bone::spine]);
  // Equality goes by component, so the result must keep b's negated sign.
  EXPECT_EQ(Blend(a, b, 1.0f)[Bone::spine], b[Bone::spine]);
}

}  // namespace
}  // namespace hop
