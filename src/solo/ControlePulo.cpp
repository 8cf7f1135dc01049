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
  pulando = true;
  ArrumaUI(lado);
  estado = Estado::correndo;

  // Run-up: the run animation carries the body toward the edge.
  for (;;) {
    if (cancelaPulo) break;
    if (percebeQueda) break;
    SetFloat("Velocidade", 1);
    co_await NextFixedStep();
  }

  if (!cancelaPulo) {
    ++totalPulos;
    estado = Estado::pulando;
    ArrumaUI(-10);
    SetFloat("Velocidade", 0);
    ResetTrigger("Ground");
    SetTrigger("JumpRight");
    float decorrido = 0;
    const float limite = 1.5f;
    bool viuJump = false;
    bool tocouSom = false;
    tempoAnimacaoAtual = 0;
    while (decorrido < limite) {
      const AnimatorStateInfo info =
          animator ? animator->GetCurrentAnimatorStateInfo(0) : AnimatorStateInfo{};
      if (info.IsName("Jump")) {
        viuJump = true;
        const float t = info.normalizedTime;
        tempoAnimacaoAtual = t;
        if (t > 0.15f && !tocouSom) {
          tocouSom = true;
          if (playerRagdoll) playerRagdoll->SomPular();
        }
        if (timeAplicaForca.x < t && t < timeAplicaForca.y && corpo)
          corpo->AddForce(
              vec3(forcaPularSimples.x * lado, forcaPularSimples.y, forcaPularSimples.z),
              ForceMode::Impulse);
      } else if (viuJump) {
        break;
      }
      if (cancelaPulo) break;
      decorrido += Time::fixedDeltaTime();
      co_await NextFixedStep();
    }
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
