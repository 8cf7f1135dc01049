#pragma once
// A scene's own physics effort: Bullet substeps per 0.02 s step and solver iterations, from
// when the scene loads until it is unloaded. 0 keeps the settings asset's value
// (settings/physics.json). A scene holds at most one; without it the asset's values apply.
#include "platform/core/Reflect.h"

namespace hop {

class ScenePhysics : public Component {
 public:
  int substeps = 0;          // 0..16
  int solverIterations = 0;  // 0..100

  static void Reflect(TypeBuilder<ScenePhysics>& t);
  bool Validate(std::string& why) const override;
  void Awake() override;
};

}  // namespace hop
