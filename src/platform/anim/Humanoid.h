#pragma once
// The humanoid skeleton every character shares: bone order, parents and the rest pose.
// The character stands on y = 0 facing +z, so its left is +x. Lengths are metres for a
// 1.7 m body; templates scale the whole thing.
#include <array>
#include <cstddef>
#include <glm/vec3.hpp>
#include <string_view>

namespace hop {

enum class Bone : int {
  pelvis,
  spine,
  chest,
  neck,
  head,
  upperArmL,
  lowerArmL,
  handL,
  upperArmR,
  lowerArmR,
  handR,
  thighL,
  shinL,
  footL,
  thighR,
  shinR,
  footR,
};

inline constexpr std::size_t kBoneCount = 17;

struct BoneInfo {
  std::string_view name;
  int parent;            // index into the bone list, -1 for the root
  glm::vec3 restOffset;  // joint position in the parent's space at rest (the root: from the feet)
};

inline constexpr std::array<BoneInfo, kBoneCount> kHumanoid{{
    {"pelvis", -1, {0.0f, 0.95f, 0.0f}},
    {"spine", 0, {0.0f, 0.10f, 0.0f}},
    {"chest", 1, {0.0f, 0.18f, 0.0f}},
    {"neck", 2, {0.0f, 0.22f, 0.0f}},
    {"head", 3, {0.0f, 0.10f, 0.0f}},
    {"upperArmL", 2, {0.19f, 0.18f, 0.0f}},
    {"lowerArmL", 5, {0.0f, -0.28f, 0.0f}},
    {"handL", 6, {0.0f, -0.26f, 0.0f}},
    {"upperArmR", 2, {-0.19f, 0.18f, 0.0f}},
    {"lowerArmR", 8, {0.0f, -0.28f, 0.0f}},
    {"handR", 9, {0.0f, -0.26f, 0.0f}},
    {"thighL", 0, {0.10f, -0.05f, 0.0f}},
    {"shinL", 11, {0.0f, -0.43f, 0.0f}},
    {"footL", 12, {0.0f, -0.42f, 0.0f}},
    {"thighR", 0, {-0.10f, -0.05f, 0.0f}},
    {"shinR", 14, {0.0f, -0.43f, 0.0f}},
    {"footR", 15, {0.0f, -0.42f, 0.0f}},
}};

constexpr int BoneIndex(Bone b) {
  return static_cast<int>(b);
}

}  // namespace hop
