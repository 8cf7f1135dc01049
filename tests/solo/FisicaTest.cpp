// The physics-step work and the reactions to contacts: the rubber bounce, the moving-platform
// carry and the ready-time checkpoint, death and respawn, deadly volumes and water.
#include <gtest/gtest.h>

#include <algorithm>

#include "CorpoFixture.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "world/pools/PoolingCentral.h"

namespace hop::test {
namespace {

using Estado = Controle::Estado;

struct BorrachaCase {
  const char* name;
  vec3 preQueda;  // the pelvis velocity recorded above the rubber
  float subida;   // the bounce's upward speed
};
void PrintTo(const BorrachaCase& c, std::ostream* os) {
  *os << c.name;
}

struct Borracha : CorpoFixture, ::testing::WithParamInterface<BorrachaCase> {};

// Three times the vertical speed, within 15 to 40 m/s, keeping the horizontal speed; set on the
// pelvis and the character body at once and again at the start of each of the next three
// physics steps, after which gravity has its way.
TEST_P(Borracha, TheBounceIsBoundedAndImposedOverFourSteps) {
  const BorrachaCase& c = GetParam();
  Cena({Chao()});
  ctl->velocidadePreQueda = c.preQueda;
  LogCapture cap;
  ctl->CorpoBateBorracha(vec3(0, -1, 0));
  EXPECT_TRUE(cap.Contains("CORPO -> BORRACHA : VELO: "));
  const vec3 esperado(c.preQueda.x, c.subida, c.preQueda.z);
  for (Rigidbody* r : {&Pelvis(), &Corpo()}) {
    EXPECT_NEAR(r->velocity().x, esperado.x, 1e-4f);
    EXPECT_NEAR(r->velocity().y, esperado.y, 1e-4f);
    EXPECT_NEAR(r->velocity().z, esperado.z, 1e-4f);
  }
  const float g = Physics::gravity().y * kDt;  // one step of gravity
  for (int passo = 1; passo <= 4; ++passo) {
    Passo();
    const float vy = c.subida + (passo <= 3 ? g : 2 * g);
    EXPECT_NEAR(Pelvis().velocity().y, vy, 0.01f) << "step " << passo;
    EXPECT_NEAR(Corpo().velocity().y, vy, 0.01f) << "step " << passo;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fisica, Borracha,
    ::testing::Values(BorrachaCase{"FourMetresPerSecondGivesTheFloor", {0, -4, 0}, 15},
                      BorrachaCase{"TenGivesThirty", {1.5f, -10, 0.5f}, 30},
                      BorrachaCase{"TwentyGivesTheCeiling", {0, -20, 0}, 40},
                      BorrachaCase{"ARisingBodyTriplesToo", {-2, 6, 0}, 18}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CorpoFixture, ASecondBounceWithinSixTenthsOfASecondIsRefused) {
  Cena({Chao()});
  ParteCorpo& parte = *Pelvis().gameObject().GetComponent<ParteCorpo>();
  ctl->velocidadePreQueda = vec3(0, -6, 0);
  ctl->CorpoBateBorracha(vec3(0));
  EXPECT_FLOAT_EQ(parte.tempoMinimo, 0.6f);
  Passo(15);
  ctl->velocidadePreQueda = vec3(0, -20, 0);
  LogCapture cap;
  ctl->CorpoBateBorracha(vec3(0));
  EXPECT_TRUE(cap.Contains("NAO APLICA BORRACHA DUPLO !"));
  EXPECT_LT(Pelvis().velocity().y, 18);
  Ate([&] { return parte.tempoMinimo <= 0; });
  ctl->CorpoBateBorracha(vec3(0));
  EXPECT_FLOAT_EQ(Pelvis().velocity().y, 40);
}

// Falling 4 m onto rubber: the pelvis speed is recorded while 2 to 5 m above it, and the
// pelvis touching it bounces the body with three times that.
TEST_F(CorpoFixture, FallingOntoRubberBouncesWithTheSpeedRecordedAboveIt) {
  Cena({Chao(), Caixa("Elastico", {0, -4.5f, 0}, {40, 1, 6}, "Borracha")});
  Coloca("Chao", {0, -100, 0});
  LogCapture cap;
  Ate([&] { return cap.Contains("CORPO -> BORRACHA"); }, 100);
  ASSERT_TRUE(cap.Contains("COLIDE BORRACHA: </b> </color>  Pelvis velobate: "));
  const vec3 pre = ctl->velocidadePreQueda;
  EXPECT_LT(pre.y, -5.5f);  // about 2 m of free fall
  EXPECT_GT(pre.y, -7.0f);
  EXPECT_FLOAT_EQ(Pelvis().velocity().y, glm::clamp(3 * -pre.y, 15.0f, 40.0f));
  Passo(20);
  EXPECT_GT(Pelvis().position().y, -1);  // thrown well above the rubber
}

struct PlataformaCase {
  const char* name;
  vec3 plataforma;  // the platform's move in one physics step
  vec3 corpo;       // the character body's
};
void PrintTo(const PlataformaCase& c, std::ostream* os) {
  *os << c.name;
}

struct Plataforma : CorpoFixture, ::testing::WithParamInterface<PlataformaCase> {};

// Kinematic parts, so that each step shows exactly what the carry moved. The scene stands 10 m
// from the origin: the first platform step, measured from the origin, is then ignored.
TEST_P(Plataforma, TheBodyMovesWithAPlatformAndFurtherDownWhenItDescends) {
  const PlataformaCase& c = GetParam();
  const vec3 onde(10, 0, 0);
  Cena({Caixa("Plataforma", onde + vec3(0, -0.5f, 0), {6, 1, 6}, "Movel")}, onde);
  ASSERT_TRUE(ctl->plataforma);
  Corpo().isKinematic = true;
  Pelvis().isKinematic = true;
  Passo(2);
  const int passos = glm::length(c.plataforma) >= 2 ? 1 : 10;
  for (int i = 0; i < passos; ++i) {
    const vec3 antes = Corpo().position();
    GameObject& p = Objeto("Plataforma");
    p.transform().SetPosition(p.transform().position() + c.plataforma);
    Pelvis().SetPosition(Pelvis().position() + c.plataforma);  // riding along
    Passo();
    const vec3 d = Corpo().position() - antes;
    EXPECT_NEAR(d.x, c.corpo.x, 1e-4f) << "step " << i;
    EXPECT_NEAR(d.y, c.corpo.y, 1e-4f) << "step " << i;
    EXPECT_NEAR(d.z, c.corpo.z, 1e-4f) << "step " << i;
    EXPECT_TRUE(ctl->plataforma);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fisica, Plataforma,
    ::testing::Values(PlataformaCase{"Descending", {0, -0.03f, 0}, {0, -0.05f, 0}},
                      PlataformaCase{"Rising", {0, 0.03f, 0}, {0, 0.03f, 0}},
                      PlataformaCase{"Sideways", {0.04f, 0, -0.01f}, {0.04f, 0, -0.01f}},
                      PlataformaCase{"AJumpOfTwoAndAHalfMetresIsIgnored", {2.5f, 0, 0}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Standing ready for more than a second moves the checkpoint to the body, unless on a platform.
TEST_F(CorpoFixture, TheReadyTimeCheckpointIsNeverTakenOnAPlatform) {
  for (const char* tag : {"Untagged", "Movel"}) {
    const vec3 onde(10, 0, 0);
    Cena({Caixa("Chao", onde + vec3(0, -0.5f, 0), {6, 1, 6}, tag)}, onde);
    const vec3 longe(99, 99, 99);
    ctl->posicaoCheckPoint = longe;
    ctl->tempoPronto = 0;
    Passo(45);  // 0.9 s
    EXPECT_EQ(ctl->posicaoCheckPoint, longe) << tag;
    Passo(15);
    if (std::string(tag) == "Movel")
      EXPECT_EQ(ctl->posicaoCheckPoint, longe);
    else
      EXPECT_NEAR(glm::distance(ctl->posicaoCheckPoint, Corpo().position()), 0, 0.05f);
  }
}

int Vibracoes(int ms) {
  const auto v = Vibration::LastVibrations();
  return static_cast<int>(
      std::count_if(v.begin(), v.end(), [&](auto& r) { return r.milliseconds == ms; }));
}

// A second death during the first is ignored; after 0.5 s the body goes limp, after 0.9 s it
// stands at the checkpoint and the run goes on; every death counts.
TEST_F(CorpoFixture, DeathRespawnsAtTheCheckpointAndASecondRequestIsIgnored) {
  Cena({Chao()});
  const vec3 checkpoint(2, 0, 0);
  ctl->posicaoCheckPoint = checkpoint;
  LogCapture cap;
  ctl->ReiniciaMapa();
  ctl->ReiniciaMapa();
  EXPECT_EQ(std::count_if(cap.Lines().begin(), cap.Lines().end(),
                          [](auto& l) { return l.find("MORREU -> REINICIAR MAPA") != l.npos; }),
            1);
  EXPECT_EQ(ctl->totalQuedas, 1);
  EXPECT_EQ(ctl->estado, Estado::morto);
  EXPECT_EQ(ctl->modoJogo, Controle::ModoJogo::finalizando);

  Passo(24);  // 0.48 s
  EXPECT_FLOAT_EQ(ctl->pinWeight(), ctl->normalPinPower);
  Passo(3);
  EXPECT_FLOAT_EQ(ctl->pinWeight(), 0.3f);
  EXPECT_EQ(ctl->modoJogo, Controle::ModoJogo::finalizando);
  Passo(25);  // past 0.9 s
  EXPECT_EQ(ctl->modoJogo, Controle::ModoJogo::jumper);
  EXPECT_TRUE(cap.Contains("<<PUPPET>> Ressuscitar!"));
  EXPECT_NEAR(Corpo().position().x, checkpoint.x, 0.05f);
  EXPECT_NEAR(Corpo().position().z, checkpoint.z, 0.05f);
  Ate([&] { return ctl->estado == Estado::pronto; });
  EXPECT_EQ(ctl->estado, Estado::pronto);
  EXPECT_EQ(ctl->totalQuedas, 1);

  ctl->ReiniciaMapa();
  EXPECT_EQ(ctl->totalQuedas, 2);
}

struct VolumeCase {
  const char* name;
  const char* tag;
  bool vibrar;       // the "VIBRAR" setting
  bool depoisDoFim;  // touched after the exit was reached
  bool morre;
  bool agua;
};
void PrintTo(const VolumeCase& c, std::ostream* os) {
  *os << c.name;
}

struct Volumes : CorpoFixture, ::testing::WithParamInterface<VolumeCase> {};

// A body part entering a deadly volume or water restarts from the checkpoint (vibrating when
// allowed); water also slows every part down with its drag until the respawn, and splashes
// from the pool where the part went in. During the end-of-map sequence nothing happens.
TEST_P(Volumes, DeadlyVolumesAndWater) {
  const VolumeCase& c = GetParam();
  PlayerPrefs::SetInt("VIBRAR", c.vibrar ? 1 : 0);
  Cena({Chao(), Volume("Volume", c.tag)});
  if (c.depoisDoFim) ctl->CompletaMapa();
  Vibration::Clear();
  const vec3 entrada = Pelvis().position();
  Coloca("Volume", entrada);
  Passo();

  EXPECT_EQ(ctl->totalQuedas, c.morre ? 1 : 0);
  EXPECT_EQ(ctl->estado == Estado::morto, c.morre);
  EXPECT_EQ(Vibracoes(100), c.morre && c.vibrar ? 1 : 0);
  for (auto& r : Ragdoll().bodies) {
    EXPECT_FLOAT_EQ(r->drag, c.agua ? 3.5f : 0) << r->gameObject().name;
    EXPECT_FLOAT_EQ(r->angularDrag, c.agua ? 3.5f : 0.05f) << r->gameObject().name;
  }
  std::vector<GameObject*> respingos;
  for (auto& o : ctl->pool->EfeitoSplashWater->instancias)
    if (o->activeSelf()) respingos.push_back(o.Get());
  ASSERT_EQ(respingos.size(), c.agua ? 1u : 0u);
  if (c.agua) {
    EXPECT_NEAR(glm::distance(respingos[0]->transform().position(), entrada), 0, 0.02f);
    EXPECT_NEAR(respingos[0]->transform().eulerAngles().x, 90, 0.01f);
  }

  Passo(50);
  EXPECT_EQ(ctl->totalQuedas, c.morre ? 1 : 0);
  if (c.morre) {
    EXPECT_EQ(ctl->modoJogo, Controle::ModoJogo::jumper);
  }
  for (auto& r : Ragdoll().bodies) EXPECT_FLOAT_EQ(r->drag, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fisica, Volumes,
    ::testing::Values(VolumeCase{"Deadly", "Mortal", true, false, true, false},
                      VolumeCase{"Water", "Agua", true, false, true, true},
                      VolumeCase{"WaterWithVibrationOff", "Agua", false, false, true, true},
                      VolumeCase{"DeadlyAfterTheExit", "Mortal", true, true, false, false},
                      VolumeCase{"WaterAfterTheExit", "Agua", true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With the shipped character: water slows every one of its parts, and the respawn brings the
// whole ragdoll, not only the character body, to the checkpoint with its normal drag.
TEST_F(CorpoFixture, TheWholeRagdollRespawnsAtTheCheckpoint) {
  UsaPersonagemReal();
  Cena({Chao(), Volume("Volume", "Agua")});
  ASSERT_EQ(Ragdoll().bodies.size(), 14u);
  const vec3 checkpoint(2, 0, 0);
  ctl->posicaoCheckPoint = checkpoint;
  Coloca("Volume", Pelvis().position());
  Passo();
  ASSERT_EQ(ctl->totalQuedas, 1);
  for (auto& r : Ragdoll().bodies) {
    EXPECT_FLOAT_EQ(r->drag, 3.5f) << r->gameObject().name;
    EXPECT_FLOAT_EQ(r->angularDrag, 3.5f) << r->gameObject().name;
  }
  Passo(50);
  EXPECT_EQ(ctl->modoJogo, Controle::ModoJogo::jumper);
  for (auto& r : Ragdoll().bodies) {
    const vec3 p = r->position();
    EXPECT_LT(glm::distance(vec2(p.x, p.z), vec2(checkpoint.x, checkpoint.z)), 1.5f)
        << r->gameObject().name;
    EXPECT_FLOAT_EQ(r->drag, 0) << r->gameObject().name;
    EXPECT_FLOAT_EQ(r->angularDrag, 0.05f) << r->gameObject().name;
  }
  Ate([&] { return ctl->estado == Estado::pronto; }, 300);
  EXPECT_EQ(ctl->estado, Estado::pronto);
  EXPECT_GT(Pelvis().position().y, 0.6f);  // standing
  EXPECT_EQ(ctl->totalQuedas, 1);
}

}  // namespace
}  // namespace hop::test
