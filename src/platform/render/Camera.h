#pragma once
// A perspective camera: the view of the scene drawn to the screen (every enabled camera, in
// order of depth) or into an off-screen picture. It looks along its transform's forward (+z)
// with its up (+y) up; seen through it, the world's right is forward × up.
//
// Screen points are drawable pixels with the origin at the bottom left; their z is the
// distance in metres in front of the camera (along its forward).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"

namespace hop {

enum class CameraClear { solidColor, depthOnly };

struct CameraRay {
  vec3 origin{0.0f};
  vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
 public:
  bool enabled = true;
  float fieldOfView = 60.0f;     // degrees, vertical
  float nearClipPlane = 0.3f;    // metres
  float farClipPlane = 1000.0f;  // metres
  vec4 backgroundColor{0.49f, 0.74f, 0.96f, 1.0f};
  CameraClear clearFlags = CameraClear::solidColor;
  float depth = 0.0f;    // drawn in increasing order
  int cullingMask = -1;  // layers drawn: bit n for layer n

  static void Reflect(TypeBuilder<Camera>& t);
  [[nodiscard]] bool enabledSelf() const override { return enabled; }

  // The enabled camera tagged "MainCamera" on an active object, else the first enabled
  // camera; null when there is none.
  [[nodiscard]] static Camera* main();

  // Width / height of the screen it draws to.
  [[nodiscard]] float aspect() const;
  [[nodiscard]] vec2 pixelSize() const;
  [[nodiscard]] mat4 ViewMatrix() const;
  [[nodiscard]] mat4 ProjectionMatrix(float aspectRatio) const;

  [[nodiscard]] vec3 WorldToScreenPoint(vec3 world) const;
  [[nodiscard]] vec3 ScreenToWorldPoint(vec3 screen) const;
  // From the camera through the pixel.
  [[nodiscard]] CameraRay ScreenPointToRay(vec2 screen) const;
  [[nodiscard]] bool DrawsLayer(int layer) const {
    return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0;
  }
};

}  // namespace hop
