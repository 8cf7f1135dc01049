#pragma once
// Spins its object about its own axes every frame, by the frame time: `eixo` weighs each axis,
// `velocidade` is degrees per second per unit of axis. A zero axis does not turn.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hop {

template <class T>
class TypeBuilder;

class RotarSimples : public Behaviour {
 public:
  float velocidade = 70;  // degrees per second per unit of eixo
  vec3 eixo{0};           // weights of the object's own x, y and z axes

  static void Reflect(TypeBuilder<RotarSimples>& t);
  void Update() override;
};

}  // namespace hop
