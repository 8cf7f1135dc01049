// The crowd-level controller's rules: waiting crowds, the arrival clock, star values, growth,
// losses, waking, pause and the options reaching every runner.
#include <gmock/gmock.h>

#include "CrowdFixture.h"
#include "platform/core/Application.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/puppet/Puppet.h"
#include "platform/puppet/PuppetScale.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/Mapas.h"

namespace hop::test {
namespace {

// Drives the controller directly through the fixture and checks the crowd's rules by their
// effects: the runner list, menus, log lines, time scale and stored stars. A test usually places
// runners with Carrega, which also runs the first frame, then starts the game, calls a controller,
// runner or menu method in place of the physics event or button, and steps frames. Each frame is
// 0.02 s of scaled time (1.2 / 60), so time limits turn into frame counts. Settings a test needs
// before the level is built must be set before Carrega. Engine, preferences, GameManager and time
// scale are renewed by the fixture for each test.
TEST_F(CrowdFixture, ACrowdThatAllWaitsIsEmptySilentAndNotLostUntilARemoval) {
  Carrega({{{-2, 0, 10}, true}, {{2, 0, 10}, true}});
  ASSERT_TRUE(controle->listaPlayers.empty());
  controle->IniciaJogo();
  Frames(2);
  EXPECT_EQ(menus->textCounter->text, "x0");
  Toque();
  Frames(20);
  EXPECT_TRUE(Vibration::LastVibrations().empty()) << "no jump sound, no buzz";
  EXPECT_FALSE(controle->som->isPlaying());
  EXPECT_FALSE(controle->perdeu());
  EXPECT_FALSE(menus->menuLose->activeSelf());
  for (auto* c : corredores) EXPECT_EQ(c->pulosPedidos(), 0);

  controle->RemovePlayer(*corredores[0]);
  EXPECT_TRUE(controle->perdeu());
  EXPECT_TRUE(menus->menuLose->activeSelf());
  EXPECT_FALSE(menus->pauseButton->activeSelf());
}

TEST_F(CrowdFixture, OneArrivalStartsTheFinalPartWhenTheArrivalClockGathersItsFourthSecond) {
  LogCapture log;
  Carrega(Bloco(3));
  controle->IniciaJogo();
  // Called by hand in place of a runner reaching the "Final" volume, so exactly one of the three
  // has arrived when the clock starts.
  controle->VenceLevel();
  EXPECT_TRUE(menus->menuFinalJump->activeSelf());
  const double chegada = Time::time();
  double quando = 0;
  ASSERT_TRUE(Ate(
      [&] {
        // Noted before the mode is tested, so it holds the time of the first frame seen in the
        // final part.
        quando = Time::time();
        return controle->modo == ControleJumper::Modo::final;
      },
      6));
  EXPECT_EQ(controle->timeWaitFinal, 4);
  // Each whole second drops its excess, so a little more than 4 s of scaled time.
  EXPECT_GE(quando - chegada, 4.0);
  // A frame can overshoot a whole second by up to 0.02 s, and that excess is lost four times: at
  // most 0.08 s late, with a little room for rounding.
  EXPECT_LT(quando - chegada, 4.0 + 4 * 0.021);
  EXPECT_TRUE(log.Contains("<b><CTRL> WAIT TIME FORCE > Parte FINAL!</b>"));
  // The last arrivals now would start it again: refused.
  controle->VenceLevel();
  // Arrivals now equal the three runners, the other condition that could start the final part; the
  // single LEADER line below shows that it ran once.
  controle->VenceLevel();
  Frames(12);
  int lider = 0;
  for (const auto& l : log.Lines()) lider += l == "<<CTRL>> Parte Final - LEADER";
  EXPECT_EQ(lider, 1);
}

TEST_F(CrowdFixture, ZoneNumbersGiveStarValuesAndTheBestIsStored) {
  struct Caso {
    int zona, estrelas;
  };
  // The cases sit on the edges of the bands: 5 is the last zone worth 5, 6 and 10 bound the zones
  // worth 7, and 11 is worth 9. Zone 0, the result of an unreadable name, still earns 5.
  for (const Caso c : {Caso{5, 5}, Caso{6, 7}, Caso{10, 7}, Caso{11, 9}, Caso{0, 5}})
    EXPECT_EQ(EstrelasDaZona(c.zona), c.estrelas) << "zone " << c.zona;

  Carrega(Bloco(1));
  // Map numbers count from 1 and the list from 0, so map 2 is at(1).
  controle->mapaAtual = 2;
  Mapas& mapas = *Mapas::Compartilhado();
  mapas.mapas.at(1).estrelas = 1;
  controle->CompletaParteFinal(6);
  EXPECT_EQ(mapas.mapas.at(1).estrelas, 7);
  controle->CompletaParteFinal(3);
  EXPECT_EQ(mapas.mapas.at(1).estrelas, 7) << "a map's value never goes down";
  // The store holds one digit per map in list order; the second is map 2's 7, unchanged by the
  // poorer second landing.
  EXPECT_EQ(PlayerPrefs::GetString("MAPAS", "").substr(0, 3), "171");
  EXPECT_TRUE(menus->menuWin->activeSelf());
}

TEST(ZonaFinal, AVolumeNameThatIsNotADecimalNumberIsZoneZeroWithOneWarning) {
  struct Caso {
    const char* nome;
    bool valido;
    int numero;
  };
  for (const Caso c : {Caso{"11", true, 11}, Caso{"0", true, 0}, Caso{"7a", false, 0},
                       Caso{"", false, 0}, Caso{"Zona", false, 0}, Caso{"-", false, 0}}) {
    // Starting from -1 shows that the number is written on failure too: a refused name must leave
    // 0, not the caller's old value. Only the return value tells a real "0" from a refused name.
    int n = -1;
    EXPECT_EQ(NumeroDaZona(c.nome, n), c.valido) << c.nome;
    EXPECT_EQ(n, c.numero) << c.nome;
  }
}

TEST_F(CrowdFixture, ALandingOnAZoneNamedAmissWinsAsZeroAndWarnsOnce) {
  LogCapture log;
  // Must precede Carrega, which reads it while building the level; "Fim" is then the only landing
  // volume.
  comZonas = false;
  Carrega(Bloco(1));
  auto& zona = engine->CreateObject("Fim");
  zona.tag = "ParteFinal";
  auto& caixa = zona.AddComponent<BoxCollider>();
  caixa.isTrigger = true;
  UserControlThirdPerson& c = *corredores[0];
  c.OnTriggerEnter(caixa);
  // Clears the finished mark so that the second entry counts as a new landing; the warning must
  // still appear only once.
  c.completou = false;
  c.OnTriggerEnter(caixa);
  int avisos = 0;
  for (const auto& l : log.Lines()) avisos += l.find("'Fim' is not a decimal number") != std::string::npos;
  EXPECT_EQ(avisos, 1);
  EXPECT_TRUE(log.Contains("<<PLAYER>> CompletaPuloFinal num: 0"));
  EXPECT_EQ(controle->estrelasFinal, 5);
}

// Growth of the leader, step by step, against the rule: clamp(target − size, 2, 5) units per
// second, ending at the first step within 0.1 of the target, then jump power and air speed
// (size × 0.5 + 1) × 6.
TEST_F(CrowdFixture, TheLeaderGrowsAtTheClampedRateAndJumpsHarderForItsSize) {
  struct Caso {
    float alvo, potenciaNominal;
  };
  // Target 2 stays on the lower clamp throughout: 0.04 a step from 1 reaches 1.92 after 23 steps,
  // the first size past 1.9. Target 11 grows at 5 a second up to size 6, then slows to 2 a second
  // from size 9. The nominal powers are (2 × 0.5 + 1) × 6 = 12 and (11 × 0.5 + 1) × 6 = 39.
  for (const Caso caso : {Caso{2, 12}, Caso{11, 39}}) {
    SCOPED_TRACE(caso.alvo);
    Carrega(Bloco(1));
    UserControlThirdPerson& c = *corredores[0];
    Frames(20);
    // Records positionStay, the spot the loop below expects the runner to keep to within a
    // millimetre while it grows.
    c.SavePos();
    c.scaleTarget = caso.alvo;
    c.ScaleMe();
    float modelo = 1;
    int passos = 0;
    // The step limit keeps a growth that never ends from hanging the test.
    while (c.scaleMe && passos < 1000) {
      Frame();
      modelo += std::clamp(caso.alvo - modelo, 2.0f, 5.0f) * Time::fixedDeltaTime();
      ++passos;
      ASSERT_NEAR(c.puppetSizer->masterScale, modelo, 1e-3);
      EXPECT_LT(glm::distance(c.transform().position(), c.positionStay), 1e-3);
    }
    EXPECT_GE(modelo, caso.alvo - 0.1f);
    // Takes the last step back off: for target 2, 1.92 - 0.04 = 1.88, still short of 1.9.
    EXPECT_LT(modelo - std::clamp(caso.alvo - (modelo - 0.1f), 2.0f, 5.0f) * 0.02f,
              caso.alvo - 0.1f)
        << "growth stops at the first step that reaches it";
    EXPECT_FLOAT_EQ(c.characterMotor->jumpPower, (c.scaleActual * 0.5f + 1) * 6);
    EXPECT_FLOAT_EQ(c.characterMotor->airSpeed, c.characterMotor->jumpPower);
    // Growth may stop 0.1 short of the target, which costs 0.1 × 0.5 × 6 = 0.3 of power, so the
    // nominal value needs this tolerance.
    EXPECT_NEAR(c.characterMotor->jumpPower, caso.potenciaNominal, 0.6f);
    // The old engine must be gone before the next one is built; a plain assignment would construct
    // the new one while the old still lives. Runner and controller pointers are stale until the
    // next Carrega.
    engine.reset();
    engine = std::make_unique<Engine>();
  }
}

TEST_F(CrowdFixture, WaterLosesARunnerAndAnEmptyCrowdLosesTheLevel) {
  LogCapture log;
  Carrega({{{0, 0, 0}}, {{2, 0, 0}}});
  controle->IniciaJogo();
  auto& agua = engine->CreateObject("Lago");
  agua.tag = "Agua";
  auto& caixa = agua.AddComponent<BoxCollider>();
  caixa.isTrigger = true;
  corredores[0]->OnTriggerEnter(caixa);
  EXPECT_TRUE(corredores[0]->wasWater);
  EXPECT_EQ(controle->listaPlayers.size(), 1u);
  EXPECT_EQ(controle->quantosPerdidos, 1);
  EXPECT_FALSE(controle->perdeu());
  EXPECT_TRUE(log.Contains("<< REMOVE >> :: Jogador0 Perdidos: 1"));
  corredores[1]->OnTriggerEnter(caixa);
  EXPECT_TRUE(controle->perdeu());
  EXPECT_TRUE(menus->menuLose->activeSelf());
  // 200 frames are 4 s at the crowd's speed and 3.3 s at normal speed, past the delay either way.
  Frames(200);  // 3 s later the lost runners are gone
  EXPECT_TRUE(engine->FindObjectsOfType<UserControlThirdPerson>().empty());
}

TEST_F(CrowdFixture, TheLinhaVolumeOfTheMarkerWakesAWaitingRunnerIntoTheCrowd) {
  // The "Linha" volume reaches 1.5 m ahead of the marker's origin, so a runner at z 9 starts
  // outside it and is woken only once the volume gets there.
  Carrega({{{0, 0, 0}}, {{1, 0, 0}}, {{0, 0, 9}, true}});
  UserControlThirdPerson& parado = *corredores[2];
  EXPECT_EQ(parado.puppet->mode, PuppetMode::disabled);
  controle->IniciaJogo();
  ASSERT_TRUE(Ate([&] { return !parado.espera; }, 5));
  EXPECT_TRUE(parado.playing);
  EXPECT_EQ(parado.puppet->mode, PuppetMode::active);
  ASSERT_EQ(controle->listaPlayers.size(), 3u);
  EXPECT_EQ(controle->listaPlayers.back().Get(), &parado) << "appended as it wakes";
  Frames(2);
  EXPECT_EQ(menus->textCounter->text, "x3");
  EXPECT_GT(menus->linhaPath->fillAmount, 0.0f);
}

TEST_F(CrowdFixture, ARunnersColourEasesBackAfterAFlashAndToANewColour) {
  // The easing rests once the colour is there: a flash on a settled colour, or a new colour to
  // use, must start it again.
  Carrega({{{0, 0, 0}}});
  UserControlThirdPerson& r = *corredores[0];
  auto cor = [&] { return vec3(r.mesh.back()->material()->color); };
  Frames(2);
  EXPECT_EQ(cor(), vec3(r.colorNormal));
  r.Near(1);
  EXPECT_EQ(cor(), vec3(r.colorNear));
  Frames(2);
  EXPECT_NE(cor(), vec3(r.colorNear));
  EXPECT_NE(cor(), vec3(r.colorNormal));
  // 600 frames are 12 s. The comparison is exact, so the easing has to land on the target colour,
  // not just come near it.
  Frames(600);
  EXPECT_EQ(cor(), vec3(r.colorNormal));
  // Only the field changes and no method is called: the runner has to notice the new target in its
  // own update.
  r.colorUse = r.colorWait;
  Frames(2);
  EXPECT_NE(cor(), vec3(r.colorNormal));
  Frames(600);
  EXPECT_EQ(cor(), vec3(r.colorWait));
}

TEST_F(CrowdFixture, PauseStopsTheGameAndResumeBringsBackTheCrowdsSpeed) {
  Carrega(Bloco(1));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.2f);
  menus->ButtonPause();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(menus->menuPause->activeSelf());
  menus->ButtonResume();
  // Resume must return to the crowd's 1.2, not to the engine's normal 1.
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.2f);
  EXPECT_FALSE(menus->menuPause->activeSelf());
}

