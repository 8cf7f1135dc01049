/*
 * Checks how the camera control turns its mode, target and settings into a position, a rotation
 * and a field of view. The fixture builds one target and one camera; a test adjusts them, advances
 * whole steps with Passo, and compares the result with values worked out by hand. The control acts
 * inside the engine's frame, so its effects are read after a step. Settings stay in force between
 * steps, which lets one test walk through several situations in order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "camera/CameraControl.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"

namespace hop {
namespace {

// One frame equals one fixed step, so elapsed time is the step count times this. The orbit test's
// 150 steps for 3 s make a step 0.02 s.
constexpr float kPasso = Time::kFixedDeltaTime;

// A camera and a target in a headless engine; each Passo() is one frame of one fixed step.
class CameraControlTest : public testing::Test {
 protected:
  // Camera and target both start without a position of their own. The box is switched off so that
  // tests opt in to it, and the mode is left at the control's default, which the height-following
  // test relies on.
  void SetUp() override {
    engine_ = std::make_unique<Engine>();
    alvo_ = &engine_->CreateObject("Alvo");
    camObj_ = &engine_->CreateObject("Camera");
    camera_ = &camObj_->AddComponent<Camera>();
    controle_ = &camObj_->AddComponent<CameraControl>();
    controle_->alvo = alvo_;
    controle_->usarLimites = false;
  }
  void TearDown() override { engine_.reset(); }

  void Passo(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->Frame(kPasso);
  }
  [[nodiscard]] vec3 Pos() const { return camObj_->transform().position(); }
  void Tela(int w, int h) { RenderSystem::Get()->SetScreenSize({w, h}); }

  std::unique_ptr<Engine> engine_;
  GameObject* alvo_ = nullptr;
  GameObject* camObj_ = nullptr;
  Camera* camera_ = nullptr;
  CameraControl* controle_ = nullptr;
};

// Checks each axis without stopping, so one failure reports every component that is off. The
// tolerance is absolute, in scene units.
void ExpectVec(vec3 a, vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// An empty guiaYaw means no guide object is made at all, so the screen's shape decides. That
// differs from a yaw of 0, which is a guide with its own result.
struct CasoFov {
  const char* nome;
  int largura, altura;
  std::optional<float> guiaYaw;
  float esperado;
};
// Found by the test framework through the argument's namespace; it prints the case name in place
// of the raw bytes of the struct.
void PrintTo(const CasoFov& c, std::ostream* os) {
  *os << c.nome;
}

// Uses WithParamInterface and not TestWithParam, because the fixture already derives from
// testing::Test and a second copy of that base would be ambiguous.
class FovTest : public CameraControlTest, public testing::WithParamInterface<CasoFov> {};

TEST_P(FovTest, SettlesOnTheTargetOfTheScreenShapeOrTheGuideHeading) {
  const CasoFov& c = GetParam();
  Tela(c.largura, c.altura);
  if (c.guiaYaw) {
    GameObject& guia = engine_->CreateObject("Guia");
    guia.transform().SetEulerAngles({0, *c.guiaYaw, 0});
    controle_->guia = &guia;
  }
  camera_->fieldOfView = 60;
  // Stop mode still runs the field of view but moves nothing else.
  controle_->cameraModo = CameraControl::CameraModo::stop;
  // 400 steps are 8 s. At 10 degrees per second that covers 80 degrees, well over the largest gap
  // in the cases, 30 degrees from 60 to 90.
  Passo(400);
  EXPECT_FLOAT_EQ(controle_->fovNormal, c.esperado);
  EXPECT_NEAR(camera_->fieldOfView, c.esperado, 1e-3f);
}

// Without a guide, landscape gives 35 and a square counts with portrait at 60. With a guide the
// heading wins over the shape: yaw 90 gives 60 on a landscape screen, yaw 0 gives 90 on a portrait
// one, and yaw 110 falls between at 70. The case names become part of the test names, so they must
// be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Casos, FovTest,
                         testing::Values(CasoFov{"landscape", 960, 540, std::nullopt, 35},
                                         CasoFov{"portrait", 540, 960, std::nullopt, 60},
                                         CasoFov{"square", 700, 700, std::nullopt, 60},
                                         CasoFov{"guide90", 960, 540, 90.0f, 60},
                                         CasoFov{"guide0", 540, 960, 0.0f, 90},
                                         CasoFov{"guide180", 960, 540, 180.0f, 90},
                                         CasoFov{"guide270", 540, 960, 270.0f, 90},
                                         CasoFov{"guide110", 540, 960, 110.0f, 70}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(CameraControlTest, FieldOfViewMovesAtItsRateAndNeverOvershoots) {
  GameObject& guia = engine_->CreateObject("Guia");
  guia.transform().SetEulerAngles({0, 0, 0});  // target 90
  controle_->guia = &guia;
  camera_->fieldOfView = 60;
  float anterior = 60;
  int passos = 0;
  // The step limit ends the loop if the angle stalls below 90; the duration check after it then
  // fails.
  while (camera_->fieldOfView < 90 && passos < 1000) {
    Passo();
    ++passos;
    EXPECT_LE(camera_->fieldOfView, 90.0f);
    // A full step is 10 * 0.02 = 0.2 degrees. The step that reaches 90 may be shorter, so it is
    // left out of the rate check.
    if (camera_->fieldOfView < 90) {
      EXPECT_NEAR(camera_->fieldOfView - anterior, 10 * kPasso, 1e-3f);
    }
    anterior = camera_->fieldOfView;
  }
  EXPECT_NEAR(passos * kPasso, 3.0f, 2 * kPasso) << "10 degrees per second over 30 degrees";

  guia.transform().SetEulerAngles({0, 90, 0});  // back down to 60
  // Only 0.05 above the goal, less than one 0.2 step: without a stop at the goal the angle would
  // land on 59.85.
  camera_->fieldOfView = 60.05f;
  Passo();
  EXPECT_FLOAT_EQ(camera_->fieldOfView, 60.0f);
}

TEST_F(CameraControlTest, SomenteYFollowsOnlyTheTargetHeight) {
  camObj_->transform().SetPosition({2, 1, 20});
  // The target differs from the camera on all three axes, so any sideways or depth following would
  // show.
  alvo_->transform().SetPosition({-7, 6, 7.8f});
  controle_->smoothVelo = 2;
  // The height gap is 5 and the share per step 2 * 0.02 = 0.04, so the first step lifts the camera
  // from 1 to 1.2.
  Passo();
  // One step eases by smoothVelo × step of the way.
  ExpectVec(Pos(), {2, 1 + 5 * 2 * kPasso, 20});
  // The gap shrinks by a factor of 0.96 per step, so after 600 more nothing measurable is left.
  Passo(600);
  ExpectVec(Pos(), {2, 6, 20}, 1e-3f);
}

TEST_F(CameraControlTest, BackFollowsAtTheOffsetAndNeverStaysTooHighAbove) {
  controle_->cameraModo = CameraControl::CameraModo::back;
  controle_->offsetNormal = {0, 3, 12};
  controle_->diferencaYmax = 4;
  controle_->smoothVelo = 1;
  alvo_->transform().SetPosition({0, 0, 7.8f});
  // Exactly the target plus offsetNormal (7.8 + 12 = 19.8), so the first step has nothing to
  // correct.
  camObj_->transform().SetPosition({0, 3, 19.8f});
  Passo();
  ExpectVec(Pos(), {0, 3, 19.8f});
  EXPECT_EQ(controle_->offsetAtual, controle_->offsetNormal);

  // The target drops fast and drifts sideways: the camera's height is snapped, x keeps easing.
  for (int i = 1; i <= 100; ++i) {
    // The target falls 0.5 per step while easing closes just 2% of the gap, so easing alone would
    // trail far behind. The limit of 4 above the target has to take over.
    alvo_->transform().SetPosition({i * 0.05f, -i * 0.5f, 7.8f});
    // Read before the step, since the expected x is one easing step on from here.
    const float xAntes = Pos().x;
    Passo();
    const vec3 a = alvo_->transform().position();
    EXPECT_LE(Pos().y, a.y + 4 + 1e-4f);
    const float xEsperado = xAntes + (a.x - xAntes) * kPasso;
    EXPECT_NEAR(Pos().x, xEsperado, 1e-4f);
    EXPECT_NEAR(Pos().z, 19.8f, 1e-4f);
  }
  EXPECT_NEAR(Pos().y, alvo_->transform().position().y + 4, 1e-4f);
}

// The solo maps' side view: the view leads toward the side the target faces, and keeps the
// side while the target lies or tumbles.
TEST_F(CameraControlTest, BackLeadsTowardTheSideTheTargetFaces) {
  controle_->cameraModo = CameraControl::CameraModo::back;
  controle_->offsetNormal = {0, 1, 15};
  controle_->antecipacao = 2.5f;
  controle_->velocidadeAntecipa = 4;
  controle_->smoothVelo = 3;
  alvo_->transform().SetPosition({0, 0, 7.8f});
  camObj_->transform().SetPosition({0, 1, 22.8f});
  struct Caso {
    const char* pose;
    vec3 euler;
    float lado;
  };
  // The cases run in order on one camera, and the order matters. Yaw 90 faces +x and yaw 270 faces
  // -x. Pitched down by 90, or facing along z, the target has no sideways direction, so the
  // expected side is the one left by the case before.
  const Caso casos[] = {{"faces right", {0, 90, 0}, 2.5f},
                        {"lies face down, still leading right", {90, 90, 0}, 2.5f},
                        {"faces left", {0, 270, 0}, -2.5f},
                        {"faces the camera, still leading left", {0, 0, 0}, -2.5f}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.pose);
    alvo_->transform().SetEulerAngles(c.euler);
    // 0.2 s catches the lead while it is still crossing over; the 8 s that follow let both the
    // lead and the camera settle.
    Passo(10);
    EXPECT_LT(std::abs(controle_->ladoAtual), 2.5f + 1e-4f);  // eases, never jumps past
    Passo(400);
    EXPECT_NEAR(controle_->ladoAtual, c.lado, 1e-4f);
    EXPECT_NEAR(Pos().x, c.lado, 1e-3f);
  }
}

// However fast the target moves, and even where the box would hold the camera back, it stays
// inside the kept fraction of the view.
TEST_F(CameraControlTest, KeepsTheTargetInFrameBeyondTheBox) {
  controle_->cameraModo = CameraControl::CameraModo::back;
  controle_->offsetNormal = {0, 1, 15};
  controle_->smoothVelo = 1;
  controle_->manterNoQuadro = 0.75f;
  controle_->usarLimites = true;
  GameObject& minimo = engine_->CreateObject("Min");
  GameObject& maximo = engine_->CreateObject("Max");
  // Both corners share z = 22.8, which pins the camera's depth and leaves it a 10 by 10 window in
  // x and y.
  minimo.transform().SetPosition({-5, -2, 22.8f});
  maximo.transform().SetPosition({5, 8, 22.8f});
  controle_->CameraMinimo = &minimo;
  controle_->CameraMaximo = &maximo;
  camObj_->transform().SetEulerAngles({8, 180, 0});
  camObj_->transform().SetPosition({0, 1, 22.8f});
  // A portrait screen has an aspect of 0.5625, making the sideways limit the tighter one.
  Tela(540, 960);
  const vec3 voo[] = {{40, 2, 7.8f}, {0, 300, 7.8f}, {-25, -60, 7.8f}, {3, 1, 7.8f}};
  for (const vec3& p : voo) {
    alvo_->transform().SetPosition(p);
    Passo();
    const vec3 local = camObj_->transform().InverseTransformPoint(p);
    // A target behind the camera would make the limits below negative and meaningless, so this
    // check is fatal.
    ASSERT_GT(local.z, 0);
    // Half the visible height at the target's depth. At 60 degrees and 15 ahead it is about 8.66,
    // so 0.75 of it allows 6.5 up or down, and 3.65 sideways after the aspect.
    const float meiaAltura = local.z * std::tan(glm::radians(camera_->fieldOfView) * 0.5f);
    EXPECT_LE(std::abs(local.y), 0.75f * meiaAltura + 1e-3f) << p.x << ", " << p.y;
    EXPECT_LE(std::abs(local.x), 0.75f * meiaAltura * camera_->aspect() + 1e-3f)
        << p.x << ", " << p.y;
  }
  // Back inside the box, the box holds again.
  Passo(2000);
  EXPECT_LE(Pos().x, 5 + 1e-3f);
}

TEST_F(CameraControlTest, QuedaHoldsStillButTheBoxAndTheLookStillApply) {
  controle_->cameraModo = CameraControl::CameraModo::queda;
  controle_->usarLimites = true;
  GameObject& minimo = engine_->CreateObject("Min");
  GameObject& maximo = engine_->CreateObject("Max");
  minimo.transform().SetPosition({-5, 0, 10});
  maximo.transform().SetPosition({5, 10, 30});
  controle_->CameraMinimo = &minimo;
  controle_->CameraMaximo = &maximo;
  camObj_->transform().SetPosition({1, 2, 20});
  // Far from the camera, so any following would show within the ten steps.
  alvo_->transform().SetPosition({-40, 50, 0});
  Passo(10);
  ExpectVec(Pos(), {1, 2, 20});

  // Outside the box on all three axes. One step must bring it to the nearest allowed point, 9 to
  // 5, -3 to 0 and 50 to 30, which shows the box clamps and does not ease.
  camObj_->transform().SetPosition({9, -3, 50});
  Passo();
  ExpectVec(Pos(), {5, 0, 30});

  controle_->olharPara = true;
  // Kept so the last check can prove the view turned: a dot product below 0.9 means the old
  // direction was over 25 degrees off, while above 0.999 is within 3 degrees of the target.
  const vec3 antes = camObj_->transform().forward();
  Passo(400);
  const vec3 olhar = glm::normalize(alvo_->transform().position() - Pos());
  EXPECT_GT(glm::dot(camObj_->transform().forward(), olhar), 0.999f);
  EXPECT_LT(glm::dot(antes, olhar), 0.9f);
}

TEST_F(CameraControlTest, StopMovesNothingButTheFieldOfView) {
  controle_->cameraModo = CameraControl::CameraModo::stop;
  // The look, the box and a distant target are all set to pull at the camera, so holding still is
  // down to the mode alone.
  controle_->olharPara = true;
  controle_->usarLimites = true;
  GameObject& minimo = engine_->CreateObject("Min");
  GameObject& maximo = engine_->CreateObject("Max");
  controle_->CameraMinimo = &minimo;  // both at the origin: the box would pull the camera there
  controle_->CameraMaximo = &maximo;
  camObj_->transform().SetPosition({3, 4, 5});
  const quat giro = camObj_->transform().rotation();
  alvo_->transform().SetPosition({0, 40, -20});
  camera_->fieldOfView = 50;
  Passo(50);
  ExpectVec(Pos(), {3, 4, 5});
  // Compared exactly, as stop mode must not touch the rotation even by rounding.
  EXPECT_EQ(camObj_->transform().rotation(), giro);
  EXPECT_GT(camera_->fieldOfView, 50);
}

TEST_F(CameraControlTest, RotateOrbitsTheTargetAboutTheVertical) {
  controle_->cameraModo = CameraControl::CameraModo::rotate;
  alvo_->transform().SetPosition({1, 0, 7.8f});
  camObj_->transform().SetPosition({1, 3, 17.8f});  // 10 m in front, looking at it along -z
  camObj_->transform().SetEulerAngles({0, 180, 0});
  // 3 s at 30 degrees per second is a quarter turn. The radius of 10 and the height of 3 must
  // survive it.
  Passo(150);  // 3 s at 30 degrees per second
  // Yaw +90 turns +z toward +x: the camera now stands 10 m to the target's +x and faces -x.
  ExpectVec(Pos(), {11, 3, 7.8f}, 1e-3f);
  ExpectVec(camObj_->transform().forward(), {-1, 0, 0}, 1e-3f);
}

TEST_F(CameraControlTest, LookingAtATargetWhereTheCameraStandsKeepsTheRotation) {
  controle_->cameraModo = CameraControl::CameraModo::queda;
  controle_->olharPara = true;
  camObj_->transform().SetEulerAngles({10, 200, 0});
  const quat giro = camObj_->transform().rotation();
  // The direction to look in has zero length here, and normalizing it would yield NaN.
  alvo_->transform().SetPosition(Pos());
  Passo(5);
  const quat q = camObj_->transform().rotation();
  EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z));
  // A quaternion and its negative are the same rotation, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(q, giro)), 1.0f, 1e-5f);
}

TEST_F(CameraControlTest, ResetAlvoRecordsTheTargetAndClearsTheSidewaysStartOffset) {
  camObj_->transform().SetPosition({4, 5, 20});
  alvo_->transform().SetPosition({1, 1, 7.8f});
  Passo();
  // Camera minus target: 4 - 1, 5 - 1 and 20 - 7.8.
  ExpectVec(controle_->offsetInicial, {3, 4, 12.2f});
  EXPECT_EQ(controle_->olharParaAlvo, Ref<GameObject>(alvo_));

  GameObject& pelvis = engine_->CreateObject("Pelvis");
  controle_->alvo = &pelvis;
  controle_->ResetAlvo();
  EXPECT_EQ(controle_->olharParaAlvo, Ref<GameObject>(&pelvis));
  // x alone is cleared. The rest is not measured again from the new target, which stands at the
  // origin and would give a z of 20.
  ExpectVec(controle_->offsetInicial, {0, 4, 12.2f});
}

TEST_F(CameraControlTest, WithoutATargetOnlyTheFieldOfViewRuns) {
  // Following, looking and the offset are all switched on, so the missing target is what keeps the
  // camera in place.
  controle_->alvo = nullptr;
  controle_->cameraModo = CameraControl::CameraModo::back;
  controle_->offsetNormal = {0, 3, 10};
  controle_->olharPara = true;
  camObj_->transform().SetPosition({1, 2, 3});
  camera_->fieldOfView = 40;
  Passo(3);
  ExpectVec(Pos(), {1, 2, 3});
  EXPECT_GT(camera_->fieldOfView, 40);
}

TEST_F(CameraControlTest, ConfettiSwitchesOnAndBurstsAgainOnTheNextCall) {
  GameObject& confete = engine_->CreateObject("Confete", &camObj_->transform());
  auto& particulas = confete.AddComponent<ParticleSystem>();
  particulas.duration = 0.1f;
  particulas.burstCount = 5;
  particulas.lifetime = {0.2f, 0.2f};
  // Off at first, so the call below has to switch it on itself.
  confete.SetActive(false);
  controle_->efeitoConfete = &confete;

  controle_->EfeitoConfete();
  EXPECT_TRUE(confete.activeInHierarchy());
  Passo();
  EXPECT_EQ(particulas.particleCount(), 5);
  // One second outlasts the 0.1 s of emission and the 0.2 s each particle lives, so the count of 5
  // after the next call is a new burst. The object is still active then, so switching it on again
  // would not be enough.
  Passo(50);
  EXPECT_FALSE(particulas.IsPlaying());
  EXPECT_TRUE(confete.activeInHierarchy()) << "the camera never switches it off";

  controle_->EfeitoConfete();
  Passo();
  EXPECT_EQ(particulas.particleCount(), 5);
}

// A wall between the camera and what it watches: a static box with a renderer in a child.
GameObject& Parede(Engine& engine, const char* nome, vec3 onde, int layer,
                   const char* tag = nullptr) {
  GameObject& parede = engine.CreateObject(nome);
  parede.layer = layer;
  if (tag) parede.tag = tag;
  parede.transform().SetPosition(onde);
  parede.AddComponent<BoxCollider>().size = {2, 2, 0.5f};
  // The renderer sits in a child while the collider is on the parent, so the control has to search
  // below the object it hits.
  engine.CreateObject("Malha", &parede.transform()).AddComponent<MeshRenderer>();
  return parede;
}

Look LookDe(GameObject& o) {
  return o.GetComponentInChildren<MeshRenderer>()->material()->look;
}

TEST_F(CameraControlTest, WhatBlocksTheViewOfTheTargetTurnsSeeThroughForGood) {
  // Holds the camera still, so the line of sight runs straight along z at x = 0, y = 1, from 20
  // down to 7.8.
  controle_->cameraModo = CameraControl::CameraModo::queda;
  // Bit 9 selects layer 9, where two of the three walls stand.
  controle_->visaoMask = LayerMask{1u << 9};
  camObj_->transform().SetPosition({0, 1, 20});
  alvo_->transform().SetPosition({0, 1, 7.8f});
  GameObject& parede = Parede(*engine_, "Parede", {0, 1, 12}, 9);
  GameObject& linha = Parede(*engine_, "Linha", {0, 1, 16}, 9, "Linha");
  GameObject& outra = Parede(*engine_, "Outra", {0, 1, 14}, 3);  // not in the mask
  // Linha at z = 16 is nearer the camera than Parede at 12. Parede keeps its look although it is
  // also on the line, so just the first hit is handled.
  Passo();
  EXPECT_EQ(controle_->visaoBate, Ref<GameObject>(&linha)) << "the nearest blocker";
  EXPECT_EQ(LookDe(linha), Look::lit) << "a Linha keeps its look";
  EXPECT_EQ(LookDe(parede), Look::lit);

  // Moved 30 aside, clear of the line, which leaves Parede as the nearest wall in the mask.
  linha.transform().SetPosition({30, 1, 16});
  Passo(2);
  EXPECT_EQ(controle_->visaoBate, Ref<GameObject>(&parede));
  EXPECT_EQ(LookDe(parede), Look::seeThrough);
  EXPECT_EQ(LookDe(outra), Look::lit);

  parede.transform().SetPosition({30, 1, 12});
  Passo(2);
  EXPECT_FALSE(controle_->visaoBate);
  EXPECT_EQ(LookDe(parede), Look::seeThrough) << "nothing restores the old look";
}

TEST_F(CameraControlTest, TheCrowdMarkerIsTheEndOfTheLineOfSightWhenThereIsOne) {
  controle_->cameraModo = CameraControl::CameraModo::queda;
  controle_->visaoMask = LayerMask{1u << 9};
  camObj_->transform().SetPosition({0, 1, 20});
  alvo_->transform().SetPosition({0, 1, 7.8f});
  GameObject& marcador = engine_->CreateObject("Marcador");
  // The line now slants toward x = 20 and passes Parede, which is 2 wide and centred on x = 0,
  // about 12 to the side.
  marcador.transform().SetPosition({20, 1, 7.8f});
  controle_->marcador = &marcador;
  GameObject& parede = Parede(*engine_, "Parede", {0, 1, 12}, 9);
  Passo();
  EXPECT_FALSE(controle_->visaoBate) << "the wall hides the target, not the marker";
  EXPECT_EQ(LookDe(parede), Look::lit);

  controle_->cameraModo = CameraControl::CameraModo::stop;
  // Without the marker the line ends at the target again and would hit Parede, so the unchanged
  // look is due to stop mode.
  controle_->marcador = nullptr;
  Passo();
  EXPECT_EQ(LookDe(parede), Look::lit) << "stop skips the line of sight";
}

TEST_F(CameraControlTest, ModeAndTargetComeFromSceneData) {
  // Destroys the first engine before the second is made; plain assignment would have both alive
  // for a moment. The fixture's object pointers are stale from here on, so the test looks up
  // everything in the new scene.
  engine_.reset();
  engine_ = std::make_unique<Engine>();
  const std::string cena = R"({"objects": [
    {"name": "Pelvis", "position": [0, 2, 7.8]},
    {"name": "Main Camera", "position": [0, 2, 20], "components": [
      {"type": "Camera"},
      {"type": "CameraControl", "cameraModo": "back", "alvo": "Pelvis",
       "offsetNormal": [0, 2, 12], "usarLimites": false, "visaoMask": 1}]}
  ]})";
  ASSERT_TRUE(engine_->LoadSceneJson(cena)) << engine_->lastError();
  engine_->Frame(kPasso);
  auto* cc = engine_->FindObjectOfType<CameraControl>();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->cameraModo, CameraControl::CameraModo::back);
  ASSERT_TRUE(cc->alvo);
  EXPECT_EQ(cc->alvo->name, "Pelvis");
  EXPECT_TRUE(cc->camera);
  // The point the camera heads for, not where it has eased to: the target (0, 2, 7.8) plus the
  // offset (0, 2, 12).
  ExpectVec(cc->destino, {0, 4, 19.8f});
}

}  // namespace
}  // namespace hop
