#pragma once
// The physics settings asset (settings/physics.json): the 32 layer names, which layers
// collide, gravity, the substep count and the solver's effort.
//
//   {"gravity": [0, -9.81, 0], "substeps": 4, "solverIterations": 10,
//    "sleepLinearVelocity": 0.1, "sleepAngularVelocity": 0.1, "queriesHitTriggers": false,
//    "layers": {"0": "Default", "14": "Pegavel", ...},
//    "ignore": [["Ragdoll", "Personagem"], ...]}
//
// Every layer collides with every layer unless a pair is listed under "ignore" (names or
// numbers). Unnamed layers are usable by number.
#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/physics/PhysicsTypes.h"

namespace hop {

struct PhysicsSettings {
  static constexpr int kLayerCount = 32;

  std::array<std::string, kLayerCount> layerNames;
  // Bit b of collisionMasks[a] set: layers a and b collide (the table is kept symmetric).
  std::array<uint32_t, kLayerCount> collisionMasks;
  glm::vec3 gravity{0, -9.81f, 0};  // m/s²
  // Bullet steps this many times inside each fixed step; the game still sees one step.
  int substeps = 4;
  int solverIterations = 10;
  // A body slower than both (m/s, rad/s) for 2 s falls asleep until touched or pushed.
  float sleepLinearVelocity = 0.1f;
  float sleepAngularVelocity = 0.1f;
  // What QueryTriggerInteraction::UseGlobal means.
  bool queriesHitTriggers = false;

  PhysicsSettings();

  // Replaces `out` with the document's settings; false (and `out` untouched) with a reason.
  static bool FromJson(const nlohmann::json& doc, PhysicsSettings& out, std::string& why);

  // -1 when no layer has that name.
  [[nodiscard]] int NameToLayer(std::string_view name) const;
  [[nodiscard]] bool Collide(int a, int b) const { return (collisionMasks.at(a) >> b & 1u) != 0; }
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  // A mask written as a number (the bits) or as a list of layer names and numbers.
  bool ReadMask(const nlohmann::json& j, LayerMask& out, std::string& why) const;
};

}  // namespace hop
