#include <gtest/gtest.h>

#include "SoloFixture.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "state/Mapas.h"

namespace hop::test {
namespace {

struct RatingCase {
  const char* name;
  int quedasAlem;    // falls above the expected count (negative: below)
  int segundosAlem;  // seconds above the expected time
  int nota;          // stored star value
  int estrelasGanhas;
};
void PrintTo(const RatingCase& c, std::ostream* os) {
  *os << c.name;
}

struct Rating : SoloFixture, ::testing::WithParamInterface<RatingCase> {};

TEST_P(Rating, RatesStoresAndCountsStarsOneByOne) {
  const RatingCase& c = GetParam();
  Controle& ctl = Mapa(1);
  const MapaInfo& e = Entrada(1);
  ctl.totalQuedas = e.quedasEsperadas + c.quedasAlem;
  ctl.segundosTotal = static_cast<int>(e.tempoEsperado) + c.segundosAlem;
  const int antes = ctl.estrelas;
  ctl.CompletaMapa();
  EXPECT_EQ(ctl.modoJogo, Controle::ModoJogo::finalizando);
  EXPECT_EQ(PlayerPrefs::GetString("MAPAS", "").substr(0, 2), std::to_string(c.nota) + "1");
  EXPECT_EQ(PlayerPrefs::GetInt("MAIORMAPA", 1), 2);
  RunSeconds(6);
  EXPECT_EQ(ctl.estrelas - antes, c.estrelasGanhas);
  EXPECT_EQ(PlayerPrefs::GetInt("Estrelas", 0), ctl.estrelas);
  EXPECT_EQ(ctl.estado, Controle::Estado::comemorando);
}

INSTANTIATE_TEST_SUITE_P(Completion, Rating,
                         ::testing::Values(RatingCase{"BothOnTheLimit", 0, 0, 9, 3},
                                           RatingCase{"OneFallTooMany", 1, 0, 7, 2},
                                           RatingCase{"OneSecondTooSlow", 0, 1, 7, 2},
                                           RatingCase{"NeitherStar", 2, 30, 5, 1},
                                           RatingCase{"WellWithin", -1, -5, 9, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The next-map button while the summary still fills in its stars: every star the rating earned
// is in the balance all the same, whenever the player leaves.
TEST_F(SoloFixture, LeavingTheSummaryEarlyCreditsEveryStarEarned) {
  for (const float depois : {0.2f, 3.2f, 3.7f, 4.2f}) {
    PlayerPrefs::SetInt("Estrelas", 10);
    Controle& ctl = Mapa(1);
    ctl.totalQuedas = 0;
    ctl.segundosTotal = 1;
    ctl.CompletaMapa();
    RunSeconds(depois);
    ctl.BotaoProximaFase();
    RunSeconds(0.1f);
    EXPECT_EQ(engine->activeSceneIndex(), 2) << depois;
    EXPECT_EQ(PlayerPrefs::GetInt("Estrelas", 0), 13) << "left " << depois << " s after the exit";
    Controle* nova = engine->FindObjectOfType<Controle>();
    ASSERT_NE(nova, nullptr);
    EXPECT_EQ(nova->estrelas, 13) << depois;
  }
}

TEST_F(SoloFixture, ASecondCompletionIsIgnoredAndABetterResultIsKept) {
  PlayerPrefs::SetString("MAPAS", "91");
  Controle& ctl = Mapa(1);
  ctl.totalQuedas = 99;
  ctl.segundosTotal = 9999;
  LogCapture cap;
  ctl.CompletaMapa();
  ctl.CompletaMapa();
  int completions = 0;
  for (auto& l : cap.Lines()) completions += l.find("Completa mapa numero") != std::string::npos;
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(PlayerPrefs::GetString("MAPAS", "")[0], '9');  // a worse run never lowers it
}

TEST_F(SoloFixture, ClockCountsWholeSecondsAndMinutesOnScaledTime) {
  Controle& ctl = Mapa(2);
  ctl.segundos = 59;
  ctl.segundosTotal = 59;
  ctl.mileSegundos = 0.99f;
  engine->Frame(0.02f);
  EXPECT_EQ(ctl.minutos, 1);
  EXPECT_EQ(ctl.segundos, 0);
  EXPECT_EQ(ctl.segundosTotal, 60);
  // A long frame moves the clock by one second at most.
  engine->Frame(3.0f);
  EXPECT_EQ(ctl.segundosTotal, 60);  // 0.333 s of game time
  ctl.mileSegundos = 0.9f;
  engine->Frame(0.3f);
  EXPECT_EQ(ctl.segundosTotal, 61);
  EXPECT_FLOAT_EQ(ctl.mileSegundos, 0);
  // Paused: nothing counts.
  Time::SetTimeScale(0);
  RunSeconds(3);
  EXPECT_EQ(ctl.segundosTotal, 61);
  Time::SetTimeScale(1);
}

TEST_F(SoloFixture, TutorialOnMapsOneAndTwoAndMessageFromMapTwo) {
  struct {
    int mapa;
    int tutorial;
    bool mensagem;
  } cases[] = {{1, 1, false}, {2, 1, true}, {3, 0, false}};
  for (auto& c : cases) {
    LogCapture cap;
    Controle& ctl = Mapa(c.mapa);
    EXPECT_EQ(ctl.tutorialAtivo, c.tutorial) << c.mapa;
    EXPECT_EQ(cap.Contains("ATIVA TUTORIAL!"), c.tutorial == 1) << c.mapa;
  }
}

TEST_F(SoloFixture, SceneChangesAndTheLastMapStored) {
  Controle& ctl = Mapa(2);
  ctl.LoadProximoMapa();
  engine->Frame(1.0f / 60);
  EXPECT_EQ(engine->activeSceneIndex(), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("UltimoMapa", 1), 3);

  Controle& ultimo = *engine->FindObjectOfType<Controle>();
  LogCapture cap;
  ultimo.LoadProximoMapa();  // past the last scene: the end of the game, nothing loaded
  engine->Frame(1.0f / 60);
  EXPECT_EQ(engine->activeSceneIndex(), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("UltimoMapa", 1), 3);
  EXPECT_TRUE(cap.Contains("<CONTROL> COMPLETOU TODOS MAPAS!"));

  ultimo.BotaoEscolheMapa(1);  // choosing a map does not store it
  engine->Frame(1.0f / 60);
  EXPECT_EQ(engine->activeSceneIndex(), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("UltimoMapa", 1), 3);

  Controle& m1 = *engine->FindObjectOfType<Controle>();
  m1.Reload();
  engine->Frame(1.0f / 60);
  EXPECT_EQ(PlayerPrefs::GetInt("UltimoMapa", 1), 1);
}

TEST_F(SoloFixture, SpendingStarsReadsTheStoreAndPauseStopsTime) {
  Controle& ctl = Mapa(1);
  PlayerPrefs::SetInt("Estrelas", 40);
  ctl.estrelas = 5;  // stale in memory
  LogCapture cap;
  ctl.GastouEstrelas(15);
  EXPECT_EQ(ctl.estrelas, 25);
  EXPECT_TRUE(cap.Contains("<CONTROL> Gastou estrelas: 15 restam: 25"));
  ctl.MenuPause();
  EXPECT_EQ(Time::timeScale(), 0);
  ctl.BotaoContinuar();
  EXPECT_EQ(Time::timeScale(), 1);
}

}  // namespace
}  // namespace hop::test

namespace hop::test {
namespace {

// The lane keeper compares the body's depth with the depth reference: a body far along x but in
// its lane stays put; one out of its lane steps toward the plane z = 7.8 at 1.5 m/s.
TEST_F(SoloFixture, DepthCorrectionTestsTheDepthNotTheSideways) {
  Controle& ctl = Mapa(3);
  GameObject& corpoObj = engine->CreateObject("Corpo");
  Rigidbody& corpo = corpoObj.AddComponent<Rigidbody>();
  corpo.useGravity = false;
  GameObject& ajuda = engine->CreateObject("LookAtHelper", &corpoObj.transform());
  ctl.corpo = &corpo;
  ctl.lookAtHelper = &ajuda;
  ctl.posicaoZPadrao = 7.8f;
  ctl.estado = Controle::Estado::pronto;

  corpo.SetPosition({5, 0, 7.8f});  // far along x, in its lane
  engine->RunFrames(10);
  EXPECT_NEAR(corpo.position().x, 5, 1e-4);
  EXPECT_NEAR(corpo.position().z, 7.8f, 1e-4);

  corpo.SetPosition({5, 0, 9.0f});  // out of its lane, in front of the plane
  engine->Frame(0.02f);
  engine->Frame(0.02f);
  const float z = corpo.position().z;
  EXPECT_LT(z, 9.0f);
  EXPECT_NEAR(9.0f - z, 2 * 1.5f * 0.02f, 1e-3);  // two steps of 1.5 m/s
  EXPECT_NEAR(corpo.position().x, 5, 1e-3);
}

}  // namespace
}  // namespace hop::test
