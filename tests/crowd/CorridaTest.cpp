// The crowd run end to end on real physics with the shipped runner: the run to the "Final"
// volume, the final part and the final jump, a crowd of one, and the ripple of a tap.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>

#include "CrowdFixture.h"
#include "platform/physics/Rigidbody.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetScale.h"
#include "platform/render/Camera.h"
#include "state/Mapas.h"

namespace hop::test {
namespace {

// When each logged line containing `fragmento` was seen, in scaled seconds.
struct Relogio {
  LogCapture log;
  std::vector<std::pair<double, std::string>> linhas;
  size_t lidas = 0;
  void Le() {
    for (; lidas < log.Lines().size(); ++lidas) linhas.emplace_back(Time::time(), log.Lines()[lidas]);
  }
  [[nodiscard]] std::vector<double> Quando(const std::string& fragmento) const {
    std::vector<double> out;
    for (const auto& [t, l] : linhas)
      if (l.find(fragmento) != std::string::npos) out.push_back(t);
    return out;
  }
};

TEST_F(CrowdFixture, TheCrowdArrivesTheLeaderAbsorbsTheOthersGrowsAndJumpsIntoAZone) {
  Relogio relogio;
  Carrega(Bloco(6, 3));
  controle->mapaAtual = 1;
  controle->IniciaJogo();
  UserControlThirdPerson* primeiro = corredores.front();
  ASSERT_TRUE(Ate(
      [&] {
        relogio.Le();
        return controle->leader && !controle->leader->scaleMe &&
               !relogio.Quando("FINAL JUMP!").empty();
      },
      30));
  EXPECT_EQ(controle->leader.Get(), primeiro) << "the first runner of the crowd list leads";
  EXPECT_EQ(controle->quantosChegaram, 6);
  // Every other runner still in the crowd was pulled in, one every 0.1 s, each one unit.
  const auto puxa = relogio.Quando("<<CTRL>> Puxa: ");
  const int absorvidos = static_cast<int>(relogio.Quando("JOINED- REMOVE").size());
  ASSERT_GE(puxa.size(), 1u);
  for (size_t i = 1; i < puxa.size(); ++i) EXPECT_NEAR(puxa[i] - puxa[i - 1], 0.1, 0.021);
  EXPECT_EQ(absorvidos + controle->quantosPerdidos, 5);
  EXPECT_FLOAT_EQ(controle->leaderScaleTarget, 1.0f + static_cast<float>(absorvidos));
  EXPECT_GE(primeiro->scaleActual, controle->leaderScaleTarget - 0.1f);
  EXPECT_NEAR(primeiro->puppetSizer->masterScale, primeiro->scaleActual, 1e-4);
  EXPECT_TRUE(primeiro->playing && primeiro->autoControl && primeiro->leader);
  // It runs on toward the end of the track; a tap near the edge is its final jump.
  ASSERT_TRUE(Ate([&] { return primeiro->transform().position().z > pistaZ - 2.0f; }, 20));
  Toque();
  ASSERT_TRUE(Ate([&] { return primeiro->completou || controle->perdeu(); }, 20));
  relogio.Le();
  EXPECT_TRUE(primeiro->didFinalJump);
  EXPECT_TRUE(primeiro->completou);
  EXPECT_GT(controle->estrelasFinal, 0);
  EXPECT_EQ(Mapas::Compartilhado()->mapas.at(0).estrelas, controle->estrelasFinal);
}

// A leader grown from a big crowd is many runners tall: the camera backs off as it grows, so
// the whole leader stays on a 540 x 960 screen with room for the zones ahead.
TEST_F(CrowdFixture, TheCameraBacksOffSoAGrownLeaderStaysWholeOnTheScreen) {
  comCamera = true;
  Input::SetScreenSize(540, 960);
  Carrega(Bloco(2));
  controle->IniciaJogo();
  ASSERT_TRUE(Ate([&] { return controle->leader && controle->leaderPronto; }, 30));
  UserControlThirdPerson& lider = *controle->leader;
  for (int k = 0; k < 18; ++k) controle->JoinedLeader();  // as if 20 had arrived
  ASSERT_TRUE(Ate([&] { return !lider.scaleMe; }, 10));
  Frames(150);
  const Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  const vec3 pe = lider.transform().position();
  const vec3 pes = camera->WorldToScreenPoint(pe);
  const vec3 cabeca = camera->WorldToScreenPoint(pe + vec3(0, 1.7f * lider.scaleActual, 0));
  for (const vec3 tela : {pes, cabeca}) {
    EXPECT_GT(tela.z, 0.0f);
    EXPECT_TRUE(tela.x > 0 && tela.x < 540 && tela.y > 0 && tela.y < 960)
        << "at " << tela.x << ", " << tela.y << " for a leader of size " << lider.scaleActual;
  }
  EXPECT_LT(cabeca.y - pes.y, 960 * 0.4f) << "room on the screen for the zones ahead";
  EXPECT_GT(cabeca.y - pes.y, 960 * 0.15f) << "still reads as the giant it is";
}

TEST_F(CrowdFixture, ACrowdOfOneDoesNotGrowAndGetsTheFinalJumpTwoTenthsAfterItStops) {
  Relogio relogio;
  Carrega({{{0, 0, 20}}});
  controle->IniciaJogo();
  ASSERT_TRUE(Ate(
      [&] {
        relogio.Le();
        return !relogio.Quando("FINAL JUMP!").empty();
      },
      15));
  const auto parado = relogio.Quando("LEADER - POSITIONED");
  const auto pulo = relogio.Quando("FINAL JUMP!");
  ASSERT_EQ(parado.size(), 1u);
  // Two 0.1 s waits; the routine resumes on the frame that passes each.
  EXPECT_NEAR(pulo[0] - parado[0], 0.2, 0.021);
  EXPECT_TRUE(relogio.Quando("Puxa").empty());
  EXPECT_FLOAT_EQ(controle->leaderScaleTarget, 1.0f);
  EXPECT_FLOAT_EQ(corredores[0]->puppetSizer->masterScale, 1.0f);
  EXPECT_FALSE(corredores[0]->scaleMe);
}

TEST_F(CrowdFixture, ATapMakesEveryRunnerJumpAfterItsOwnDelayInARipple) {
  Carrega(Bloco(12, 4, 0));
  controle->IniciaJogo();
  Frames(90);  // running
  std::map<UserControlThirdPerson*, int> antes;
  for (auto* c : corredores) {
    EXPECT_GE(c->myDelay, 0.001f);
    EXPECT_LE(c->myDelay, 0.199f);
    antes[c] = c->characterMotor->jumps();
  }
  const double toque = Time::time();
  Toque();
  std::map<UserControlThirdPerson*, double> saltou;
  ASSERT_TRUE(Ate(
      [&] {
        for (auto* c : corredores)
          if (!saltou.count(c) && c->characterMotor->jumps() > antes[c]) saltou[c] = Time::time();
        return saltou.size() == corredores.size();
      },
      1));
  double primeiro = 1e9, ultimo = 0;
  for (auto* c : corredores) {
    const double atraso = saltou[c] - toque;
    EXPECT_GE(atraso + 1e-6, c->myDelay) << c->raiz().name;
    // The tap's own frame, the frame that passes the delay and the step that jumps.
    EXPECT_LE(atraso, c->myDelay + 0.061) << c->raiz().name;
    primeiro = std::min(primeiro, atraso);
    ultimo = std::max(ultimo, atraso);
  }
  EXPECT_GT(ultimo - primeiro, 0.04) << "the crowd does not jump as one";
}

TEST_F(CrowdFixture, ATapInTheAirDoesNotUseTheLeadersFinalJump) {
  LogCapture log;
  Carrega({{{0, 0, 0}}});
  controle->IniciaJogo();
  UserControlThirdPerson& l = *corredores[0];
  l.myDelay = 0.001f;
  l.puppet->mode = PuppetMode::kinematic;  // as the final part leaves the leader
  Frames(40);
  ASSERT_TRUE(Ate([&] { return l.characterMotor->onGround; }, 1));
  Toque();  // an ordinary jump, before it leads
  ASSERT_TRUE(Ate([&] { return !l.characterMotor->onGround; }, 1));
  Frames(5);
  l.leader = true;
  Toque();
  Frames(3);
  EXPECT_FALSE(l.didFinalJump) << "a jump asked for in the air is no jump";
  ASSERT_TRUE(Ate([&] { return l.characterMotor->onGround; }, 3));
  Frames(10);
  const int pulos = l.characterMotor->jumps();
  Toque();
  Frames(3);
  EXPECT_TRUE(l.didFinalJump);
  EXPECT_EQ(l.characterMotor->jumps(), pulos + 1);
  ASSERT_TRUE(Ate([&] { return l.characterMotor->onGround; }, 4));
  Frames(10);
  Toque();
  Frames(3);
  EXPECT_EQ(l.characterMotor->jumps(), pulos + 1) << "the final jump is single";
  EXPECT_TRUE(log.Contains("** UNIQUE FINAL JUMP - DETECTED!"));
}

}  // namespace
}  // namespace hop::test
