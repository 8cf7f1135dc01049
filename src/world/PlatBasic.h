#pragma once
// A platform that moves at a constant velocity each physics step and jumps back to where it
// started once it rises above maximo.y. It moves its transform (its colliders move with it);
// it applies no forces. A platform that should carry the character is tagged "Movel".
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hop {

template <class T>
class TypeBuilder;

class PlatBasic : public Behaviour {
 public:
  vec3 velocidade{0};  // m/s
  vec3 posInicial{0};  // where it stood when it started
  vec3 maximo{0};      // only y counts: above it the platform returns to posInicial
  float altura = 0;    // its height now (computed each step), for a script that waits on it

  static void Reflect(TypeBuilder<PlatBasic>& t);
  void Start() override;
  void FixedUpdate() override;
};

}  // namespace hop
