// Physics-step and late work, contact reactions, death and respawn.
#include <fmt/format.h>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/BehaviourFall.h"
#include "platform/puppet/BehaviourPuppet.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetCore.h"
#include "platform/ui/Text.h"
#include "solo/Controle.h"
#include "solo/ParteCorpo.h"
#include "solo/PlayerRagdoll1.h"

namespace hop {

namespace {
constexpr float kPlanoZ = 7.8f;
constexpr float kMeiaFaixa = 0.6f;
constexpr float kMeiaFaixaFim = 0.15f;
}  // namespace

void Controle::FixedUpdate() {
  if (!corpo) return;
  const float dt = Time::fixedDeltaTime();
  impulsoNestePasso = false;
  vec3 desloca(0);

  // 1. depth correction; past the exit too, where the celebration's steps would walk the body
  // off the lane (and off the ground and out of view) before the summary, held closer there
  const bool noFim = modoJogo == ModoJogo::finalizando;
  const bool emPe = estado == Estado::pronto || estado == Estado::correndo ||
                    estado == Estado::levantando || (noFim && estado == Estado::comemorando);
  if ((modoJogo == ModoJogo::jumper || noFim) && emPe && lookAtHelper) {
    velocidadeAjuste = vec3(0, 0, velocidadeAlinhaProfundidade * dt);
    const vec3 p = corpo->position();
    lookAtHelper->transform().LookAt(vec3(p.x, p.y, kPlanoZ));
    velocidadeAjuste = lookAtHelper->transform().TransformDirection(velocidadeAjuste);
    // A move in depth only: on the lane the aim is straight down from the helper, and that push
    // into the ground was sunk in by as much as the solver let it, more with fewer substeps.
    velocidadeAjuste.y = 0;
    // The lane test compares the depth (z) with the depth reference.
    const float z = corpo->transform().localPosition.z;
    const float faixa = noFim ? kMeiaFaixaFim : kMeiaFaixa;
    if (z > posicaoZPadrao + faixa || z < posicaoZPadrao - faixa) desloca += velocidadeAjuste;
  }

  // Past the exit a ragdoll that tumbled or lies rolls on toward the camera, off its ground and
  // out of view before the summary: its depth is drawn back to the lane.
  if (noFim && pelvis && puppet) {
    const float fora = kPlanoZ - pelvis->position().z;
    if (std::abs(fora) > kMeiaFaixaFim) {
      const float vz = glm::clamp(fora * 2.0f, -1.5f, 1.5f);
      for (Rigidbody* parte : puppet->muscleBodies()) {
        const vec3 v = parte->velocity();
        parte->SetVelocity(vec3(v.x, v.y, vz));
      }
    }
  }
  // 2. moving-platform carry
  if (plataforma && chaoObj && estado != Estado::pulando) {
    const vec3 chao = chaoObj->transform().position();
    chaoVelo = chao - chaoUltimaPos;
    chaoUltimaPos = chao;
    if (debug1)
      debug1->SetText(fmt::format("Plataforma velo x: {:.2f} y: {:.2f} mag: {:.2f}", chaoVelo.x,
                                  chaoVelo.y, glm::length(chaoVelo)));
    if (glm::length(chaoVelo) < 2) {
      if (chaoVelo.y < 0) chaoVelo.y -= 0.02f;
      if (debug1)
        debug1->SetText(fmt::format("Plataforma APLICA velo x: {:.2f} y: {:.2f} mag: {:.2f}",
                                    chaoVelo.x, chaoVelo.y, glm::length(chaoVelo)));
      desloca += chaoVelo;
    }
  }

  // 3. step lift, with the step's root motion of the frames since the last step
  if (estado == Estado::degrau) {
    // The lift takes the body up to the step's top by the time the animation is 0.6 through
    // (0.01 m a step at least), and the climb carries it 0.8 m on, over the edge: the clip's
    // own root motion is too short for the steps the maps hold.
    if (tempoAnimacaoAtual < 0.6f) {
      const float falta = topoDegrau + 0.03f - corpo->position().y;
      const float passos = glm::max((0.6f - tempoAnimacaoAtual) * 1.1f / dt, 1.0f);
      desloca.y += glm::max(0.01f, falta / passos);
      Log(" _/- DEGRAU VELO Extra anima: {}", tempoAnimacaoAtual);
    }
    vec3 frente = movimentoDegrau;
    frente.y = 0;
    // m a step over the clip: 0.8 m, or to the face and 0.5 m on
    const float minimo = glm::max(0.8f, distanciaDegrau + 0.5f) / 1.1f * dt;
    if (tempoAnimacaoAtual > 0.2f && glm::length(frente) < minimo)
      frente = corpo->transform().forward() * minimo;
    desloca += vec3(frente.x, movimentoDegrau.y, frente.z);
    // The lift carries the body up the step: what gravity gave it meanwhile is no fall.
    const vec3 v = corpo->velocity();
    if (v.y < 0) corpo->SetVelocity(vec3(v.x, 0, v.z));
  }
  movimentoDegrau = vec3(0);
  // While the ragdoll lies or gets up the puppet places the body; small moves wait.
  // The turn of this frame (the transform's rotation) goes with the move, or the move would
  // put the body back at its old heading.
  if (desloca != vec3(0) && CorpoEmPe()) {
    MoveCorpo(corpo->position() + desloca);

    corpo->MoveRotation(corpo->transform().rotation());
  }

  // The air follow: the animated character travels with the flying ragdoll; touched down, it
  // brakes from that pace.
  if (modoAr && passosLancamento <= 0) {
    corpo->SetVelocity(VelocidadePelvis());
  } else if (freioRestante > 0) {
    freioRestante -= dt;
    const vec3 v = velocidadeFreio * glm::max(freioRestante, 0.0f) / tempoFreio;
    corpo->SetVelocity(vec3(v.x, corpo->velocity().y, v.z));
  }
  // Landing crouches the ragdoll deep behind its pose: the flight ends once it has stopped and
  // the ragdoll has caught up, or at the latest after tempoMaximoPouso.
  if (pousoRestante > 0) {
    pousoRestante -= dt;
    const PuppetCore* core = puppet ? puppet->core() : nullptr;
    const bool alcancou = !core || core->PoseStray() < 0.6f;
    if (freioRestante <= 0 && (alcancou || pousoRestante <= 0)) {
      pousoRestante = 0;
      Voo(false);
    }
  }
}

void Controle::LateUpdate() {
  if (!corpo) return;
  if (estado == Estado::degrau) {
    Log(" / DEGRAU VELOCALC : ({}, {}, {})", animationMovement.x, animationMovement.y,
        animationMovement.z);
    movimentoDegrau += animationMovement;
  }
}

void Controle::PlaceCharacterBody(Rigidbody& body, vec3 position, quat rotation) {
  // A throw or a jump on its way outweighs the puppet's wish to stand the body under the
  // ragdoll.
  if (voando || impulsoNestePasso || passosLancamento > 0) return;
  body.SetPosition(position);
  body.SetRotation(rotation);
  body.SetVelocity(vec3(0));
  body.SetAngularVelocity(vec3(0));
}

void Controle::Voo(bool emVoo) {
  if (emVoo) pousoRestante = 0;  // a new flight: the last landing is over
  if (voando == emVoo) return;
  voando = emVoo;
  if (balanceBehaviour && estado != Estado::pendurado) balanceBehaviour->SetEnabled(!emVoo);
}

void Controle::CorpoDescolou() {
  const vec3 c = corpo->position();
  const vec3 p = PosicaoPelvis();
  Log("<color=yellow> <b> CORPO DESCOLOU !! Recuperar </b> </color> Char y: {} PelvY: {}", c.y,
      p.y);
  corpo->SetPosition(vec3(c.x, p.y, c.z));
}

void Controle::CorpoBateBorracha(vec3 /*veloBate*/) {
  ParteCorpo* parte = pelvis ? pelvis->gameObject().GetComponent<ParteCorpo>() : nullptr;
  if (parte && parte->tempoMinimo > 0) {
    Log("NAO APLICA BORRACHA DUPLO !");
    return;
  }
  if (parte) parte->tempoMinimo = 0.6f;
  const vec3 v = velocidadePreQueda;
  const float u = glm::clamp(3 * std::abs(v.y), 15.0f, 40.0f);
  const vec3 velo(v.x, u, v.z);
  // The throw takes the whole body, whatever it was doing: lying or getting up, the pins come
  // back and pull the ragdoll after the thrown character.
  Voo(true);
  modoAr = true;
  passosLancamento = 4;
  freioRestante = pousoRestante = 0;  // a landing's brake just begun on the rubber is over
  if (estado != Estado::morto && estado != Estado::pendurado) estado = Estado::caindo;
  if (pelvis) pelvis->SetVelocity(velo);
  if (corpo) corpo->SetVelocity(velo);
  Log("<color=green> <b> CORPO -> BORRACHA : VELO: </b> </color>  ({}, {}, {})", velo.x, velo.y,
      velo.z);
  StartRoutine(BorrachaAplica(velo));
}

Routine Controle::BorrachaAplica(vec3 velo) {
  co_await NextFixedStep();
  for (int i = 0; i < 3; ++i) {
    --passosLancamento;
    if (pelvis) pelvis->SetVelocity(velo);
    if (corpo) corpo->SetVelocity(velo);
    co_await NextFixedStep();
  }
  passosLancamento = 0;
}

void Controle::PegadorAgarrou(GameObject& quem, GameObject& onde) {
  Log("Pegador Agarrou : {} em: {}", quem.name, onde.name);
  if (balanceBehaviour) balanceBehaviour->SetEnabled(false);
  if (fallBehaviour) fallBehaviour->SetEnabled(false);
  voando = false;  // the hands hold the body now
  estado = Estado::pendurado;
  SetTrigger("Pendurado");
}

void Controle::PegadorSoltou(GameObject& quem) {
  if (estado != Estado::pendurado) return;
  // The other hand may still hold the body up.
  if (playerRagdoll)
    for (const Pegador* mao : playerRagdoll->gameObject().GetComponentsInChildren<Pegador>())
      if (mao->conectado && &mao->gameObject() != &quem) return;
  Log("Pegador Soltou : {}", quem.name);
  // The drop keeps the body in its pose, as a jump's fall does: it comes down on its feet and
  // lands as a jump does. A limp fall laid it on its back and it had to get up.
  // The hanging animation goes straight into the fall's, so the landing's begins at the touch.
  if (fallBehaviour) fallBehaviour->SetEnabled(true);
  estado = Estado::caindo;
  cancelaPulo = true;
  Voo(true);  // the balance stays off until the feet are down
  ModoArUnpinned();
  ResetTrigger("Ground");
  SetTrigger("Solta");
}

void Controle::PenduradoSubir() {
  Log("Pendurado SUBIR");
  SetTrigger("Climb");
}

void Controle::MorreAgua() {
  if (playerRagdoll && modoJogo != ModoJogo::finalizando) playerRagdoll->SomAgua();
  if (playerRagdoll) playerRagdoll->AtivaModoAgua();
  ReiniciaMapa();
  ArrumaUI(-1000);
}

void Controle::ReiniciaMapa() {
  if (modoJogo == ModoJogo::finalizando) return;
  modoJogo = ModoJogo::finalizando;
  Log("<b><<JUMPER>> MORREU -> REINICIAR MAPA dist corpo: </b>{}", distanciaCorpo);
  StartRoutine(ReiniciaMapaTempo());
  MensagemGeral(Random::Range(0, 3) == 2 ? "Ouch" : "Ooops");
}

Routine Controle::ReiniciaMapaTempo() {
  Voo(false);
  estado = Estado::morto;
  // Dead, the hands let go: a hold on the bar would pull the respawned body back to it.
  if (playerRagdoll)
    for (Pegador* mao : playerRagdoll->gameObject().GetComponentsInChildren<Pegador>())
      if (mao->conectado) mao->SoltarJunta();
  totalQuedas += 1;
  SetTrigger("Morre");
  if (playerRagdoll) playerRagdoll->SomMorte();
  co_await WaitSeconds(0.5f);
  SetPinWeight(0.3f);
  co_await WaitSeconds(0.4f);
  MostraFade();
  modoAr = false;
  if (puppet) puppet->mode = PuppetMode::kinematic;
  if (playerRagdoll) playerRagdoll->Ressuscitar();
  modoJogo = ModoJogo::jumper;
  Aprontar();
}

void Controle::PuppetLoseBalance() {
  // Dead, or celebrating at the exit: the body may still tip and get up, the state stays.
  if (estado == Estado::morto || estado == Estado::comemorando) return;
  // A run-up knocked over (by a step's face, say) ends here: left going, it kept the run
  // animation on, and the lying body, its muscles still running, never came to rest to get up.
  if (pulando) cancelaPulo = true;
  SetFloat("Velocidade", 0);
  estado = Estado::caindo;
  ArrumaUI(-100);
  ModoNormalPin();
  puppetEstavel = false;
}

void Controle::PuppetLoseBalanceFromPuppet() {
  PuppetLoseBalance();
}

void Controle::PuppetEndFalling() {
  if (estado == Estado::morto || estado == Estado::comemorando) return;
  estado = Estado::levantando;
  ArrumaUI(100);
  ModoNormalPin();
  caindo = false;
}

void Controle::PuppetLevantar() {
  PuppetEndFalling();
}

void Controle::PuppetEstavel() {
  ArrumaUI(500);
  cancelaPulo = false;
  puppetEstavel = true;
}

}  // namespace hop
