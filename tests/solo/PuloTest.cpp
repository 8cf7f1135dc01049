// The jump routine (run-up, take-off, the impulse window, air mode) and its cancel paths, and
// the pin-weight ramps.
#include <gtest/gtest.h>

#include "CorpoFixture.h"
#include "platform/core/Log.h"

namespace hop::test {
namespace {

using Estado = Controle::Estado;

// Each impulse of the tests changes the 70 kg body's speed by 0.1 m/s along x.
constexpr float kImpulsoX = 7;
constexpr float kDeltaV = 0.1f;

// Standing 0.5 m from an edge toward `lado`, facing it (turned there by a tap), with a drop of
// 3.2 m below the drop-test point: a tap toward that side takes off at once.
void ProntoNaBorda(CorpoFixture& f, int lado, vec2 janela) {
  Controle& ctl = f.Cena({Borda(lado), Fundo(lado, -2.2f)}, vec3(0), 3, [&](Controle& k) {
    k.timeAplicaForca = janela;
    k.forcaPularSimples = vec3(kImpulsoX, 0, 0);
  });
  if (lado < 0) {
    f.Toque(CorpoFixture::kEsquerda);
    f.Passo();
    f.Ate([&] { return ctl.estado == Estado::pronto && ctl.alinhado; });
    f.Passo();  // sensing ahead runs in frames that begin ready
  }
}

struct JanelaCase {
  const char* name;
  vec2 janela;
  int lado;
  int impulsos;  // physics steps inside the window
};
void PrintTo(const JanelaCase& c, std::ostream* os) {
  *os << c.name;
}

struct Janela : CorpoFixture, ::testing::WithParamInterface<JanelaCase> {};

// The jump animation lasts 1 s: its normalized time advances 0.02 per physics step, and the
// impulse is added at each step whose time lies strictly inside the window, along the side.
TEST_P(Janela, TheImpulseIsAddedOncePerStepInsideTheWindow) {
  const JanelaCase& c = GetParam();
  ProntoNaBorda(*this, c.lado, c.janela);
  ASSERT_TRUE(ctl->percebeQueda);
  Toque(c.lado > 0 ? kDireita : kEsquerda);
  ASSERT_EQ(ctl->estado, Estado::pulando);
  EXPECT_EQ(ctl->totalPulos, 1);
  Ate([&] { return ctl->tempoAnimacaoAtual >= 0.4f; });
  EXPECT_EQ(Anim().state, "Jump");
  EXPECT_NEAR(Corpo().velocity().x, static_cast<float>(c.lado * c.impulsos) * kDeltaV, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(Pulo, Janela,
                         ::testing::Values(JanelaCase{"LeftAtZero", {0, 0}, 1, 0},
                                           JanelaCase{"FourStepsRight", {0.11f, 0.19f}, 1, 4},
                                           JanelaCase{"FourStepsLeft", {0.11f, 0.19f}, -1, 4},
                                           JanelaCase{"OneStep", {0.21f, 0.23f}, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Then the routine ends with the jump animation and the body goes into air mode.
TEST_F(CorpoFixture, AfterTheJumpAnimationTheBodyGoesLimp) {
  ProntoNaBorda(*this, 1, {0, 0});
  Toque(kDireita);
  const int passos = Ate([&] { return !ctl->pulando; });
  EXPECT_NEAR(static_cast<float>(passos) * kDt, 0.95f, 0.05f);  // the state's exit time
  // Air mode took the pins down; this stand-in never left the ground, so its jump has landed at
  // once and the pins ramp back up: no state holds a body that stays on the ground.
  EXPECT_NEAR(ctl->pinWeight(), ctl->airPinPower, 0.05f);
  EXPECT_EQ(ctl->estado, Estado::levantando);
}

// Without a "Jump" state the routine waits 1.5 s, adds nothing, and still goes limp.
TEST_F(CorpoFixture, WhenTheJumpAnimationNeverStartsNoImpulseAndAirModeAfterOneAndAHalfSeconds) {
  ProntoNaBorda(*this, 1, {0, 1});
  ASSERT_TRUE(Anim().SetController("anim/controllers/SemPulo.json"));
  Passo(3);
  ASSERT_EQ(ctl->estado, Estado::pronto);
  Toque(kDireita);
  ASSERT_EQ(ctl->estado, Estado::pulando);
  const int passos = Ate([&] { return !ctl->pulando; });
  EXPECT_NEAR(static_cast<float>(passos) * kDt, 1.5f, 0.03f);
  EXPECT_NEAR(ctl->pinWeight(), ctl->airPinPower, 0.05f);
  EXPECT_NEAR(Corpo().velocity().x, 0, 1e-4f);
  EXPECT_EQ(ctl->totalPulos, 1);
}

// A wall within 1.5 m during the run-up cancels it; the routine ends at the next physics step
// without taking off and without the cancel line of a jump.
TEST_F(CorpoFixture, AWallDuringTheRunUpEndsItWithoutAJump) {
  Cena({Chao(), Caixa("Parede", {0, 1.5f, -20}, {0.5f, 3, 1})});
  Toque(kDireita);
  Passo(3);
  ASSERT_EQ(ctl->estado, Estado::correndo);
  EXPECT_FLOAT_EQ(Anim().GetFloat("Velocidade"), 1);

  Coloca("Parede", {1.25f, 1.5f, 0});
  LogCapture cap;
  Passo();
  EXPECT_TRUE(cap.Contains("<< JUMP >> VISAO FRENTE cancela pulo : Parede normal: "));
  EXPECT_EQ(ctl->estado, Estado::pronto);
  Passo();
  EXPECT_FALSE(ctl->pulando);
  EXPECT_FALSE(ctl->cancelaPulo);
  EXPECT_FLOAT_EQ(Anim().GetFloat("Velocidade"), 0);
  EXPECT_EQ(ctl->totalPulos, 0);
  EXPECT_FALSE(cap.Contains("<<JUMP>> FIM pular : cancelado!"));
}

enum class Cancela { queda, toque };
struct CancelaCase {
  const char* name;
  Cancela como;
  Estado depois;
};
void PrintTo(const CancelaCase& c, std::ostream* os) {
  *os << c.name;
}

struct CancelaNoAr : CorpoFixture, ::testing::WithParamInterface<CancelaCase> {};

// Cancelled in the air, the routine says so at its next step and never goes limp.
TEST_P(CancelaNoAr, ACancelledJumpLogsItAndNeverEntersAirMode) {
  const CancelaCase& c = GetParam();
  ProntoNaBorda(*this, 1, {0, 0});
  Toque(kDireita);
  Passo(6);  // normalized time 0.12: a tap may still cancel
  ASSERT_TRUE(ctl->pulando);
  LogCapture cap;
  if (c.como == Cancela::queda)
    ctl->IniciarQueda();
  else
    Toque(kDireita);
  EXPECT_EQ(ctl->estado, c.depois);
  Passo();
  EXPECT_TRUE(cap.Contains("<<JUMP>> FIM pular : cancelado!"));
  EXPECT_FALSE(ctl->pulando);
  EXPECT_FALSE(ctl->cancelaPulo);
  float menor = 1;
  for (int i = 0; i < 100; ++i) {
    Passo();
    menor = std::min(menor, ctl->pinWeight());
  }
  EXPECT_FLOAT_EQ(menor, ctl->normalPinPower);
  EXPECT_FALSE(ctl->modoAr);
}

INSTANTIATE_TEST_SUITE_P(Pulo, CancelaNoAr,
                         ::testing::Values(CancelaCase{"AFall", Cancela::queda, Estado::caindo},
                                           CancelaCase{"AnEarlyTap", Cancela::toque,
                                                       Estado::pronto}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PinoCase {
  const char* name;
  float inicial;
  Estado estado;
  int rampas;  // calls of ModoNormalPin
  float alvo;
};
void PrintTo(const PinoCase& c, std::ostream* os) {
  *os << c.name;
}

struct Pino : CorpoFixture, ::testing::WithParamInterface<PinoCase> {};

// A ramp rises 2 per second and ends exactly on its target, clearing air mode; a weight at or
// above the target is set to it at once. Ramps started together add their rises.
TEST_P(Pino, PinWeightRampsUpAndLandsOnTheTarget) {
  const PinoCase& c = GetParam();
  Cena({Chao()});
  ctl->estado = c.estado;
  ctl->SetPinWeight(c.inicial);
  ctl->modoAr = true;
  for (int i = 0; i < c.rampas; ++i) ctl->ModoNormalPin();
  const float subida = 2 * kDt * static_cast<float>(c.rampas);  // per physics step
  if (c.inicial >= c.alvo) {
    EXPECT_FLOAT_EQ(ctl->pinWeight(), c.alvo);
    EXPECT_FALSE(ctl->modoAr);
    return;
  }
  EXPECT_NEAR(ctl->pinWeight(), c.inicial + subida, 1e-5f);  // the first step runs at once
  EXPECT_TRUE(ctl->modoAr);
  Passo(3);
  EXPECT_NEAR(ctl->pinWeight(), c.inicial + 4 * subida, 1e-4f);
  const int passos = Ate([&] { return ctl->pinWeight() == c.alvo; });
  EXPECT_NEAR(static_cast<float>(passos + 4) * subida, c.alvo - c.inicial, 2 * subida);
  EXPECT_FLOAT_EQ(ctl->pinWeight(), c.alvo);
  Passo(5);
  EXPECT_FLOAT_EQ(ctl->pinWeight(), c.alvo);
}

INSTANTIATE_TEST_SUITE_P(
    Pulo, Pino,
    ::testing::Values(PinoCase{"FromTheAir", 0.3f, Estado::pronto, 1, 0.9f},
                      PinoCase{"FromFullDropsAtOnce", 1.0f, Estado::pronto, 1, 0.9f},
                      PinoCase{"DeadRisesToFull", 0.3f, Estado::morto, 1, 1.0f},
                      PinoCase{"DeadAndFullStays", 1.0f, Estado::morto, 1, 1.0f},
                      PinoCase{"TwoRampsAddUp", 0.1f, Estado::pronto, 2, 0.9f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hop::test
