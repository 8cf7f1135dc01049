#pragma once
// Pose helpers the ragdoll needs beyond the animation's own (platform/anim/Pose.h): reading a
// world pose back into joint space, and facings about the vertical.
#include "platform/anim/Pose.h"

namespace hop {

// The joint-space pose that Skeleton().Solve(pose, {}, scale) turns back into `world`
// (the root at the origin; only the pelvis keeps its position, other bones their rotation).
[[nodiscard]] Pose ToPose(const JointPose& world, float scale);

// `pose` placed at `root`, expressed again about the origin, so that poses placed at
// different roots can be blended.
[[nodiscard]] Pose Rebase(const Pose& pose, const RigidTransform& root, float scale);

// Rotation about the y axis by `yawRadians` (yaw turns +z toward +x).
[[nodiscard]] glm::quat YawRotation(float yawRadians);

// Yaw (radians) of the horizontal part of a direction; 0 for +z.
[[nodiscard]] float YawOf(const glm::vec3& direction);

}  // namespace hop
