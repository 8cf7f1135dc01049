#pragma once
// Scrolls the main texture of one of its renderer's materials at a steady speed; the offset
// keeps growing (the texture repeats, so it needs no wrapping).
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/render/Renderer.h"

namespace hop {

class MaterialMove : public Behaviour {
 public:
  Ref<Renderer> rend;      // the renderer on this object, found at start
  int materialIndex = 0;   // which of its materials
  vec2 velocidade{0.0f};   // texture units per second
  vec2 finalOffset{0.0f};  // accumulated offset

  static void Reflect(TypeBuilder<MaterialMove>& t);
  void Start() override;
  void Update() override;
};

}  // namespace hop