// LeftShift swaps the gait and End stops and restarts the game, both only in development
// mode: a player's keyboard changes nothing.
TEST_F(CrowdFixture, TheGaitAndPauseKeysAnswerOnlyInDevelopmentMode) {
  struct Caso {
    bool dev, walkByDefault, shift;
    float passo;      // length of the runner's move
    bool endParaJogo;  // End stops the game
  };
  // In development mode LeftShift inverts walkByDefault, so both together run at full length 1;
  // outside it walkByDefault alone decides.
  const Caso casos[] = {
      {false, false, true, 1.0f, false}, {false, true, true, 0.5f, false},
      {true, false, false, 1.0f, true},  {true, false, true, 0.5f, true},
      {true, true, false, 0.5f, true},   {true, true, true, 1.0f, true},
  };
  Carrega(Bloco(1));
  menus->BotaoStart();
  UserControlThirdPerson& r = *corredores[0];
  for (const Caso& c : casos) {
    Application::SetDevelopmentMode(c.dev);
    r.walkByDefault = c.walkByDefault;
    // Input is begun by hand because Frame() would begin a new input frame after the keys were
    // injected.
    Input::BeginFrame(kFrame);
    if (c.shift) Input::State().InjectKeyDown("LeftShift");
    Input::State().InjectKeyDown("End");
    engine->Frame(kFrame);
    EXPECT_NEAR(glm::length(r.state.move), c.passo, 1e-4f)
        << "dev " << c.dev << " walk " << c.walkByDefault << " shift " << c.shift;
    EXPECT_EQ(Time::timeScale() == 0.0f, c.endParaJogo) << "dev " << c.dev;
    Input::BeginFrame(kFrame);
    Input::State().InjectKeyUp("LeftShift");
    Input::State().InjectKeyUp("End");
    // Follows the release above, so End counts as a fresh press.
    if (c.endParaJogo) Input::State().InjectKeyDown("End");  // End again: back to 1.2
    engine->Frame(kFrame);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.2f);
    Input::BeginFrame(kFrame);
    Input::State().InjectKeyUp("End");
    engine->Frame(kFrame);
  }
  // Development mode is global and TearDown leaves it alone, so left on it would reach later
  // tests.
  Application::SetDevelopmentMode(false);
}

TEST_F(CrowdFixture, OptionsReachEveryRunnerAtOnceWaitingOnesToo) {
  Carrega({{{0, 0, 0}}, {{2, 0, 0}}, {{0, 0, 8}, true}});
  for (auto* c : corredores) EXPECT_FALSE(c->blobShadow->activeSelf());
  GameManager::useBlobShadow = true;
  GameManager::useOutline = false;
  // Setting the flags alone changes no runner; this call passes them on, also to the waiting
  // runner, which is not in listaPlayers.
  controle->UpdateOptions();
  for (auto* c : corredores) {
    EXPECT_TRUE(c->blobShadow->activeSelf()) << c->raiz().name;
    EXPECT_EQ(c->mesh.front()->material()->look, Look::simple);
  }
  // Changing the look must not cost the waiting runner its waiting colour.
  EXPECT_EQ(vec3(corredores[2]->mesh.front()->material()->color), vec3(corredores[2]->colorWait));
}

}  // namespace
}  // namespace hop::test
