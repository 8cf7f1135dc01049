#pragma once
// The ragdoll's bodies and joints for the humanoid skeleton, at a 1.7 m, 70 kg build.
// Every body keeps the orientation of the bone that drives it; shapes are laid along the
// bone's local y axis. Joint limits are the child's rotation relative to its parent in
// radians (x flex, y twist, z sideways, Euler order XYZ), before any mirroring.
#include <array>
#include <cstddef>
#include <glm/vec3.hpp>
#include <string_view>

#include "platform/anim/Humanoid.h"

namespace hop {

enum class Muscle : int {
  pelvis,
  spine,
  chest,
  head,
  upperArmL,
  lowerArmL,
  upperArmR,
  lowerArmR,
  thighL,
  shinL,
  footL,
  thighR,
  shinR,
  footR,
};

inline constexpr std::size_t kMuscleCount = 14;

enum class MuscleShape { box, sphere, capsule };

struct MuscleDef {
  std::string_view name;
  Bone bone;   // the bone whose world transform is this body's target
  int parent;  // index into the muscle list, -1 for the pelvis
  MuscleShape shape;
  glm::vec3 size;    // box: half extents; sphere: x = radius; capsule: x = radius, y = half height
                     // of the straight part (along local y)
  glm::vec3 center;  // body centre in the bone's space, metres
  float mass;        // kg
  glm::vec3 limitLow;  // child relative to parent, radians
  glm::vec3 limitHigh;
  float maxTorque;  // muscle strength at weight 1, N*m
};

// Bodies listed parents first.
extern const std::array<MuscleDef, kMuscleCount> kRagdollLayout;

constexpr int MuscleIndex(Muscle m) {
  return static_cast<int>(m);
}

// The muscles whose distance from their targets tells a lost balance.
inline constexpr std::array<Muscle, 4> kTorsoMuscles{Muscle::pelvis, Muscle::spine, Muscle::chest,
                                                     Muscle::head};

}  // namespace hop
