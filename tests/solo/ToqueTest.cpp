// The tap rules of the locomotion step: which states take a tap and what it does there, the
// screen's middle column, the debounce and the tutorial count.
#include <gtest/gtest.h>

#include "CorpoFixture.h"
#include "platform/core/Log.h"

namespace hop::test {
namespace {

using Estado = Controle::Estado;

struct EstadoCase {
  const char* name;
  Estado estado;
  float tempoAnimacao;  // normalized time of the jump animation, for `pulando`
  bool idle;            // the animator's "Idle" at the tap
  bool aceito;
  Estado depois;
  bool espera;  // the tap waits for the body to be able to act on it
};
void PrintTo(const EstadoCase& c, std::ostream* os) {
  *os << c.name;
}

struct ToqueNoEstado : CorpoFixture, ::testing::WithParamInterface<EstadoCase> {};

// A tap toward the faced side, in each state. Every tap restarts the debounce; an accepted one
// counts for the tutorial even when it changes nothing (late in a jump); in a state the body
// leaves by itself for a ready one, the tap waits for it.
TEST_P(ToqueNoEstado, OnlyReadyRunningAndJumpingTakeATap) {
  const EstadoCase& c = GetParam();
  Cena({Chao()});
  ctl->AtivaTutorial1();
  ctl->estado = c.estado;
  ctl->tempoAnimacaoAtual = c.tempoAnimacao;
  ctl->pulando = c.estado == Estado::pulando;  // a jump in the air has its routine running
  ctl->caindo = c.estado == Estado::caindo;    // and a fall its limp body
  if (c.estado == Estado::alinhando)  // 30 degrees off the side it turns to
    Corpo().transform().SetRotation(EulerDegrees(0, 60, 0));
  if (!c.idle) Anim().SetBool("Idle", false);

  Toque(kDireita);

  EXPECT_EQ(ctl->tutorialClicks, c.aceito ? 1 : 0);
  EXPECT_GT(ctl->timerTouchAtual, 0);
  EXPECT_EQ(ctl->estado, c.depois) << EstadoNome(ctl->estado);
  EXPECT_EQ(ctl->toqueGuardado > 0, c.espera);
}

INSTANTIATE_TEST_SUITE_P(
    Locomocao, ToqueNoEstado,
    ::testing::Values(
        EstadoCase{"ReadyRunsToTheEdge", Estado::pronto, 0, true, true, Estado::correndo, false},
        EstadoCase{"RunningCancels", Estado::correndo, 0, true, true, Estado::pronto, false},
        EstadoCase{"EarlyJumpCancels", Estado::pulando, 0.2f, true, true, Estado::pronto, false},
        EstadoCase{"LateJumpGoesOn", Estado::pulando, 0.21f, true, true, Estado::pulando, false},
        // "Idle" arriving in the frame of the tap ends getting up first.
        EstadoCase{"GettingUpAsIdleArrives", Estado::levantando, 0, true, true, Estado::correndo, false},
        EstadoCase{"GettingUp", Estado::levantando, 0, false, false, Estado::levantando, true},
        EstadoCase{"Turning", Estado::alinhando, 0, true, false, Estado::alinhando, true},
        EstadoCase{"Falling", Estado::caindo, 0, true, false, Estado::caindo, true},
        EstadoCase{"ClimbingAStep", Estado::degrau, 0, true, false, Estado::degrau, true},
        EstadoCase{"Dead", Estado::morto, 0, true, false, Estado::morto, false},
        EstadoCase{"Hanging", Estado::pendurado, 0, true, false, Estado::pendurado, false},
        EstadoCase{"Celebrating", Estado::comemorando, 0, true, false, Estado::comemorando, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ColunaCase {
  const char* name;
  int largura;
  float x;
  bool direita;
};
void PrintTo(const ColunaCase& c, std::ostream* os) {
  *os << c.name;
}

struct Coluna : CorpoFixture, ::testing::WithParamInterface<ColunaCase> {};

// Facing right, a tap on the right runs to the edge and one on the left turns round; the
// halved width is rounded down and its column counts as left.
TEST_P(Coluna, TheMiddleColumnCountsAsLeft) {
  const ColunaCase& c = GetParam();
  Cena({Chao()});
  Input::SetScreenSize(c.largura, 600);
  Toque(c.x);
  if (c.direita) {
    EXPECT_EQ(ctl->estado, Estado::correndo);
    EXPECT_EQ(ctl->anguloOlhar, 90);
  } else {
    EXPECT_EQ(ctl->estado, Estado::pronto);
    EXPECT_EQ(ctl->anguloOlhar, 270);
    EXPECT_EQ(ctl->lado, -1);
    EXPECT_FALSE(ctl->pulando);
  }
}

INSTANTIATE_TEST_SUITE_P(Locomocao, Coluna,
                         ::testing::Values(ColunaCase{"EvenMiddle", 800, 400, false},
                                           ColunaCase{"EvenRightOfMiddle", 800, 401, true},
                                           ColunaCase{"OddMiddle", 801, 400, false},
                                           ColunaCase{"OddHalfPixelRight", 801, 400.5f, true},
                                           ColunaCase{"LeftEdge", 800, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DebounceCase {
  const char* name;
  float intervalo;  // s between the two taps
  bool segundoAceito;
};
void PrintTo(const DebounceCase& c, std::ostream* os) {
  *os << c.name;
}

struct Debounce : CorpoFixture, ::testing::WithParamInterface<DebounceCase> {};

// The first tap starts the run; a second one inside 0.1 s is ignored, a later one cancels the
// run, and being the second accepted tap it closes the tutorial.
TEST_P(Debounce, ASecondTapWithinATenthOfASecondIsIgnored) {
  const DebounceCase& c = GetParam();
  Cena({Chao()});
  ctl->AtivaTutorial1();
  Toque(kDireita);
  ASSERT_EQ(ctl->estado, Estado::correndo);
  Toque(kDireita, c.intervalo);
  EXPECT_EQ(ctl->tutorialClicks, c.segundoAceito ? 2 : 1);
  EXPECT_EQ(ctl->tutorialAtivo, c.segundoAceito ? 0 : 1);
  EXPECT_EQ(ctl->estado, c.segundoAceito ? Estado::pronto : Estado::correndo);
}

INSTANTIATE_TEST_SUITE_P(Locomocao, Debounce,
                         ::testing::Values(DebounceCase{"FiftyMilliseconds", 0.05f, false},
                                           DebounceCase{"NinetyMilliseconds", 0.09f, false},
                                           DebounceCase{"HundredTenMilliseconds", 0.11f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Map 1: a turn is the first accepted tap, a tap while turning is not one, and the second
// accepted tap (another turn) closes the tutorial. Facing the side, the next tap runs.
TEST_F(CorpoFixture, TheTutorialClosesOnTheSecondAcceptedTapWhateverItDid) {
  Cena({Chao()}, vec3(0), 1);
  ASSERT_EQ(ctl->tutorialAtivo, 1);
  ctl->turnSpeed = 5;  // a slow turn, so that it outlasts the debounce

  Toque(kEsquerda);
  EXPECT_EQ(ctl->anguloOlhar, 270);
  EXPECT_EQ(ctl->tutorialClicks, 1);

  Passo(8);
  ASSERT_EQ(ctl->estado, Estado::alinhando);
  // Turning, the body cannot act on a tap yet: it waits, and counts only when it acts.
  Toque(kDireita);
  EXPECT_EQ(ctl->tutorialClicks, 1);
  EXPECT_EQ(ctl->anguloOlhar, 270);
  EXPECT_GT(ctl->toqueGuardado, 0);

  LogCapture cap;
  Ate([&] { return ctl->tutorialAtivo == 0; });
  EXPECT_TRUE(cap.Contains("DESATIVA TUTORIAL!"));
  EXPECT_NEAR(Corpo().transform().eulerAngles().y, 270, 5);  // it had turned left first
  EXPECT_EQ(ctl->anguloOlhar, 90);                            // facing left: turns right
  EXPECT_FALSE(ctl->pulando);

  Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
  Toque(kDireita);
  EXPECT_EQ(ctl->estado, Estado::correndo);
  EXPECT_TRUE(ctl->pulando);
  EXPECT_EQ(ctl->tutorialClicks, 2);  // counted only while the tutorial is shown
}

}  // namespace
}  // namespace hop::test
