/*
 * Runs one activation of a pooled copy. Enabling it starts a delayed switch-off and restores the
 * sprite's alpha, each frame may fade the sprite or end the activation early, and disabling it
 * stops the waiting routine. The timer and the particle check both end in Desligar.
 */
#include "world/pools/PoolDesliga.h"

#include <cmath>

#include "platform/core/ReflectCodecs.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace hop {

HOP_COMPONENT(PoolDesliga)

void PoolDesliga::Reflect(TypeBuilder<PoolDesliga>& t) {
  t.Field("transparente", &PoolDesliga::transparente)
      .Field("espera_particulas", &PoolDesliga::espera_particulas)
      .Field("variar_escala", &PoolDesliga::variar_escala)
      .Field("escala_min", &PoolDesliga::escala_min)
      .Field("escala_max", &PoolDesliga::escala_max)
      .Field("timer_desligar", &PoolDesliga::timer_desligar)
      .Method("Desligar", &PoolDesliga::Desligar);
}

bool PoolDesliga::Validate(std::string& why) const {
  // Written as a negated >= so that NaN, which fails every comparison, is refused too.
  if (!(timer_desligar >= 0)) return why = "timer_desligar must not be negative", false;
  if (variar_escala && !(escala_min > 0 && escala_max >= escala_min))
    return why = "escala_min and escala_max must be a positive range", false;
  return true;
}

// Every activation, the first one at scene start included, arrives here, so this one schedule
// also covers an effect that is active in the scene from the beginning.
void PoolDesliga::OnEnable() {
  StartRoutine(DesligarTempo());
  if (variar_escala) {
    const float s = Random::Range(escala_min, escala_max);
    transform().SetLocalScale(vec3(s));
  }
  if (SpriteRenderer* sprite = gameObject().GetComponentInChildren<SpriteRenderer>()) {
    // A negative value means the alpha has not been read yet. A sprite first seen at 0.8 and faded
    // to 0.2 in two seconds starts its next activation at 0.8.
    if (alphaInicial_ < 0) alphaInicial_ = sprite->color.a;
    sprite->color.a = alphaInicial_;
  }
}

void PoolDesliga::OnDisable() {
  StopAllRoutines();
}

void PoolDesliga::Update() {
  if (transparente) Desbotar();
  if (espera_particulas && ParticulasPararam()) Desligar();
}

void PoolDesliga::Desligar() {
  gameObject().SetActive(false);
}

Routine PoolDesliga::DesligarTempo() {
  co_await WaitSeconds(timer_desligar);
  Desligar();
}

void PoolDesliga::Desbotar() {
  if (SpriteRenderer* sprite = gameObject().GetComponentInChildren<SpriteRenderer>())
    sprite->color.a = std::max(0.0f, sprite->color.a - 0.3f * Time::deltaTime());
}

bool PoolDesliga::ParticulasPararam() const {
  // One stopped system is enough, even if others still play. A copy without particle systems gives
  // false, so only its timer or an outside call ends it.
  for (const ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>())
    if (!p->IsPlaying()) return true;
  return false;
}

}  // namespace hop
