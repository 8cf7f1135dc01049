#pragma once
// Poses of the humanoid skeleton and their forward kinematics.
//
// A Pose is what an animation produces: every bone's rotation relative to its parent
// (identity is the rest pose of Humanoid.h: standing, arms hanging) plus the pelvis's
// displacement from its rest position, all in the character's own space (y up, facing +z,
// left = +x, metres). The Skeleton turns a pose into world joint transforms for a root
// transform; the puppet pulls its ragdoll toward those.
#include <array>
#include <string_view>

#include "platform/anim/Humanoid.h"
#include "platform/core/Math.h"
#include "platform/core/RigidTransform.h"

namespace hop {

struct Pose {
  std::array<glm::quat, kBoneCount> local;  // rotation of each bone in its parent's space
  glm::vec3 rootOffset{0.0f};               // pelvis displacement from rest, character space (m)

  Pose() { local.fill(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); }

  [[nodiscard]] glm::quat& operator[](Bone b) { return local[BoneIndex(b)]; }
  [[nodiscard]] const glm::quat& operator[](Bone b) const { return local[BoneIndex(b)]; }
};

// Per bone shortest-path slerp and linear root offset: w = 0 gives a, w = 1 gives b.
[[nodiscard]] Pose Blend(const Pose& a, const Pose& b, float w);

// World transform of every bone's joint, indexed like Bone.
using JointPose = std::array<RigidTransform, kBoneCount>;

class Skeleton {
 public:
  // The humanoid of Humanoid.h.
  Skeleton();

  // Bone by name as in Humanoid.h ("thighL"), or -1.
  [[nodiscard]] static int FindBone(std::string_view name);

  [[nodiscard]] glm::vec3 RestOffset(Bone b) const { return rest_[BoneIndex(b)]; }
  // Lets a template give the body other proportions; the offset is in the parent's space.
  void SetRestOffset(Bone b, glm::vec3 offset) { rest_[BoneIndex(b)] = offset; }

  // Forward kinematics: the character's root (its feet point) at root.position with
  // root.rotation, every length multiplied by scale.
  [[nodiscard]] JointPose Solve(const Pose& pose, const RigidTransform& root = {},
                                float scale = 1.0f) const;

 private:
  std::array<glm::vec3, kBoneCount> rest_;
};

}  // namespace hop
