#pragma once
// The follow camera of the solo and crowd runs. Each fixed step, in this order: it eases the
// field of view toward 35° on a landscape screen or 60° on a portrait one (60° to 90° from the
// path guide's heading when there is a guide); moves after its target `alvo` in the current mode;
// turns whatever stands on the line of sight see-through; optionally turns to look at the
// target; and keeps itself inside the box of `CameraMinimo` and `CameraMaximo`. Mode `stop`
// ends the step after the field of view.
//
// Other behaviours steer it by setting `alvo` and `cameraModo` and by calling ResetAlvo and
// EfeitoConfete. The crowd-level controller also hands it its path guide (`guia`) and its crowd
// marker (`marcador`); without a marker the line of sight runs to the target, so `visaoMask`
// must leave out the target's own layers.
//
// Two additions serve the solo run's side view (both off by default): in `back` the view can
// lead `antecipacao` metres toward the side the target faces, so the next landing spot is on
// screen; and `manterNoQuadro` keeps the target inside that fraction of the view after
// everything else, the box included, and again late in each frame, so a body thrown far or
// fast, or moved back to its checkpoint, is never lost.
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/Material.h"

namespace hop {

class Camera;

class CameraControl : public Behaviour {
 public:
  enum class CameraModo {
    somenteY,  // follow the target's height only
    queda,     // hold still (the line of sight, look-at and box still apply)
    back,      // follow the target at offsetNormal
    stop,      // nothing but the field of view
    rotate,    // orbit the target about the vertical
  };

  float guiaDif = 0;         // heading term from the path guide, 0..30 (computed)
  float fovNormal = 60;      // degrees the field of view eases toward (computed each step)
  float velocidadeFov = 10;  // degrees per second
  Ref<GameObject> efeitoConfete;
  CameraModo cameraModo = CameraModo::somenteY;
  Ref<GameObject> alvo;      // followed, orbited and looked at
  float smoothVelo = 1;      // follow rate: lerp factor per step is smoothVelo × fixed step
  vec3 destino{0};           // where the camera eases to this step (computed)
  vec3 offsetInicial{0};     // camera minus target at start (computed; nothing moves by it)
  vec3 offsetNormal{0};      // offset from the target in `back`
  vec3 offsetAtual{0};       // offset in use in `back`
  float diferencaYmax = 10;  // metres: highest the camera stays above the target in `back`
  bool usarLimites = true;
  Ref<GameObject> CameraMinimo, CameraMaximo;  // box corners
  Ref<Camera> camera;                          // on this object, found at start
  bool olharPara = false;                      // turn toward the target each step
  Ref<GameObject> olharParaAlvo;         // record of the look-at target (the look-at uses alvo)
  float rotateVelo = 30;                 // degrees per second in `rotate`
  Ref<GameObject> guia;                  // the crowd run's path guide, optional
  Ref<GameObject> marcador;              // the crowd marker: end of the line of sight when set
  Ref<GameObject> visaoBate;             // what the line of sight hit this step, or none
  LayerMask visaoMask;                   // layers the line of sight tests
  Look shaderTransp = Look::seeThrough;  // look given to what blocks the view
  float antecipacao = 0;     // metres the `back` view leads toward the target's facing
  float velocidadeAntecipa = 4;  // metres per second the lead changes at
  float ladoAtual = 0;       // the lead in use, -antecipacao..antecipacao (computed)
  float manterNoQuadro = 0;  // 0 off; else the target stays within this fraction of the view

  static void Reflect(TypeBuilder<CameraControl>& t);

  void Start() override;
  void FixedUpdate() override;
  // Once more after the frame's motion (a respawn, a throw), so no drawn frame misses the target.
  void LateUpdate() override;

  // After `alvo` was set to a new target.
  void ResetAlvo();
  // Switches the confetti on; while it is already on, its particles start again.
  void EfeitoConfete();

 private:
  void AtualizaFov(float dt);
  // False when the step ends here (mode `stop`).
  bool Movimento(float dt);
  void EaseTo(vec3 alvoPos, float dt);
  void TesteVisao();
  void OlharAlvo(float dt);
  void Limites();
  void Antecipa(float dt);
  void MantemNoQuadro();
  // The first object on the line from `de` to `ate` among the layers of `mask`, or none.
  [[nodiscard]] static GameObject* LinhaDeVisao(vec3 de, vec3 ate, LayerMask mask);
};

}  // namespace hop

HOP_ENUM(hop::CameraControl::CameraModo, somenteY, queda, back, stop, rotate)
