/*
 * Mixes poses bone by bone and turns a pose into world joint transforms in one pass over the
 * bones, which works because kHumanoid lists each parent before its children.
 */
#include "platform/anim/Pose.h"

namespace hop {

Pose Blend(const Pose& a, const Pose& b, float w) {
  if (w <= 0.0f) return a;
  if (w >= 1.0f) return b;
  Pose out;
  for (std::size_t i = 0; i < kBoneCount; ++i) {
    glm::quat qb = b.local[i];
    // q and -q are the same rotation; the flip puts both on the same side, so slerp takes the
    // shorter arc.
    if (glm::dot(a.local[i], qb) < 0.0f) qb = -qb;
    out.local[i] = glm::normalize(glm::slerp(a.local[i], qb, w));
  }
  out.rootOffset = glm::mix(a.rootOffset, b.rootOffset, w);
  return out;
}

Skeleton::Skeleton() {
  for (std::size_t i = 0; i < kBoneCount; ++i) rest_[i] = kHumanoid[i].restOffset;
}

int Skeleton::FindBone(std::string_view name) {
  for (std::size_t i = 0; i < kBoneCount; ++i) {
    if (kHumanoid[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

JointPose Skeleton::Solve(const Pose& pose, const RigidTransform& root, float scale) const {
  JointPose world;
  for (std::size_t i = 0; i < kBoneCount; ++i) {
    const int parent = kHumanoid[i].parent;
    if (parent < 0) {
      // The root offset scales with the body: at scale 2 an unmoved pelvis is 0.95 * 2 = 1.9 m
      // above the root.
      world[i].position = root.position + root.rotation * ((rest_[i] + pose.rootOffset) * scale);
      world[i].rotation = glm::normalize(root.rotation * pose.local[i]);
    } else {
      const RigidTransform& p = world[static_cast<std::size_t>(parent)];
      world[i].position = p.position + p.rotation * (rest_[i] * scale);
      world[i].rotation = glm::normalize(p.rotation * pose.local[i]);
    }
  }
  return world;
}

}  // namespace hop
