#include "world/PlatBasic.h"

#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"

namespace hop {

HOP_COMPONENT(PlatBasic)

void PlatBasic::Reflect(TypeBuilder<PlatBasic>& t) {
  t.Field("velocidade", &PlatBasic::velocidade)
      .Field("posInicial", &PlatBasic::posInicial)
      .Field("maximo", &PlatBasic::maximo)
      .Field("altura", &PlatBasic::altura);
}

void PlatBasic::Start() {
  posInicial = transform().position();
  altura = posInicial.y;
}

void PlatBasic::FixedUpdate() {
  vec3 p = transform().position() + velocidade * Time::fixedDeltaTime();
  // Only the height is tested: a platform that does not rise never returns.
  if (p.y > maximo.y) p = posInicial;
  transform().SetPosition(p);
  altura = p.y;
}

}  // namespace hop
