/*
 * Moves a camera after a target in fixed steps, each stage starting from the position the one
 * before it left in the transform. Movimento picks the motion by mode, and its false result ends
 * the step before the sight test, the look-at, the box and the framing. The stages share alvo and
 * check it before use, so a camera without a target still runs its field of view and its box.
 */
#include "camera/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ReflectCodecs.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderFields.h"
#include "platform/render/Renderer.h"

namespace hop {

HOP_COMPONENT(CameraControl)

void CameraControl::Reflect(TypeBuilder<CameraControl>& t) {
  t.Field("guiaDif", &CameraControl::guiaDif)
      .Field("fovNormal", &CameraControl::fovNormal)
      .Field("velocidadeFov", &CameraControl::velocidadeFov)
      .Field("efeitoConfete", &CameraControl::efeitoConfete)
      .Field("cameraModo", &CameraControl::cameraModo)
      .Field("alvo", &CameraControl::alvo)
      .Field("smoothVelo", &CameraControl::smoothVelo)
      .Field("destino", &CameraControl::destino)
      .Field("offsetInicial", &CameraControl::offsetInicial)
      .Field("offsetNormal", &CameraControl::offsetNormal)
      .Field("offsetAtual", &CameraControl::offsetAtual)
      .Field("diferencaYmax", &CameraControl::diferencaYmax)
      .Field("usarLimites", &CameraControl::usarLimites)
      .Field("CameraMinimo", &CameraControl::CameraMinimo)
      .Field("CameraMaximo", &CameraControl::CameraMaximo)
      .Field("olharPara", &CameraControl::olharPara)
      .Field("olharParaAlvo", &CameraControl::olharParaAlvo)
      .Field("rotateVelo", &CameraControl::rotateVelo)
      .Field("guia", &CameraControl::guia)
      .Field("marcador", &CameraControl::marcador)
      .Field("visaoBate", &CameraControl::visaoBate)
      .Field("visaoMask", &CameraControl::visaoMask)
      .Field("shaderTransp", &CameraControl::shaderTransp)
      .Field("antecipacao", &CameraControl::antecipacao)
      .Field("velocidadeAntecipa", &CameraControl::velocidadeAntecipa)
      .Field("ladoAtual", &CameraControl::ladoAtual)
      .Field("manterNoQuadro", &CameraControl::manterNoQuadro)
      .Method("ResetAlvo", &CameraControl::ResetAlvo)
      .Method("EfeitoConfete", &CameraControl::EfeitoConfete);
}

void CameraControl::Start() {
  camera = gameObject().GetComponent<Camera>();
  if (alvo) offsetInicial = transform().position() - alvo->transform().position();
  olharParaAlvo = alvo;
}

void CameraControl::ResetAlvo() {
  olharParaAlvo = alvo;
  offsetInicial.x = 0;
}

void CameraControl::EfeitoConfete() {
  if (!efeitoConfete) return;
  if (!efeitoConfete->activeInHierarchy()) {
    efeitoConfete->SetActive(true);
    return;
  }
  for (ParticleSystem* p : efeitoConfete->GetComponentsInChildren<ParticleSystem>()) p->Play();
}

void CameraControl::FixedUpdate() {
  const float dt = Time::fixedDeltaTime();
  AtualizaFov(dt);
  if (!Movimento(dt)) return;
  TesteVisao();
  if (olharPara) OlharAlvo(Time::deltaTime());
  // The box follows the moves so that it can correct them. The framing follows the box, so it may
  // carry the camera outside it to keep the target in view.
  if (usarLimites) Limites();
  if (manterNoQuadro > 0) MantemNoQuadro();
}

void CameraControl::LateUpdate() {
  if (manterNoQuadro > 0 && cameraModo != CameraModo::stop) MantemNoQuadro();
}

void CameraControl::AtualizaFov(float dt) {
  if (guia) {
    const float yaw = guia->transform().eulerAngles().y;
    // A guide heading of 90° adds nothing, and each degree away from it adds half a degree up to
    // 30. At 120° the term is 15 and the view eases toward 75°; at 0° the raw 45 is cut to 30,
    // giving 90°.
    guiaDif = std::clamp(std::abs(std::abs(yaw) - 90.0f) * 0.5f, 0.0f, 30.0f);
    fovNormal = 60 + guiaDif;
  } else {
    fovNormal = camera && camera->aspect() > 1.0f ? 35.0f : 60.0f;
  }
  // A constant rate, not a lerp: at 10 degrees per second, going from 60° to 35° takes 2.5 s.
  if (camera) camera->fieldOfView = MoveTowards(camera->fieldOfView, fovNormal, velocidadeFov * dt);
}

bool CameraControl::Movimento(float dt) {
  Transform& t = transform();
  switch (cameraModo) {
    case CameraModo::somenteY:
      if (alvo) {
        const vec3 p = t.position();
        EaseTo({p.x, alvo->transform().position().y, p.z}, dt);
      }
      return true;
    case CameraModo::queda:
      return true;
    case CameraModo::back:
      if (alvo) {
        const vec3 a = alvo->transform().position();
        Antecipa(dt);
        offsetAtual = offsetNormal + vec3(ladoAtual, 0, 0);
        EaseTo(a + offsetAtual, dt);
        vec3 p = t.position();
        // The ease can lag behind a fast fall, so the height is cut at once. With a limit of 10, a
        // target at height 0 and a camera at 14, the camera drops to 10.
        if (a.y < p.y - diferencaYmax) {
          p.y = a.y + diferencaYmax;
          t.SetPosition(p);
        }
      }
      return true;
    case CameraModo::stop:
      return false;
    case CameraModo::rotate:
      if (alvo) {
        const vec3 centro = alvo->transform().position();
        // The same turn is applied to the offset from the target and to the camera's rotation, so
        // the distance and the target's place in the picture stay as they were.
        const quat giro = glm::angleAxis(glm::radians(rotateVelo * dt), vec3(0, 1, 0));
        t.SetPositionAndRotation(centro + giro * (t.position() - centro), giro * t.rotation());
      }
      return true;
  }
  return true;
}

void CameraControl::EaseTo(vec3 alvoPos, float dt) {
  destino = alvoPos;
  // The share of the remaining way covered in this step: a rate of 1 with a 0.02 s step covers 2%.
  // The clamp makes a very high rate land on the goal instead of overshooting it.
  const float k = std::clamp(smoothVelo * dt, 0.0f, 1.0f);
  transform().SetPosition(glm::mix(transform().position(), destino, k));
}

void CameraControl::TesteVisao() {
  GameObject* fim = marcador ? marcador.Get() : alvo.Get();
  if (!fim) return;
  GameObject* bate = LinhaDeVisao(transform().position(), fim->transform().position(), visaoMask);
  visaoBate = bate;
  // An object tagged "Linha" is still recorded in visaoBate but keeps its look.
  if (!bate || bate->CompareTag("Linha")) return;
  if (Renderer* r = bate->GetComponentInChildren<Renderer>())
    if (Material* m = r->material()) m->look = shaderTransp;
}

GameObject* CameraControl::LinhaDeVisao(vec3 de, vec3 ate, LayerMask mask) {
  RaycastHit hit;
  if (!Physics::Linecast(de, ate, hit, mask, QueryTriggerInteraction::Ignore)) return nullptr;
  return &hit.gameObject();
}

void CameraControl::OlharAlvo(float dt) {
  if (!alvo) return;
  Transform& t = transform();
  const quat atual = t.rotation();
  const quat olhar =
      LookRotation(alvo->transform().position() - t.position(), vec3(0, 1, 0), atual);
  // The time step itself is the share of the remaining turn, so 0.02 s closes 2% of it and the
  // view swings round gently.
  t.SetRotation(glm::slerp(atual, olhar, std::clamp(dt, 0.0f, 1.0f)));
}

void CameraControl::Limites() {
  if (!CameraMinimo || !CameraMaximo) return;
  const vec3 a = CameraMinimo->transform().position();
  const vec3 b = CameraMaximo->transform().position();
  // Sorting the corners per axis lets them be placed either way round; glm::clamp needs its lower
  // bound not to exceed the upper one.
  transform().SetPosition(glm::clamp(transform().position(), glm::min(a, b), glm::max(a, b)));
}

// Called only with a target set, as it reads alvo without a check. It must run before the offset
// is built from ladoAtual.
void CameraControl::Antecipa(float dt) {
  if (antecipacao <= 0) {
    ladoAtual = 0;
    return;
  }
  // The target's forward tells its side; a body lying down or tumbling (forward mostly up,
  // down or into the screen) keeps the side it had.
  const float frente = alvo->transform().forward().x;
  // A forward x of 0.5 means facing within 60° of the x axis. Between the two thresholds the goal
  // is the present lead, so it holds still even halfway across. With a lead of 3 m at 4 m/s, a
  // full change of side takes 1.5 s.
  static constexpr float kClaro = 0.5f;
  float quer = ladoAtual;
  if (frente > kClaro) quer = antecipacao;
  if (frente < -kClaro) quer = -antecipacao;
  ladoAtual = MoveTowards(ladoAtual, quer, velocidadeAntecipa * dt);
}

void CameraControl::MantemNoQuadro() {
  if (!alvo || !camera) return;
  Transform& t = transform();
  const vec3 a = alvo->transform().position();
  vec3 local = t.InverseTransformPoint(a);
  if (local.z <= camera->nearClipPlane) {
    // Far above or below a tilted view, the target can be behind the camera's plane, where no
    // sideways move helps: stand at the follow offset from it first (the depth is kept).
    t.SetPosition({a.x + offsetNormal.x + ladoAtual, a.y + offsetNormal.y, t.position().z});
    local = t.InverseTransformPoint(a);
    // The sizes below need a depth in front of the near plane, so the framing gives up for this
    // call if the jump did not bring the target there.
    if (local.z <= camera->nearClipPlane) return;
  }
  // Half the height seen at the target's depth. At depth 10 with a 60° view it is 5.77; an aspect
  // of 0.5 makes the half width 2.89, and a fraction of 0.8 allows 4.62 up or down and 2.31
  // sideways.
  const float meiaAltura = local.z * std::tan(glm::radians(camera->fieldOfView) * 0.5f);
  const float meiaLargura = meiaAltura * camera->aspect();
  const float mx = manterNoQuadro * meiaLargura, my = manterNoQuadro * meiaAltura;
  vec3 passo{0};
  if (local.x > mx) passo.x = local.x - mx;
  if (local.x < -mx) passo.x = local.x + mx;
  if (local.y > my) passo.y = local.y - my;
  if (local.y < -my) passo.y = local.y + my;
  // The step is in the camera's own axes with no z part, so the depth stays the same. A target at
  // x 3 with a limit of 2.31 shifts the camera by 0.69, which puts it right on the limit.
  if (passo.x != 0 || passo.y != 0) t.SetPosition(t.TransformPoint(passo));
}

}  // namespace hop
