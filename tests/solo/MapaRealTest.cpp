// The mechanics on the shipped character, on the shipped maps, at human timing: 60 rendered
// frames a second over 50 physics steps, taps landing on any frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "MapaRealFixture.h"
#include "menus/Menus.h"
#include "platform/anim/Animator.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Space.h"
#include "platform/audio/AudioSource.h"
#include "platform/puppet/Puppet.h"

namespace hop::test {
namespace {

using Estado = Controle::Estado;

// Map 1's tutorial waits under its main menu, whose buttons it would show through, and
// appears once Play closes the menu.
TEST_F(MapaRealFixture, TheTutorialShowsOnlyOnceTheMainMenuCloses) {
  ASSERT_TRUE(engine->LoadSceneNow(1)) << engine->lastError();
  Segundos(0.5f);
  ctl = engine->FindObjectOfType<Controle>();
  ASSERT_TRUE(ctl && ctl->menus && ctl->menus->menuTutorial1);
  GameObject& tutorial = *ctl->menus->menuTutorial1;
  EXPECT_EQ(ctl->tutorialAtivo, 1);
  EXPECT_FALSE(tutorial.activeSelf());
  engine->FindObjectOfType<MenuMain>()->BotaoJogar();
  Passo();
  EXPECT_TRUE(tutorial.activeSelf());
}

// One jump of each kind on the shipped maps (and the drop from the bar), tapped at many moments
// of the ready state (of the hang) before
// it: every one lands where it should, and the character stands ready there with no fall.
struct Salto {
  const char* nome;
  int mapa;
  int antes;      // jumps made before the one timed, each tapped as soon as the body is ready
  bool degrau;    // the timed tap climbs the step the run stopped at
  float xMin, xMax, y;  // where the body stands afterwards (x range, ground height)
  float espalha;        // how far apart the landings may lie
  float deBe;           // s from the touch-down to ready, at most: a landing on its feet
  bool barra = false;   // the timed tap lets go of the bar the jump before it caught
};

TEST_F(MapaRealFixture, AJumpOfEachKindTappedAtAnyMomentOfTheReadyStateLands) {
  const Salto saltos[] = {
      // map 1's first gap, level: the next column runs from 5.2 to 9
      {"flat gap", 1, 0, false, 5.6f, 8.8f, 0.0f, 0.1f, 1.2f},
      // map 2: off the top island's end, 5 m down onto the middle island (7 to 22)
      {"down", 2, 1, false, 7.5f, 21.5f, 3.0f, 0.3f, 1.2f},
      // map 11: the run stops at the first step (3 to 8, 0.79 m high); the tap climbs it
      {"up a step", 11, 0, true, 3.1f, 7.8f, 0.79f, 0.3f, 1.6f},
      // map 2: the blue pad at the run's edge throws it over the spikes (to 0.9) onto the island
      {"off the jump pad", 2, 0, false, 1.2f, 6.8f, 8.0f, 0.3f, 1.2f},
      // map 4: off the column onto the rubber, thrown up onto the high ground (20 to 34, 6.5)
      {"off the rubber", 4, 1, false, 20.2f, 33.8f, 6.5f, 0.6f, 1.2f},
      // map 5: hanging from the bar (10.8 to 12.6), let go at any moment of the swing, down
      // onto the shore (9.9 to 23, 1 m below the start) short of the lift (19.6); the swing
      // sends it on at its own pace, so the landings spread over metres
      {"drop from the bar", 5, 1, false, 9.9f, 19.5f, -1.0f, 5.0f, 1.2f, true},
  };
  auto pronto = [&] { return ctl->estado == Estado::pronto && ctl->alinhado; };
  for (const Salto& s : saltos) {
    SCOPED_TRACE(s.nome);
    std::vector<float> pousos;
    for (int k = 0; k < 20; ++k) {
      const float atraso = 0.05f * static_cast<float>(k) + 0.013f * static_cast<float>(k % 3);
      Mapa(s.mapa);
      Toque(1);  // face the right
      Ate(pronto);
      for (int i = 0; i < s.antes; ++i) {
        Toque(1);
        Ate([&] { return ctl->totalPulos > i; }, 6 * 60);
        Ate(pronto, 15 * 60);
      }
      if (s.degrau) {
        Toque(1);  // run to the step
        Ate([&] { return ctl->degrauFrente && pronto(); }, 8 * 60);
        ASSERT_TRUE(ctl->degrauFrente);
      }
      ASSERT_TRUE(pronto()) << EstadoNome(ctl->estado);
      if (s.barra) {
        Toque(1);  // for the bar
        Ate(Estado::pendurado, 6 * 60);
        ASSERT_EQ(ctl->estado, Estado::pendurado);
      }
      const int pulos = ctl->totalPulos;
      Segundos(atraso);
      Toque(1);
      if (s.barra) {
        Ate([&] { return ctl->estado != Estado::pendurado; }, 60);
        EXPECT_EQ(ctl->estado, Estado::caindo) << "let go " << atraso << " s after catching";
      } else if (s.degrau) {
        Ate(Estado::degrau, 60);
        EXPECT_EQ(ctl->estado, Estado::degrau) << "tapped " << atraso << " s after ready";
      } else {
        Ate([&] { return ctl->totalPulos > pulos; }, 6 * 60);
        EXPECT_GT(ctl->totalPulos, pulos) << "tapped " << atraso << " s after ready";
      }
      // From the last touch-down (after the flight, or the throw's) to ready.
      int quadro = 0, pouso = 0;
      bool noAr = false;
      Ate([&] {
        ++quadro;
        if (!ctl->grounded) noAr = true;
        if (noAr && ctl->grounded) noAr = false, pouso = quadro;
        return ctl->estado == Estado::pronto && ctl->grounded;
      }, 15 * 60);
      EXPECT_LE(static_cast<float>(quadro - pouso) / 60, s.deBe) << "tapped " << atraso;
      Segundos(1.0f);  // it stays where it landed
      EXPECT_EQ(ctl->estado, Estado::pronto) << "tapped " << atraso << " s after ready";
      EXPECT_EQ(ctl->totalQuedas, 0) << atraso;
      EXPECT_NEAR(Corpo().y, s.y, 0.1f) << atraso;
      EXPECT_GT(Pelvis().y - Corpo().y, 0.7f) << atraso;  // on its feet
      EXPECT_GT(Corpo().x, s.xMin) << atraso;
      EXPECT_LT(Corpo().x, s.xMax) << atraso;
      pousos.push_back(Corpo().x);
    }
    const auto [menor, maior] = std::minmax_element(pousos.begin(), pousos.end());
    EXPECT_LT(*maior - *menor, s.espalha) << *menor << " to " << *maior;
  }
}

// What held the character for ever, on the shipped maps with the shipped character: each state
// has a way out that a tap or a timer reaches.

// A tap that cancels the jump as it begins and another 6 to 10 frames later: the character
// never stays in the jump with no jump running; it is ready again and the next tap acts.
TEST_F(MapaRealFixture, ACancelThenATapNeverFreezesTheJump) {
  for (const int depois : {6, 8, 10}) {
    Mapa(1);
    Toque(1);
    Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
    Toque(1);
    Ate(Estado::pulando, 300);
    ASSERT_EQ(ctl->estado, Estado::pulando);
    Toque(1);  // cancels
    Passo(depois);
    Toque(1);
    int presoNoPulo = 0;
    for (int i = 0; i < 8 * 60 && ctl->estado != Estado::pronto; ++i) {
      Passo();
      presoNoPulo = ctl->estado == Estado::pulando && !ctl->pulando ? presoNoPulo + 1 : 0;
      ASSERT_LT(presoNoPulo, 120) << "a jump with no jump running, " << depois << " frames";
    }
    ASSERT_EQ(ctl->estado, Estado::pronto) << depois << " frames";
    Segundos(0.5f);
    const vec3 antes = Corpo();
    Toque(1);
    Segundos(1.5f);
    EXPECT_GT(glm::distance(Corpo(), antes) + static_cast<float>(ctl->totalQuedas), 0.5f)
        << "the next tap did nothing, " << depois << " frames";
  }
}

// Knocked over in the run-up (a blow from behind as it runs to the edge), the body lies, gets
// up and stands ready, and the next tap acts: the run it was on does not hold the lying body in
// its running animation.
TEST_F(MapaRealFixture, KnockedOverInTheRunUpItGetsUpAndTheNextTapActs) {
  Mapa(1);
  Toque(1);
  Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
  Toque(1);
  Ate(Estado::correndo, 120);
  ASSERT_EQ(ctl->estado, Estado::correndo);
  Passo(3);
  for (Rigidbody* parte : ctl->puppet->muscleBodies())
    parte->SetVelocity(parte->velocity() + vec3(-3, 4, 0));
  Ate(Estado::caindo, 30);
  ASSERT_EQ(ctl->estado, Estado::caindo);
  const int prontoEm = Ate(Estado::pronto, 8 * 60);
  ASSERT_EQ(ctl->estado, Estado::pronto) << "still " << EstadoNome(ctl->estado);
  EXPECT_LE(prontoEm, 5 * 60);
  EXPECT_NE(ctl->animator->state, "Run");
  Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
  const vec3 antes = Corpo();
  Toque(1);
  Segundos(1.5f);
  EXPECT_GT(glm::distance(Corpo(), antes) + static_cast<float>(ctl->totalQuedas), 0.5f);
}

// Drowned in map 3's first pool, the character respawns standing at the checkpoint, ready
// within about a second and a half of the respawn, and the next taps run and jump again.
TEST_F(MapaRealFixture, AfterDrowningTheNextTapRunsAndJumps) {
  Mapa(3);
  Toque(1);  // face the right
  Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
  const vec3 checkpoint = ctl->posicaoCheckPoint;
  ctl->puppet->Teleport(vec3(4.1f, -4.5f, 7.8f), EulerDegrees(0, 90, 0), true);
  Ate([&] { return ctl->totalQuedas == 1; }, 60);
  ASSERT_EQ(ctl->totalQuedas, 1);
  Ate([&] { return ctl->modoJogo == Controle::ModoJogo::jumper; }, 120);
  const int prontoEm = Ate(Estado::pronto, 300);
  EXPECT_LE(prontoEm, 90) << "ready " << prontoEm << " frames after the respawn";
  EXPECT_LT(glm::distance(vec2(Corpo().x, Corpo().z), vec2(checkpoint.x, checkpoint.z)), 0.6f);
  EXPECT_GT(Pelvis().y - Corpo().y, 0.7f);  // on its feet
  Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
  const float x0 = Corpo().x;
  Toque(1);  // it faces right: run and jump
  Ate([&] { return ctl->totalPulos >= 1; }, 240);
  EXPECT_EQ(ctl->totalPulos, 1);
  EXPECT_GT(Corpo().x, x0 + 1.5f);
}

// Map 5's bar: the jump catches it, a tap lets go over the shore, the body stands ready again
// (the drop is a limp fall and a get-up), and the next tap runs: it does not run on the spot.
TEST_F(MapaRealFixture, LettingGoOfTheBarTheNextTapRuns) {
  auto pronto = [&] { return ctl->estado == Estado::pronto && ctl->alinhado; };
  PenduraNaBarraDoMapa5();
  ASSERT_EQ(ctl->estado, Estado::pendurado);
  Segundos(0.8f);
  Toque(1);  // let go
  const int prontoEm = Ate(pronto, 15 * 60);
  ASSERT_TRUE(pronto()) << EstadoNome(ctl->estado);
  EXPECT_LE(prontoEm, 6 * 60);
  EXPECT_EQ(ctl->totalQuedas, 0);
  const float x0 = Corpo().x;
  Toque(1);
  Segundos(1.0f);
  EXPECT_GT(Corpo().x, x0 + 1.5f) << "runs on the spot";
}

// Thrown or fallen past the map by any route (here: far under the pits, and high above the
// map), the body dies and respawns standing at the checkpoint.
TEST_F(MapaRealFixture, ABodyOutOfTheMapDiesAndRespawns) {
  for (const vec3 longe : {vec3(12, -40, 7.8f), vec3(12, 500, 7.8f), vec3(-200, 3, 7.8f)}) {
    Mapa(1);
    ctl->puppet->Teleport(longe, EulerDegrees(0, 90, 0), true);
    Ate([&] { return ctl->totalQuedas == 1; }, 30);
    ASSERT_EQ(ctl->totalQuedas, 1) << longe.y;
    Ate(Estado::pronto, 400);
    EXPECT_EQ(ctl->estado, Estado::pronto) << longe.y;
    EXPECT_LT(std::abs(Corpo().x - ctl->posicaoCheckPoint.x), 0.6f) << longe.y;
    EXPECT_GT(Pelvis().y - Corpo().y, 0.7f) << longe.y;
  }
}

// Respawned at map 6's checkpoint (between the spikes and the rubber), the character stands
// there with no input and does not walk into the spikes.
TEST_F(MapaRealFixture, RespawnedAtTheCheckpointItStaysPut) {
  Mapa(6);
  ctl->PegouCheckpoint(vec3(14.5f, 0.7f, 7.8f));  // the map's checkpoint pickup
  ctl->ReiniciaMapa();
  Segundos(12);
  EXPECT_EQ(ctl->totalQuedas, 1);
  EXPECT_EQ(ctl->estado, Estado::pronto);
  EXPECT_NEAR(Corpo().x, 14.5f, 0.6f);
}

// Map 3, the first jump and no input after it: the body stays where it landed, short of the
// second pool.
TEST_F(MapaRealFixture, AfterItsFirstLandingTheBodyStaysOutOfThePool) {
  Mapa(3);
  Toque(1);
  Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
  Toque(1);
  Ate([&] { return ctl->totalPulos >= 1; }, 300);
  Ate(Estado::pronto, 400);
  const float x = Corpo().x;
  Segundos(6);
  EXPECT_EQ(ctl->totalQuedas, 0);
  EXPECT_EQ(ctl->estado, Estado::pronto);
  EXPECT_NEAR(Corpo().x, x, 0.2f);
}

// Map 4: the jump lands on the rubber, whose throw carries the whole body, whatever its
// balance was doing, up onto the high ground, where it stands again.
TEST_F(MapaRealFixture, TheRubberThrowsTheBodyOntoTheHighGround) {
  Mapa(4);
  Toque(1);
  Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
  Toque(1);
  Ate([&] { return ctl->totalPulos >= 1; }, 300);
  Ate(Estado::pronto, 400);
  Segundos(0.3f);
  Toque(1);  // onto the rubber
  float maisAlto = 0;
  for (int i = 0; i < 12 * 60 && !(ctl->estado == Estado::pronto && Corpo().x > 20); ++i) {
    Passo();
    maisAlto = std::max(maisAlto, Pelvis().y);
  }
  EXPECT_GT(maisAlto, 9.0f);  // thrown well above the high ground (6.5)
  EXPECT_EQ(ctl->estado, Estado::pronto);
  EXPECT_GT(Corpo().x, 20.0f);
  EXPECT_NEAR(Corpo().y, 6.5f, 0.1f);
  EXPECT_GT(Pelvis().y - Corpo().y, 0.7f);
  EXPECT_EQ(ctl->totalQuedas, 0);
}

// Map 11's first step: the run stops at it, a tap climbs it, and the body stands on its top,
// whatever the physics step's effort (a body pushed into its ground sank deeper with fewer
// substeps).
TEST_F(MapaRealFixture, TheStepClimbLiftsTheBodyOntoTheStep) {
  const std::pair<int, int> esforcos[] = {{4, 6}, {3, 6}, {2, 8}};  // substeps, iterations
  for (const auto& [substeps, iteracoes] : esforcos) {
    SCOPED_TRACE(testing::Message() << substeps << " substeps x " << iteracoes);
    Mapa(11);
    PhysicsWorld::Get()->space().SetStepEffort(substeps, iteracoes);
    Toque(1);
    Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
    Toque(1);
    Ate([&] { return ctl->degrauFrente && ctl->estado == Estado::pronto; }, 480);
    ASSERT_TRUE(ctl->degrauFrente);
    Segundos(0.3f);
    Toque(1);
    Ate(Estado::degrau, 120);
    ASSERT_EQ(ctl->estado, Estado::degrau);
    Ate(Estado::pronto, 300);
    Segundos(1);
    EXPECT_EQ(ctl->estado, Estado::pronto);
    EXPECT_NEAR(Corpo().y, 0.79f, 0.02f);  // on the step's top
    EXPECT_GT(Corpo().x, 3.1f);            // past its front edge
    EXPECT_GT(Pelvis().y - Corpo().y, 0.7f);
  }
}

// The shipped character's body sounds: footsteps from the running clip's events, the jump, the
// landing, and in water the splash and the death.
TEST_F(MapaRealFixture, TheBodyIsHeardRunningJumpingLandingAndDrowning) {
  std::set<std::string> ouvidos;
  auto escuta = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      Passo();
      for (AudioSource* a : ctl->player->GetComponentsInChildren<AudioSource>())
        if (a->isPlaying()) ouvidos.insert(a->clip.substr(0, a->clip.find('_')));
    }
  };
  Mapa(3);
  Toque(1);
  Ate([&] { return ctl->estado == Estado::pronto && ctl->alinhado; });
  Toque(1);
  escuta(240);  // run, jump, land
  for (const char* som : {"step", "jump", "land"}) EXPECT_TRUE(ouvidos.count(som)) << som;
  ctl->puppet->Teleport(vec3(9.9f, -4.5f, 7.8f), EulerDegrees(0, 90, 0), true);  // the pool
  escuta(30);
  for (const char* som : {"splash", "fail"}) EXPECT_TRUE(ouvidos.count(som)) << som;
}

}  // namespace
}  // namespace hop::test
