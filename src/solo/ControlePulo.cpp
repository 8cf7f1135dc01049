// Jumping, cancelling, step climbing, falling, landing, getting ready and the pin ramps.
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/BehaviourFall.h"
#include "platform/puppet/Puppet.h"
#include "solo/Controle.h"
#include "solo/PlayerRagdoll1.h"

namespace hop {

void Controle::PularDireita() {
  Pular(90, 1);
}
void Controle::PularEsquerda() {
  Pular(270, -1);
}

void Controle::Pular(float angulo, int novoLado) {
  if (anguloOlhar == angulo) {
    if (degrauFrente)
      SubirDegrau();
    else
      StartRoutine(ForcaPular());
    return;
  }
  lado = novoLado;
  anguloOlhar = angulo;
  alinhado = false;
}

Routine Controle::ForcaPular() {
  // One jump at a time: a jump started while a cancelled one has not seen its cancel yet
  // replaces it (the old routine ends at its next check), and a cancel left over from a fall
  // or a jump already over is not this jump's.
  const int meu = ++geracaoPulo;
  auto cancelado = [this, meu] { return cancelaPulo || meu != geracaoPulo; };
  cancelaPulo = false;
  pulando = true;
  ArrumaUI(lado);
  estado = Estado::correndo;

  // Run-up: the run animation carries the body toward the edge. A run cut short by anything
  // else (a lost balance, a fall, a death) is over too: left running, the routine would hold
  // the run animation on a body lying on the ground, whose limbs then never come to rest.
  for (;;) {
    if (cancelado()) break;
    if (estado != Estado::correndo) {
      cancelaPulo = true;
      break;
    }
    if (percebeQueda) break;
    SetFloat("Velocidade", 1);
    co_await NextFixedStep();
  }
  if (meu != geracaoPulo) co_return;

  if (!cancelaPulo) {
    ++totalPulos;
    estado = Estado::pulando;
    Voo(true);
    ArrumaUI(-10);
    SetFloat("Velocidade", 0);
    ResetTrigger("Ground");
    ResetTrigger("Reset");  // a cancel's trigger still pending would cut this jump short
    SetTrigger("JumpRight");
    float decorrido = 0;
    const float limite = 1.5f;
    bool viuJump = false;
    bool tocouSom = false;
    tempoAnimacaoAtual = 0;
    // The jump's own clock: the animator shows its state once a rendered frame, while the
    // impulse goes in every physics step. From the first step that sees the "Jump" state the
    // clock advances by one physics step of the clip, and each step adds the share of the impulse
    // that its slice of the clip spends inside the window, so the total never depends on how
    // frames and steps fall.
    float relogio = 0;
    float porPasso = 0;
    while (decorrido < limite) {
      const AnimatorStateInfo info =
          animator ? animator->GetCurrentAnimatorStateInfo(0) : AnimatorStateInfo{};
      if (info.IsName("Jump")) {
        if (!viuJump) {
          viuJump = true;
          relogio = info.normalizedTime;
          porPasso = info.length > 0 ? Time::fixedDeltaTime() * info.speed / info.length : 0;
        }
        const float t = relogio;
        tempoAnimacaoAtual = t;
        if (t > 0.15f && !tocouSom) {
          tocouSom = true;
          if (playerRagdoll) playerRagdoll->SomPular();
        }
        const float dentro =
            porPasso > 0 ? glm::clamp((glm::min(t + porPasso, timeAplicaForca.y) -
                                       glm::max(t, timeAplicaForca.x)) /
                                          porPasso,
                                      0.0f, 1.0f)
                         : 0.0f;
        if (dentro > 0 && corpo) {
          corpo->AddForce(vec3(forcaPularSimples.x * lado, forcaPularSimples.y,
                               forcaPularSimples.z) *
                              dentro,
                          ForceMode::Impulse);
          impulsoNestePasso = true;
        }
        relogio += porPasso;
      } else if (viuJump) {
        break;
      }
      if (cancelado()) break;
      decorrido += Time::fixedDeltaTime();
      co_await NextFixedStep();
    }
    if (meu != geracaoPulo) co_return;
    if (cancelaPulo)
      Log("<<JUMP>> FIM pular : cancelado!");
    else
      ModoArUnpinned();
  }
  if (cancelaPulo) {
    SetFloat("Velocidade", 0);
    cancelaPulo = false;
  }
  pulando = false;
}

void Controle::CancelaPulo() {
  cancelaPulo = true;
  Voo(false);
  SetFloat("Velocidade", 0);
  if (modoJogo != ModoJogo::finalizando) SetTrigger("Reset");
  pulando = alinhado = false;
  ArrumaUI(0);
  estado = Estado::pronto;
}

void Controle::SubirDegrau() {
  Log("<<JUMPER>> Subir degrau");
  SetTrigger("SubirDegrau");
  estado = Estado::degrau;
}

void Controle::IniciarQueda() {
  if (estado == Estado::morto) return;
  ArrumaUI(-10);
  ModoNormalPin();
  puppetEstavel = false;
  caindo = true;
  Voo(false);
  if (fallBehaviour) fallBehaviour->Activate();
  estado = Estado::caindo;
  cancelaPulo = true;
}

void Controle::Aterrissar() {
  vibrarChao = true;
  Log("<b> << ATERRISSA >> PLEVIS alturaPelvis : {} Veloy: {}</b>", alturaPelvis,
      VelocidadePelvis().y);
  SetTrigger("Ground");
  estado = Estado::levantando;
  ArrumaUI(10);
  ModoNormalPin();
  if (playerRagdoll) playerRagdoll->SomAterrissar();
}

void Controle::Aprontar() {
  Voo(false);
  ModoNormalPin();
  alinhado = puppetEstavel = true;
  caindo = cancelaPulo = obstaculoFrente = percebeQueda = modoAr = pulando = false;
  SetFloat("Velocidade", 0);
  ArrumaUI(10);
  aprontando = true;
}

void Controle::ModoArUnpinned() {
  ArrumaUI(-10);
  SetPinWeight(airPinPower);
  modoAr = true;
}

void Controle::ModoNormalPin() {
  StartRoutine(VoltaPinForca(estado == Estado::morto ? 1.0f : normalPinPower));
}

Routine Controle::VoltaPinForca(float alvo) {
  while (puppet && pinWeight() < alvo) {
    SetPinWeight(pinWeight() + 2 * Time::fixedDeltaTime());
    co_await NextFixedStep();
  }
  modoAr = false;
  SetPinWeight(alvo);
}

}  // namespace hop
