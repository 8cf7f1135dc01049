/*
 * Turns its object by a fixed angle in each physics step: 90 degrees per second with a 0.02 s step
 * gives 1.8 degrees.
 */
#include "world/Giratorio.h"

#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"

namespace hop {

HOP_COMPONENT(Giratorio)

void Giratorio::Reflect(TypeBuilder<Giratorio>& t) {
  t.Field("velocidadeRotar", &Giratorio::velocidadeRotar);
}

void Giratorio::FixedUpdate() {
  transform().Rotate(velocidadeRotar * Time::fixedDeltaTime());
}

}  // namespace hop
