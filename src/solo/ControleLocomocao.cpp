// The per-frame locomotion step: sensing, falls and landings, turning and taps.
#include <cmath>
#include <limits>

#include "menus/Menus.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/BehaviourFall.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetCore.h"
#include "platform/ui/Text.h"
#include "solo/Controle.h"

namespace hop {
namespace {

constexpr float kSemLimite = std::numeric_limits<float>::infinity();
const vec3 kBaixo(0, -1, 0);

// Signed smallest difference from `de` to `para`, degrees in (-180, 180].
float DiferencaAngulo(float de, float para) {
  float d = std::fmod(para - de, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

float LerpAngulo(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace

bool Controle::PodeEsperarToque() const {
  switch (estado) {
    case Estado::morto:
    case Estado::pendurado:
    case Estado::comemorando:
      return false;
    default:
      return true;
  }
}

void Controle::ControleJumperUpdate() {
  if (!corpo) return;
  const float dt = Time::deltaTime();
  auto vy = [this] { return VelocidadePelvis().y; };
  auto raio = [this](vec3 origem, vec3 direcao, float alcance, RaycastHit& hit) {
    return Physics::Raycast(origem, direcao, hit, alcance, layerChao);
  };

  // 1. fall speed
  velocidadeQueda = vy();
  SetFloat("VelocidadeQueda", velocidadeQueda);

  // 2. body separation
  distanciaCorpo =
      glm::distance(corpo->position(), pelvis ? pelvis->position() : corpo->position());
  if (debug2) debug2->SetText("distanciaCorpo: " + std::to_string(distanciaCorpo));
  if (distanciaCorpo > 3) CorpoDescolou();

  // 3. ground rays
  RaycastHit hit;
  if (raio(PosicaoCorpo() + vec3(0, 1, 0), kBaixo, kSemLimite, hit)) {
    chaoObj = &hit.gameObject();
    alturaCharacter = hit.distance;
  }
  if (raio(PosicaoPelvis(), kBaixo, kSemLimite, hit)) {
    chaoObj = &hit.gameObject();
    alturaPelvis = hit.distance;
  }

  // 4. grounded
  margemExtra = plataforma ? 0.4f : 0.0f;
  grounded = plataforma = false;
  if (alturaCharacter < 1.1f + margemExtra && alturaPelvis < 1.1f + margemExtra) {
    if (vibrarChao) {
      vibrarChao = false;
      Vibrar(20);
      // The first touch of the ground after a landing: brake from the pace of the flight.
      const vec3 v = VelocidadePelvis();
      velocidadeFreio = vec3(v.x, 0, v.z);
      freioRestante = tempoFreio;
      pousoRestante = tempoMaximoPouso;
    }
    // Thrown off the ground, rising fast within the tolerance, it is in the air all the same.
    if (passosLancamento <= 0 && vy() < 1) modoAr = false;
    grounded = true;
    if (chaoObj && chaoObj->CompareTag("Movel")) plataforma = true;
  }

  // 5. rubber approach
  if (!grounded && chaoObj && chaoObj->CompareTag("Borracha") && alturaPelvis > 2 &&
      alturaPelvis <= 5)
    velocidadePreQueda = VelocidadePelvis();

  // 6. front and drop sensing
  if (estado == Estado::pronto || estado == Estado::correndo) {
    obstaculoFrente = false;
    if (raio(PosicaoPelvis(), corpo->transform().forward(), 3, hit)) {
      frenteObj = &hit.gameObject();
      frenteDistancia = hit.distance;
      frenteNormal = hit.normal;
      if (hit.distance < 1.5f && (hit.normal.x == 1.0f || hit.normal.x == -1.0f)) {
        obstaculoFrente = true;
        percebeQueda = false;
        if (estado == Estado::correndo) {
          CancelaPulo();
          Log("<< JUMP >> VISAO FRENTE cancela pulo : {} normal: ({}, {}, {})", frenteObj->name,
              hit.normal.x, hit.normal.y, hit.normal.z);
        }
      }
    }
    // A step's face, seen from knee height: the pelvis ray passes over a step's top, or meets
    // its face only as the pelvis dips in the run, so a run either trips on the face or stops
    // up to 1.5 m short of it, beyond the drop-test point's reach, before a step it would
    // never see. A face with a top the climb reaches stops a run as a wall does and is the
    // step ahead.
    bool degrauAdiante = false;
    float topoAdiante = 0, distanciaAdiante = -1;
    if (posTesteQueda) {
      const vec3 frente = corpo->transform().forward();
      RaycastHit face, topo;
      if (raio(PosicaoCorpo() + vec3(0, 0.4f, 0), frente, 1.5f, face) &&
          (face.normal.x == 1.0f || face.normal.x == -1.0f)) {
        distanciaAdiante = face.distance;
        vec3 alem = face.point + frente * 0.1f;
        alem.y = posTesteQueda->transform().position().y + 1;
        if (raio(alem, kBaixo, kSemLimite, topo) && topo.distance < 1.2f && topo.normal.x == 0) {
          degrauAdiante = true;
          topoAdiante = alem.y - topo.distance;
          obstaculoFrente = true;
          percebeQueda = false;
          if (estado == Estado::correndo) {
            CancelaPulo();
            Log("<< JUMP >> DEGRAU A FRENTE cancela pulo : {}", face.gameObject().name);
          }
        }
      }
    }
    if ((estado == Estado::pronto || estado == Estado::correndo) && posTesteQueda) {
      const vec3 ponto = posTesteQueda->transform().position();
      percebeQueda = false;
      if (raio(ponto, kBaixo, kSemLimite, hit)) {
        quedaObj = &hit.gameObject();
        quedaDistancia = hit.distance;
        quedaNormal = hit.normal;
        if (hit.distance > 2 || quedaObj->CompareTag("Pular")) {
          RaycastHit fundo;
          const bool acertou = raio(ponto + vec3(0, -1, 0), kBaixo, kSemLimite, fundo);
          if ((!acertou || fundo.distance >= 2) && !obstaculoFrente) percebeQueda = true;
        }
        degrauFrente = subidaFrente = false;
        RaycastHit degrau;
        if (!raio(ponto + vec3(0, 1, 0), kBaixo, kSemLimite, degrau)) {
          percebeQueda = false;
        } else if (degrau.distance < 1.2f) {
          if (degrau.normal.x != 0) {
            subidaFrente = true;
          } else {
            degrauFrente = true;
            topoDegrau = ponto.y + 1 - degrau.distance;
          }
          percebeQueda = false;
        }
        if (!degrauFrente && degrauAdiante) {
          degrauFrente = true;
          topoDegrau = topoAdiante;
          percebeQueda = false;
        }
        if (degrauFrente) distanciaDegrau = distanciaAdiante >= 0 ? distanciaAdiante : 0.4f;
      }
    }
  }

  // 7. falls and landings
  bool testaPouso = false;
  bool pulaPara8 = false;
  if (estado == Estado::caindo) {
    testaPouso = true;
  } else if (estado == Estado::morto) {
    pulaPara8 = true;
  } else {
    if (!grounded && alturaPelvis > 4 && vy() <= -3) {
      Log("<color=blue> << PULANDO - QUEDA >> PLEVIS alturaPelvis : {} Veloy: {} Altura Char: "
          "{}</color>",
          alturaPelvis, vy(), alturaCharacter);
      // A jump that carries the body over a long drop falls on with the body in its pose: it
      // comes down on its feet and lands as a jump does, as a thrown body does. Only a body
      // tumbling out of its pose, or one that slid off, falls limp.
      const PuppetCore* core = puppet ? puppet->core() : nullptr;
      if (estado == Estado::pulando && modoAr && voando && core && core->PoseStray() < 1) {
        ArrumaUI(-10);
        estado = Estado::caindo;
      } else {
        IniciarQueda();
      }
    }
    testaPouso = estado == Estado::pulando || estado == Estado::caindo;
  }
  if (testaPouso && !pulaPara8 && alturaPelvis < 2 && vy() <= -0.5f && modoAr &&
      passosLancamento <= 0)
    Aterrissar();
  // A jump whose routine is over with the body on the ground has landed, however it got there
  // (a jump cut short by its animation never flies).
  if (estado == Estado::pulando && !pulando && grounded && !modoAr) Aterrissar();
  // So has a thrown body (in the fall state with no limp fall) back on its feet on the ground.
  if (estado == Estado::caindo && !caindo && grounded && !modoAr && CorpoEmPe()) Aterrissar();
  // A fall's flailing animation has nothing to end it but a landing: once the falling body lies
  // on the ground its animation lands too, so that the limp body can come to rest and get up.
  // (Whatever felled it: a limp fall, or a lost balance whose body the animator saw falling.)
  const bool animaQueda = animator && !animator->IsInTransition(0) &&
                          (animator->state == "Fall" || animator->state == "Jump");
  if (estado == Estado::caindo && grounded && alturaPelvis < 1.1f && animaQueda && !quedaPousou) {
    quedaPousou = true;
    SetTrigger("Ground");
  }
  if (!animaQueda) quedaPousou = false;
  // The animator falls by itself when the pelvis drops fast (a run off a lift standing above
  // the ledge); a fall the controller did not start has nothing to land it, and the run would
  // go on in place for good: on the ground again, it lands.
  if (grounded && animator && !animator->IsInTransition(0) &&
      (estado == Estado::pronto || estado == Estado::correndo || estado == Estado::alinhando ||
       estado == Estado::levantando) &&
      animator->GetCurrentAnimatorStateInfo(0).IsName("Fall"))
    SetTrigger("Ground");

  // 8. sliding off
  if ((estado == Estado::pronto || estado == Estado::alinhando || estado == Estado::levantando) &&
      !grounded && alturaPelvis > 2 && vy() < -1) {
    Log("<color=red> << CAIR - QUEDA >> AlturaPelvis : {} Veloy: {} Altura Char: {}</color>",
        alturaPelvis, vy(), alturaCharacter);
    IniciarQueda();
  }

  // 9. ready again
  // (Idle is raised as the animator starts back to idle: the body stands once it is there.)
  if (aprontando && grounded && Idle() && CorpoEmPe() && animator &&
      !animator->IsInTransition(0)) {
    ArrumaUI(500);
    if (estado == Estado::morto) {
      estado = Estado::pronto;
      ModoNormalPin();
    }
    aprontando = false;
    estado = Estado::pronto;
    if (puppet) puppet->mode = PuppetMode::active;
  }

  // 10. turning; 11. step climb progress; 12. got up; 13. fallen and still
  enum class Proximo { passo11, passo13, passo14, passo15 } proximo = Proximo::passo11;
  // (Not while the ragdoll lies or gets up: the puppet turns the body its own way then.)
  if (Idle() && CorpoEmPe()) {
    const vec3 euler = corpo->transform().eulerAngles();
    anguloDiferenca = DiferencaAngulo(euler.y, anguloOlhar);
    if (std::abs(anguloDiferenca) > 5) {
      estado = Estado::alinhando;
      const float t = glm::min(turnSpeed * dt, 1.0f);
      // Component-wise on the angles as the transform reports them (0..360); pitch and roll
      // head for whichever of 0 and 360 is nearer, so a tiny tilt never spins the body round.
      // The yaw turns no faster than the ragdoll can follow: whipped round in two frames, its
      // torso is flung from its pose and it falls.
      const float passo = glm::clamp(LerpAngulo(euler.y, anguloOlhar, t) - euler.y,
                                     -giroMaximo * dt, giroMaximo * dt);
      const vec3 alvo(LerpAngulo(euler.x, euler.x > 180 ? 360 : 0, t), euler.y + passo,
                      LerpAngulo(euler.z, euler.z > 180 ? 360 : 0, t));
      corpo->transform().SetRotation(EulerDegrees(alvo));
      alinhado = false;
      timerAlinhado = 0;
    } else {
      timerAlinhado += dt;
      if (timerAlinhado >= 0.1f) {
        alinhado = true;
        if (estado == Estado::alinhando) {
          estado = Estado::pronto;
          proximo = Proximo::passo13;
        }
      }
    }
  }
  if (proximo == Proximo::passo11) {
    if (estado == Estado::degrau && animator && !animator->IsInTransition(0)) {
      const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
      if (info.IsName("Degrau")) {
        tempoAnimacaoAtual = info.normalizedTime;
        if (debug2)
          debug2->SetText("APLICANDO FORCA Degrau: " + std::to_string(tempoAnimacaoAtual));
        aplicouDegrau = true;
      } else {
        tempoAnimacaoAtual = 0;
        if (aplicouDegrau) {
          Log("<< DEGRAU >> cancela - outra anima nao Degrau");
          estado = Estado::pronto;
          aplicouDegrau = false;
          proximo = Proximo::passo13;
        }
      }
    }
  }
  if (proximo == Proximo::passo11) {
    if (estado == Estado::levantando && animator && !animator->IsInTransition(0) && Idle() &&
        CorpoEmPe() && grounded) {
      estado = Estado::pronto;
      proximo = Proximo::passo14;
    } else {
      proximo = Proximo::passo13;
    }
  }
  if (proximo == Proximo::passo13) {
    if (estado == Estado::caindo && grounded && !(fallBehaviour && fallBehaviour->enabled) &&
        !aprontando)
      Aprontar();
    const bool depoisDePulando = static_cast<int>(estado) > static_cast<int>(Estado::pulando);
    proximo =
        (estado == Estado::alinhando || depoisDePulando) ? Proximo::passo15 : Proximo::passo14;
  }

  // 14. tap. A tap the body cannot act on yet (turning, landing, getting up, climbing, still
  // swaying) waits a moment for it instead of being lost; its marker shows at once.
  for (ToqueEsperando& t : toquesEsperando) t.resta -= dt;
  std::erase_if(toquesEsperando, [this](const ToqueEsperando& t) {
    if (t.resta > 0) return false;
    Log("<<JUMPER>> toque esperou demais: {}", EstadoNome(estado));
    return true;
  });
  if (Input::GetMouseButtonDown(0) && timerTouchAtual <= 0) {
    timerTouchAtual = timerTouch;
    const vec2 onde = Input::mousePosition();
    if (toquesEsperando.size() >= 3) toquesEsperando.erase(toquesEsperando.begin());
    toquesEsperando.push_back({tempoGuardaToque, onde});
    if (menus) menus->MostraClick(onde);
  }
  const bool assentado =
      estado != Estado::pronto || plataforma || glm::length(VelocidadePelvis()) < 0.8f;
  if (proximo == Proximo::passo14 && !toquesEsperando.empty() && assentado) {
    const vec2 posicaoToque = toquesEsperando.front().onde;
    toquesEsperando.erase(toquesEsperando.begin());
    switch (estado) {
      case Estado::pulando:
        if (tempoAnimacaoAtual <= 0.2f) CancelaPulo();
        break;
      case Estado::correndo:
        CancelaPulo();
        break;
      case Estado::pronto:
        if (posicaoToque.x > static_cast<float>(Input::screenSize().x / 2))
          PularDireita();
        else
          PularEsquerda();
        break;
      default:
        break;
    }
    if (tutorialAtivo == 1 && ++tutorialClicks >= 2) DesativaTutorial();
  } else if (!PodeEsperarToque()) {
    toquesEsperando.clear();  // dead, hanging or at the exit: the taps are not for the body
  }
  toqueGuardado = toquesEsperando.empty() ? 0 : toquesEsperando.front().resta;

  // 15. ready-time checkpoint
  if (estado == Estado::pronto && !plataforma) {
    tempoPronto += dt;
    if (tempoPronto > 1) {
      posicaoCheckPoint = PosicaoCorpo();
      tempoPronto = 0;
    }
  } else {
    tempoPronto = 0;
  }
}

}  // namespace hop
