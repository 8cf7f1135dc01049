/*
 * Turns its object each frame by axis weight times speed times frame time: weight 1 at speed 70
 * over 0.02 s gives 1.4 degrees.
 */
#include "world/RotarSimples.h"

#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"

namespace hop {

HOP_COMPONENT(RotarSimples)

void RotarSimples::Reflect(TypeBuilder<RotarSimples>& t) {
  t.Field("velocidade", &RotarSimples::velocidade).Field("eixo", &RotarSimples::eixo);
}

void RotarSimples::Update() {
  transform().Rotate(eixo * velocidade * Time::deltaTime());
}

}  // namespace hop
