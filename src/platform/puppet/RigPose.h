#pragma once
// Poses of the humanoid skeleton as the ragdoll sees them: world transforms per bone, and a
// local (joint-space) form for blending. Rigid transforms only; a scaled character passes its
// scale separately so that rotations stay unit quaternions.
#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/anim/Humanoid.h"

namespace hop {

struct BoneTransform {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// World transform of every bone, indexed by Bone.
using WorldPose = std::array<BoneTransform, kBoneCount>;

// Joint-space pose: the root bone's world transform and every other bone's rotation relative
// to its parent (local[0] is unused).
struct LocalPose {
  BoneTransform root;
  std::array<glm::quat, kBoneCount> local;
};

// The rest pose standing on y = 0 at the origin, facing +z.
[[nodiscard]] LocalPose RestLocalPose();

// Forward kinematics: bone offsets come from the humanoid rest layout times `scale`.
[[nodiscard]] WorldPose ToWorld(const LocalPose& pose, float scale = 1.0f);

// The local form of a world pose (positions of non-root bones are dropped).
[[nodiscard]] LocalPose ToLocal(const WorldPose& pose);

// Joint-space blend: slerp of every rotation, lerp of the root position.
[[nodiscard]] LocalPose Blend(const LocalPose& a, const LocalPose& b, float t);

// Rotation about the y axis by `yawRadians` (yaw turns +z toward +x).
[[nodiscard]] glm::quat YawRotation(float yawRadians);

// Yaw (radians) of the horizontal part of a direction; 0 for +z.
[[nodiscard]] float YawOf(const glm::vec3& direction);

}  // namespace hop
