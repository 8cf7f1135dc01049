// What the locomotion step senses ahead of the character: walls, drops, "Pular" pads and steps,
// and what a tap toward the faced side then does.
#include <gtest/gtest.h>

#include <cmath>

#include "CorpoFixture.h"
#include "platform/core/Log.h"

namespace hop::test {
namespace {

using Estado = Controle::Estado;

struct ParedeCase {
  const char* name;
  int lado;         // the side the character faces and the wall stands on
  float distancia;  // from the pelvis to the wall's face, m
  float yaw;        // the wall's turn, degrees
  bool parede;
};
void PrintTo(const ParedeCase& c, std::ostream* os) {
  *os << c.name;
}

struct Parede : CorpoFixture, ::testing::WithParamInterface<ParedeCase> {};

// Only a face whose normal is exactly along x, within 1.5 m, is a wall.
TEST_P(Parede, AWallIsAFaceSquareOnWithinOneAndAHalfMetres) {
  const ParedeCase& c = GetParam();
  const float lado = static_cast<float>(c.lado);
  json parede = Caixa("Parede", {lado * (c.distancia + 0.25f), 1.5f, 0}, {0.5f, 3, 6});
  parede["rotation"] = {0, c.yaw, 0};
  Cena({Chao(), parede}, vec3(0), 3, [&](Controle& k) { k.anguloOlhar = c.lado > 0 ? 90 : 270; });
  Passo(2);
  EXPECT_EQ(ctl->obstaculoFrente, c.parede);
  ASSERT_TRUE(ctl->frenteObj);  // the face was seen in every case
  EXPECT_EQ(ctl->frenteObj->name, "Parede");
  EXPECT_NEAR(ctl->frenteNormal.x, -lado * std::cos(glm::radians(c.yaw)), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Sensores, Parede,
                         ::testing::Values(ParedeCase{"SquareOnRight", 1, 1.0f, 0, true},
                                           ParedeCase{"SquareOnLeft", -1, 1.0f, 0, true},
                                           // normal x = -0.99
                                           ParedeCase{"SlightlyTurned", 1, 1.0f, 8.1096f, false},
                                           ParedeCase{"BeyondReach", 1, 1.6f, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The drop-test point stands 0.8 m ahead at 1 m: (0.8, 1, 0) facing right.
json Almofada(const std::string& tag) {  // thin, its top 0.5 m below the drop-test point
  return Caixa("Almofada", {1.1f, 0.45f, 0}, {1, 0.1f, 6}, tag);
}
json Degrau(float topo) {
  return Caixa("Degrau", {1.75f, topo / 2, 0}, {2.5f, topo, 6});
}
json Rampa() {  // falling 20 degrees to the right, its top crossing x = 0.8 at y = 0.9
  json r = Caixa("Rampa", {1.142f, 0.669f, 0}, {1.5f, 0.2f, 6});
  r["rotation"] = {0, 0, -20};
  return r;
}

struct QuedaCase {
  const char* name;
  std::vector<json> mundo;
  bool percebe, degrau, subida;
  Estado depoisDoToque;  // a tap toward the faced side
};
void PrintTo(const QuedaCase& c, std::ostream* os) {
  *os << c.name;
}

struct Frente : CorpoFixture, ::testing::WithParamInterface<QuedaCase> {};

TEST_P(Frente, DropsPadsAndStepsAhead) {
  const QuedaCase& c = GetParam();
  Cena(c.mundo);
  Passo(2);
  EXPECT_EQ(ctl->percebeQueda, c.percebe);
  EXPECT_EQ(ctl->degrauFrente, c.degrau);
  EXPECT_EQ(ctl->subidaFrente, c.subida);
  Toque(kDireita);
  EXPECT_EQ(ctl->estado, c.depoisDoToque) << EstadoNome(ctl->estado);
  EXPECT_EQ(ctl->totalPulos, c.depoisDoToque == Estado::pulando ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sensores, Frente,
    ::testing::Values(
        // 2.5 m below the point: the ray 1 m lower still meets ground within 2 m. At 3 m that
        // ray meets it on the 2 m line itself, where rounding decides: the cases stand clear.
        QuedaCase{"DropOfTwoAndAHalfMetres",
                  {Borda(1), Fundo(1, -1.5f)},
                  false,
                  false,
                  false,
                  Estado::correndo},
        QuedaCase{"DropOfTwoPointNineMetres",
                  {Borda(1), Fundo(1, -1.9f)},
                  false,
                  false,
                  false,
                  Estado::correndo},
        QuedaCase{"DropJustOverThreeMetres",
                  {Borda(1), Fundo(1, -2.02f)},
                  true,
                  false,
                  false,
                  Estado::pulando},
        QuedaCase{"NothingBelow", {Borda(1)}, false, false, false, Estado::correndo},
        QuedaCase{
            "PadTaggedPular", {Borda(1), Almofada("Pular")}, true, false, false, Estado::pulando},
        QuedaCase{
            "PadUntagged", {Borda(1), Almofada("Untagged")}, false, false, false, Estado::correndo},
        // The step ray starts 1 m above the point: a top 1.1 m below it is a step.
        QuedaCase{"LevelStep", {Chao(), Degrau(0.9f)}, false, true, false, Estado::degrau},
        QuedaCase{"StepTooLow", {Chao(), Degrau(0.7f)}, false, false, false, Estado::correndo},
        QuedaCase{"Slope", {Chao(), Rampa()}, false, false, true, Estado::correndo}),
    [](const auto& info) { return std::string(info.param.name); });

// A tap with a step right ahead climbs it: no jump routine; the body is lifted while the step
// animation is in its first 60 %, and when another animation takes over the character is ready.
TEST_F(CorpoFixture, AStepIsClimbedInsteadOfJumped) {
  Cena({Chao(), Caixa("Degrau", {1.75f, 0.45f, 0}, {2.5f, 0.9f, 6})});
  LogCapture cap;
  Toque(kDireita);
  EXPECT_EQ(ctl->estado, Estado::degrau);
  EXPECT_TRUE(cap.Contains("<<JUMPER>> Subir degrau"));
  EXPECT_FALSE(ctl->pulando);

  Ate([&] { return ctl->tempoAnimacaoAtual >= 0.6f; });
  EXPECT_EQ(Anim().state, "Degrau");
  EXPECT_TRUE(cap.Contains(" _/- DEGRAU VELO Extra anima: "));
  cap.Clear();
  Passo();
  EXPECT_FALSE(cap.Contains(" _/- DEGRAU VELO Extra anima: "));

  Ate([&] { return ctl->estado != Estado::degrau; });
  EXPECT_EQ(ctl->estado, Estado::pronto);
  EXPECT_TRUE(cap.Contains("<< DEGRAU >> cancela - outra anima nao Degrau"));
  EXPECT_EQ(ctl->totalPulos, 0);
}

}  // namespace
}  // namespace hop::test
