#pragma once
// The scene's sun: one directional light shining along its transform's forward (+z), with
// the shadows it casts, plus the air around it (sky and ground ambient, fog). The first
// enabled Light on an active object lights the scene; without one the default daylight of
// Environment is used.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/render/RenderDevice.h"

namespace hop {

class Light : public Component {
 public:
  bool enabled = true;
  vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1.2f;
  bool shadows = true;
  float shadowStrength = 0.8f;   // 0 no shadow .. 1 no direct light in shadow
  float shadowDistance = 45.0f;  // metres from the camera
  vec3 ambientSky{0.42f, 0.48f, 0.6f};
  vec3 ambientGround{0.3f, 0.27f, 0.24f};
  vec4 fogColor{0.0f};  // alpha: fog amount at fogEnd; 0 = none
  float fogStart = 30.0f;
  float fogEnd = 120.0f;

  static void Reflect(TypeBuilder<Light>& t);
  [[nodiscard]] bool enabledSelf() const override { return enabled; }

  [[nodiscard]] Environment ToEnvironment() const;
};

}  // namespace hop
