/*
 * Reacts to an animator state being entered by writing the "Idle" and "Random" parameters or
 * switching the animator's object off, as set by the reflected fields.
 */
#include "solo/EstadoAnimacao.h"

#include "platform/anim/Animator.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/core/Time.h"

namespace hop {

HOP_COMPONENT(SetarIdle)
HOP_COMPONENT(FillRandom)
HOP_COMPONENT(DesligaEntrar)
HOP_COMPONENT(AdicionaForca)
HOP_COMPONENT(AnimacaoGeral)

void SetarIdle::Reflect(TypeBuilder<SetarIdle>& t) {
  t.Field("setaIdleEntrar", &SetarIdle::setaIdleEntrar)
      .Field("sairIdleEntrar", &SetarIdle::sairIdleEntrar)
      .Field("gerarRandomEntrar", &SetarIdle::gerarRandomEntrar)
      .Field("randomMaximo", &SetarIdle::randomMaximo);
}

void SetarIdle::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
  if (setaIdleEntrar) animator.SetBool("Idle", true);
  // Comes after the raise, so with both flags set Idle ends up false.
  if (sairIdleEntrar) animator.SetBool("Idle", false);
  if (gerarRandomEntrar) animator.SetInt("Random", Random::Range(0, randomMaximo));
}

void FillRandom::Reflect(TypeBuilder<FillRandom>& t) {
  t.Field("randomMax", &FillRandom::randomMax);
}

void FillRandom::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
  // Same parameter SetarIdle draws into: on a state with both, the later call wins.
  animator.SetInt("Random", Random::Range(0, randomMax));
}

void DesligaEntrar::OnStateEnter(Animator& animator, const AnimatorStateInfo&) {
  // Deactivates the whole object, not just its animator.
  animator.gameObject().SetActive(false);
}

}  // namespace hop
