#pragma once
// A glow that breathes: its scale runs from baseSize up to baseSize + sizeGrow and back,
// over and over. A random rate offset, drawn at start, keeps neighbouring glows out of step.
#include "platform/core/Reflect.h"

namespace hop {

class Lightglow : public Behaviour {
 public:
  float baseSize = 1.0f;
  float sizeGrow = 0.0f;
  float speed = 1.0f;
  float timer = 0.0f;        // s
  float size = 0.0f;         // the grown part, 0..sizeGrow
  float scaleOffset = 1.0f;  // drawn in [0.9, 1.1] at start

  static void Reflect(TypeBuilder<Lightglow>& t);
  void Start() override;
  void Update() override;
};

// t bounced between 0 and length: rises to length, falls to 0, again. 0 for length ≤ 0.
[[nodiscard]] float PingPong(float t, float length);

}  // namespace hop
