#pragma once
// Spins its object about its own axes at a constant rate, in the physics step, so the rate
// holds whatever the frame rate.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hop {

template <class T>
class TypeBuilder;

class Giratorio : public Behaviour {
 public:
  vec3 velocidadeRotar{0};  // degrees per second about the object's own x, y and z

  static void Reflect(TypeBuilder<Giratorio>& t);
  void FixedUpdate() override;
};

}  // namespace hop
