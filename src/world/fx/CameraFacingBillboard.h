#pragma once
// Turns its object each frame to look the way the main camera looks; unless UseY is set the
// object stays upright (the camera's direction is flattened first). LookCamera instead turns
// its object to look at the camera.
#include "platform/core/Reflect.h"

namespace hop {

class CameraFacingBillboard : public Behaviour {
 public:
  bool UseY = false;

  static void Reflect(TypeBuilder<CameraFacingBillboard>& t);
  void Update() override;
};

class LookCamera : public Behaviour {
 public:
  void Update() override;
};

}  // namespace hop
