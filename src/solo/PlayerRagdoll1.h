#pragma once
// The game's component on each ragdoll character: gathers the body's parts for the
// controllers, plays the body's sounds, switches between normal and water drag, brings the body
// back to the checkpoint and forwards the puppet's balance events to its controller.
#include <string>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace hop {

class Animator;
class AudioSource;
class BehaviourFall;
class BehaviourPuppet;
class Collider;
class CompetidorIA;
class Controle;
class Puppet;
class Rigidbody;

class PlayerRagdoll1 : public Behaviour {
 public:
  bool incluirScriptPartes = false;
  bool iniciarCaindo = true;
  bool espacoAtiva = true;
  Ref<Puppet> puppet;
  Ref<Rigidbody> pelvis, cabeca, maoDireita, maoEsquerda;
  Ref<GameObject> posicaoTesteFrente;
  Ref<GameObject> lookAtHelper;
  float dragAgua = 3.5f, angularDragAgua = 3.5f;
  float dragNormal = 0, angularDragNormal = 0.05f;
  Ref<AudioSource> som1, som2;
  std::vector<std::string> somPular, somAterrissar, somBatida, somBorracha;
  std::vector<std::string> somAgua, somMorte;  // falling into water, dying
  std::string idleAnimation = "Idle";

  // Found when the body starts.
  Ref<Controle> controle;
  Ref<BehaviourPuppet> balanceBehaviour;
  Ref<BehaviourFall> fallBehaviour;
  Ref<Animator> animator;
  Ref<AudioSource> som;
  std::vector<Ref<Rigidbody>> bodies;
  std::vector<Ref<Collider>> colliders;
  Ref<CompetidorIA> competidor;
  Ref<GameObject> puppetRoot;

  static void Reflect(TypeBuilder<PlayerRagdoll1>& t);
  void Start() override;
  void Update() override;

  void Ressuscitar();
  void AtivaModoAgua();
  void AtivaModoNormal();
  void SetarVivo();
  void SetarMorto();
  void VivoMorto();
  void EventoLoseBalance();
  void EventoRecuperaBalance();
  void EventoLevantar();
  void EventoFimQueda();
  void SomPular() { Tocar(somPular); }
  void SomAterrissar() { Tocar(somAterrissar); }
  void SomBatida();
  void SomBorracha();
  void SomAgua() { Tocar(somAgua); }
  void SomMorte() { Tocar(somMorte); }

 private:
  Routine RessuscitarFinal(vec3 posicao, quat rotacao);
  void Tocar(const std::vector<std::string>& clips);
  void AplicaDrag(float drag, float angular);
};

}  // namespace hop
