#pragma once
// Grays an interface image by `effect` (0 colour .. 1 gray) through the application's
// "Materials/GrayscaleEffect" material, loaded when it starts. Without that material (missing,
// or not a material) nothing is grayed.
//
// Our UI image has no material slot of its own: the material's "_EffectAmount" becomes the
// image's grayscale amount each frame.
#include <optional>

#include "platform/core/Reflect.h"
#include "platform/render/Material.h"

namespace hop {

class GrayscaleEffectApplier : public Behaviour {
 public:
  static constexpr const char* kMaterialPath = "Materials/GrayscaleEffect";

  float effect = 1.0f;
  std::optional<Material> mat;  // the material in use

  static void Reflect(TypeBuilder<GrayscaleEffectApplier>& t);
  void Start() override;
  void Update() override;
};

}  // namespace hop
