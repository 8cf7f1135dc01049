/*
 * Converts solved world poses back to joint space by undoing each parent's rotation, and converts
 * between yaw angles and directions.
 */
#include "platform/puppet/RigPose.h"

#include <cmath>

namespace hop {

Pose ToPose(const JointPose& world, float scale) {
  Pose pose;
  pose.local[0] = world[0].rotation;
  // Scale comes off first because the rest offset is in unscaled units.
  pose.rootOffset = world[0].position / scale - kHumanoid[0].restOffset;
  for (std::size_t i = 1; i < kBoneCount; ++i) {
    const glm::quat& parent = world[static_cast<std::size_t>(kHumanoid[i].parent)].rotation;
    pose.local[i] = glm::normalize(glm::inverse(parent) * world[i].rotation);
  }
  return pose;
}

Pose Rebase(const Pose& pose, const RigidTransform& root, float scale) {
  return ToPose(Skeleton().Solve(pose, root, scale), scale);
}

glm::quat YawRotation(float yawRadians) {
  return glm::angleAxis(yawRadians, glm::vec3(0.0f, 1.0f, 0.0f));
}

// +z gives 0 and +x gives pi/2, the same sense as YawRotation.
float YawOf(const glm::vec3& direction) {
  return std::atan2(direction.x, direction.z);
}

}  // namespace hop
