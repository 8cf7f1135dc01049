#include "platform/puppet/RigPose.h"

#include <cmath>

namespace hop {

LocalPose RestLocalPose() {
  LocalPose pose;
  pose.root.position = kHumanoid[0].restOffset;
  pose.local.fill(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  return pose;
}

WorldPose ToWorld(const LocalPose& pose, float scale) {
  WorldPose world;
  world[0] = pose.root;
  // Bones are listed parents first.
  for (std::size_t i = 1; i < kBoneCount; ++i) {
    const BoneTransform& parent = world[static_cast<std::size_t>(kHumanoid[i].parent)];
    world[i].position = parent.position + parent.rotation * (kHumanoid[i].restOffset * scale);
    world[i].rotation = glm::normalize(parent.rotation * pose.local[i]);
  }
  return world;
}

LocalPose ToLocal(const WorldPose& world) {
  LocalPose pose;
  pose.root = world[0];
  pose.local[0] = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  for (std::size_t i = 1; i < kBoneCount; ++i) {
    const glm::quat& parent = world[static_cast<std::size_t>(kHumanoid[i].parent)].rotation;
    pose.local[i] = glm::normalize(glm::inverse(parent) * world[i].rotation);
  }
  return pose;
}

LocalPose Blend(const LocalPose& a, const LocalPose& b, float t) {
  LocalPose out;
  out.root.position = a.root.position + (b.root.position - a.root.position) * t;
  out.root.rotation = glm::slerp(a.root.rotation, b.root.rotation, t);
  for (std::size_t i = 0; i < kBoneCount; ++i) out.local[i] = glm::slerp(a.local[i], b.local[i], t);
  return out;
}

glm::quat YawRotation(float yawRadians) {
  return glm::angleAxis(yawRadians, glm::vec3(0.0f, 1.0f, 0.0f));
}

float YawOf(const glm::vec3& direction) {
  return std::atan2(direction.x, direction.z);
}

}  // namespace hop
