#pragma once
// Development aid: shows the frame rate, measured over each second of frame time, as
// "FPS: 59.8" in a UI text. It reads 0.0 until the first second is over.
#include "platform/core/Reflect.h"
#include "platform/ui/Text.h"

namespace hop {

class FPSShow : public Behaviour {
 public:
  Ref<ui::Text> fpsText;
  int tick = 0;          // frames counted
  float elapsed = 0.0f;  // s
  float fps = 0.0f;      // the last rate

  static void Reflect(TypeBuilder<FPSShow>& t);
  void Update() override;
};

}  // namespace hop
