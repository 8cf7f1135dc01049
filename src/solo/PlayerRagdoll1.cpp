/*
 * Start gathers the puppet's bodies and colliders once, and the later calls work on those lists
 * and on the references found then, testing each before use. A revival has two parts: Ressuscitar
 * moves the puppet at once, and RessuscitarFinal repeats the move after the next fixed step. Drag
 * changes reach the gathered bodies through AplicaDrag, and sounds go through Tocar, which picks a
 * source and a random clip.
 */
#include "solo/PlayerRagdoll1.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/BehaviourFall.h"
#include "platform/puppet/BehaviourPuppet.h"
#include "platform/puppet/Puppet.h"
#include "solo/Controle.h"
#include "solo/ParteCorpo.h"

namespace hop {

HOP_COMPONENT(PlayerRagdoll1)

void PlayerRagdoll1::Reflect(TypeBuilder<PlayerRagdoll1>& t) {
  t.Field("incluirScriptPartes", &PlayerRagdoll1::incluirScriptPartes)
      .Field("iniciarCaindo", &PlayerRagdoll1::iniciarCaindo)
      .Field("espacoAtiva", &PlayerRagdoll1::espacoAtiva)
      .Field("puppet", &PlayerRagdoll1::puppet)
      .Field("pelvis", &PlayerRagdoll1::pelvis)
      .Field("cabeca", &PlayerRagdoll1::cabeca)
      .Field("maoDireita", &PlayerRagdoll1::maoDireita)
      .Field("maoEsquerda", &PlayerRagdoll1::maoEsquerda)
      .Field("posicaoTesteFrente", &PlayerRagdoll1::posicaoTesteFrente)
      .Field("lookAtHelper", &PlayerRagdoll1::lookAtHelper)
      .Field("dragAgua", &PlayerRagdoll1::dragAgua)
      .Field("angularDragAgua", &PlayerRagdoll1::angularDragAgua)
      .Field("dragNormal", &PlayerRagdoll1::dragNormal)
      .Field("angularDragNormal", &PlayerRagdoll1::angularDragNormal)
      .Field("som1", &PlayerRagdoll1::som1)
      .Field("som2", &PlayerRagdoll1::som2)
      .Field("somPular", &PlayerRagdoll1::somPular)
      .Field("somAterrissar", &PlayerRagdoll1::somAterrissar)
      .Field("somBatida", &PlayerRagdoll1::somBatida)
      .Field("somBorracha", &PlayerRagdoll1::somBorracha)
      .Field("somAgua", &PlayerRagdoll1::somAgua)
      .Field("somMorte", &PlayerRagdoll1::somMorte)
      .Field("idleAnimation", &PlayerRagdoll1::idleAnimation)
      .Method("Ressuscitar", &PlayerRagdoll1::Ressuscitar)
      .Method("AtivaModoAgua", &PlayerRagdoll1::AtivaModoAgua)
      .Method("AtivaModoNormal", &PlayerRagdoll1::AtivaModoNormal)
      .Method("SetarVivo", &PlayerRagdoll1::SetarVivo)
      .Method("SetarMorto", &PlayerRagdoll1::SetarMorto)
      .Method("VivoMorto", &PlayerRagdoll1::VivoMorto)
      .Method("EventoLoseBalance", &PlayerRagdoll1::EventoLoseBalance)
      .Method("EventoRecuperaBalance", &PlayerRagdoll1::EventoRecuperaBalance)
      .Method("EventoLevantar", &PlayerRagdoll1::EventoLevantar)
      .Method("EventoFimQueda", &PlayerRagdoll1::EventoFimQueda);
}

void PlayerRagdoll1::Start() {
  // May find nothing: a revival then uses this object's own position, and the balance events are
  // dropped.
  controle = Engine::Get().FindObjectOfType<Controle>();
  balanceBehaviour = gameObject().GetComponentInChildren<BehaviourPuppet>();
  fallBehaviour = gameObject().GetComponentInChildren<BehaviourFall>();
  animator = gameObject().GetComponentInChildren<Animator>();
  som = gameObject().GetComponent<AudioSource>();
  if (puppet) {
    GameObject& raiz = puppet->gameObject();
    for (Rigidbody* r : raiz.GetComponentsInChildren<Rigidbody>(true)) bodies.push_back(r);
    for (Collider* c : raiz.GetComponentsInChildren<Collider>(true)) colliders.push_back(c);
    puppetRoot = &raiz.transform().root().gameObject();
  }
  competidor = nullptr;  // the competitor's body carries its own controller (not built yet)
  if (incluirScriptPartes) {
    Log("[[PlayerRag]] Incluindo script partes corpo ParteCorpo..");
    // Needs the list filled above, so without a puppet nothing is added. A body that already has a
    // ParteCorpo keeps it and its settings, and none gets a second one.
    for (auto& r : bodies)
      if (r && !r->gameObject().GetComponent<ParteCorpo>())
        r->gameObject().AddComponent<ParteCorpo>();
  }
  // The puppet stays dead until something such as SetarVivo or VivoMorto changes its state.
  if (iniciarCaindo && puppet) {
    Log("[[PlayerRag]] Inicia Caindo!!");
    puppet->state = PuppetState::dead;
  }
}

void PlayerRagdoll1::Update() {
  if (Input::GetDevKeyDown(Key::r)) Ressuscitar();
  // espacoAtiva gates this key only; the revival key above works whatever its value.
  if (espacoAtiva && Input::GetDevKeyDown(Key::space)) VivoMorto();
}

void PlayerRagdoll1::Ressuscitar() {
  Log("<<PUPPET>> Ressuscitar!");
  // Read once and handed to the routine, so both teleports go to the same spot even if the
  // checkpoint changes in between.
  const vec3 posicao = controle ? controle->posicaoCheckPoint : transform().position();
  // The facing is fixed at a half turn about the vertical axis and does not depend on the
  // checkpoint.
  const quat rotacao = EulerDegrees(0, 180, 0);
  // Both behaviours are off while the puppet is moved; afterwards only the balance one comes back
  // on, so a fall in progress does not carry over.
  if (fallBehaviour) fallBehaviour->SetEnabled(false);
  if (balanceBehaviour) balanceBehaviour->SetEnabled(false);
  if (puppet) {
    puppet->pinWeight = 1;
    puppet->Teleport(posicao, rotacao, true);
  }
  if (fallBehaviour) fallBehaviour->SetEnabled(false);
  if (balanceBehaviour) balanceBehaviour->SetEnabled(true);
  if (puppet) puppet->pinWeight = 1;
  if (animator) animator->SetTrigger("Reset");
  // A body revived after falling into water would otherwise keep the water drag.
  AtivaModoNormal();
  StartRoutine(RessuscitarFinal(posicao, rotacao));
}

// The arguments are taken by value because the routine outlives the call that started it;
// references to the caller's locals would dangle after the wait.
Routine PlayerRagdoll1::RessuscitarFinal(vec3 posicao, quat rotacao) {
  co_await NextFixedStep();
  if (puppet) {
    puppet->Teleport(posicao, rotacao, true);
    puppet->SnapToPose();
  }
  // Set again because either behaviour may have been switched during the wait.
  if (fallBehaviour) fallBehaviour->SetEnabled(false);
  if (balanceBehaviour) balanceBehaviour->SetEnabled(true);
}

void PlayerRagdoll1::AplicaDrag(float drag, float angular) {
  // Empty references are skipped, and before Start has filled the list this changes nothing. The
  // values overwrite whatever drag each body had, with no copy kept.
  for (auto& r : bodies)
    if (r) {
      r->drag = drag;
      r->angularDrag = angular;
    }
}

void PlayerRagdoll1::AtivaModoAgua() {
  Log("BODY : MODO <AGUA> - DRAG: {}", dragAgua);
  AplicaDrag(dragAgua, angularDragAgua);
}

void PlayerRagdoll1::AtivaModoNormal() {
  Log("BODY : MODO NORMAL - DRAG: {}", dragNormal);
  // With the default fields, a body leaving the water goes from 3.5 for both drags to 0 linear and
  // 0.05 angular.
  AplicaDrag(dragNormal, angularDragNormal);
}

void PlayerRagdoll1::SetarVivo() {
  if (puppet) puppet->state = PuppetState::alive;
  Log("[[PlayerRag]] SetarVivo");
}

void PlayerRagdoll1::SetarMorto() {
  if (puppet) puppet->state = PuppetState::dead;
  Log("[[PlayerRag]] SetarMorto");
}

void PlayerRagdoll1::VivoMorto() {
  if (!puppet) return;
  // Any state other than dead counts as alive here and turns to dead.
  puppet->state = puppet->state == PuppetState::dead ? PuppetState::alive : PuppetState::dead;
  Log("[[PlayerRag]] Ativa VivoMorto: {}", puppet->state == PuppetState::dead ? "dead" : "alive");
}

void PlayerRagdoll1::EventoLoseBalance() {
  if (controle) controle->PuppetLoseBalance();
}
void PlayerRagdoll1::EventoRecuperaBalance() {
  if (controle) controle->PuppetEstavel();
}
void PlayerRagdoll1::EventoLevantar() {
  if (controle) controle->PuppetLevantar();
}
void PlayerRagdoll1::EventoFimQueda() {
  if (controle) controle->PuppetEndFalling();
}

void PlayerRagdoll1::Tocar(const std::vector<std::string>& clips) {
  if (clips.empty()) return;
  // som1 is taken if it exists and is idle, then som2 on the same terms. Otherwise som is used
  // even while it plays, so its current clip is replaced: with both others busy, the newest sound
  // wins.
  AudioSource* fonte = som1 && !som1->isPlaying()
                           ? som1.Get()
                           : (som2 && !som2->isPlaying() ? som2.Get() : som.Get());
  if (!fonte) return;
  // With three clips the index runs from 0 to 2; the empty list was turned away above, as it has
  // no valid index.
  fonte->clip = clips[Random::Range(0, static_cast<int>(clips.size()))];
  fonte->Play();
}

void PlayerRagdoll1::SomBatida() {
  // Impacts need the body's own source even when som1 or som2 would play them, unlike the jump and
  // landing sounds, which go straight to Tocar.
  if (som) Tocar(somBatida);
}
void PlayerRagdoll1::SomBorracha() {
  if (som) Tocar(somBorracha);
}

}  // namespace hop
