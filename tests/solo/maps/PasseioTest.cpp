// Random taps on every shipped solo map, as a restless player gives them, for a stretch of game
// time: the character must never sit in one state for more than 20 s while taps keep coming,
// never leave the map, and never leave the camera's view.
//
//   HOP_PASSEIO_SEGUNDOS  game seconds per map and seed (default 40)
//   HOP_PASSEIO_SEEDS     comma-separated seeds (default 1)
//
// Each run prints its game seconds, wall seconds and real-time factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "menus/MenuMain.h"
#include "services/GoogleAds.h"
#include "solo/Controle.h"

namespace hop::test {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kLargura = 540, kAltura = 960;
constexpr float kParadoMaximo = 20;  // seconds in one state while taps keep coming

float SegundosPorMapa() {
  const char* s = std::getenv("HOP_PASSEIO_SEGUNDOS");
  return s ? std::max(1.0f, std::strtof(s, nullptr)) : 40.0f;
}

std::vector<unsigned> Seeds() {
  std::vector<unsigned> seeds;
  const char* s = std::getenv("HOP_PASSEIO_SEEDS");
  std::stringstream in(s ? s : "1");
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) seeds.push_back(static_cast<unsigned>(std::stoul(item)));
  return seeds;
}

std::string Nome(Controle::Estado e) {
  const auto& nomes = EnumTraits<Controle::Estado>::Names();
  const auto i = static_cast<size_t>(e);
  return i < nomes.size() ? nomes[i] : std::to_string(i);
}

class PasseioTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    Assets::SetRoot((std::filesystem::path(HOP_SOURCE_DIR) / "assets").string());
    PlayerPrefs::OpenInMemory();
    engine = std::make_unique<Engine>();
    Input::SetScreenSize(kLargura, kAltura);
    if (RenderSystem* r = RenderSystem::Get()) r->SetScreenSize({kLargura, kAltura});
    ASSERT_TRUE(engine->LoadBuild()) << engine->lastError();
  }
  void TearDown() override {
    engine.reset();
    Time::SetTimeScale(1);
    PlayerPrefs::Close();
    Assets::ResetRoot();
  }

  // The map afresh; the interstitial a player closes between long runs is left out, so the
  // random taps meet only the map.
  Controle* Carrega(int mapa) {
    EXPECT_TRUE(engine->LoadSceneNow(mapa)) << engine->lastError();
    if (GoogleAds* anuncios = engine->FindObjectOfType<GoogleAds>()) anuncios->tempo_minimo = 1e9f;
    Input::BeginFrame(kFrame);
    engine->Frame(kFrame);
    // The map opens under its main menu, which holds the run: play.
    if (MenuMain* menu = engine->FindObjectOfType<MenuMain>()) menu->BotaoJogar();
    return engine->FindObjectOfType<Controle>();
  }

  std::unique_ptr<Engine> engine;
};

// The map's extent: the camera's box corners, widened by what a throw may carry past them.
struct Limites {
  vec3 min{-1e9f}, max{1e9f};
  [[nodiscard]] bool Dentro(vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

Limites LimitesDoMapa(Engine& engine) {
  Limites l;
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  for (GameObject* o : engine.Objects()) {
    if (o->name == "CameraMinimo") a = o;
    if (o->name == "CameraMaximo") b = o;
  }
  if (!a || !b) return l;
  const vec3 lo = glm::min(a->transform().position(), b->transform().position());
  const vec3 hi = glm::max(a->transform().position(), b->transform().position());
  // Below the pits' floor a body is lost; sideways and above, the deadly volume and the
  // death by distance leave room for a throw.
  l.min = {lo.x - 30, -17, -1e9f};
  l.max = {hi.x + 30, hi.y + 40, 1e9f};
  return l;
}

TEST_P(PasseioTest, RandomTapsNeverStallNorLoseTheCharacter) {
  const int mapa = GetParam();
  const float duracao = SegundosPorMapa();
  // A failed check ends its seed's run; the other seeds still run.
  auto umaSeed = [&](unsigned seed) {
    // Each seed starts afresh: no finger left down by the last one's final tap.
    Input::State() = InputState{};
    Input::SetScreenSize(kLargura, kAltura);
    Random::Seed(seed);
    std::mt19937 rng(seed * 7919u + static_cast<unsigned>(mapa));
    std::uniform_real_distribution<float> intervalo(0.15f, 2.5f), lado(0, 1),
        altura(0.15f, 0.8f);
    Controle* ctl = Carrega(mapa);
    ASSERT_NE(ctl, nullptr);
    const Limites limites = LimitesDoMapa(*engine);

    const auto inicio = std::chrono::steady_clock::now();
    float t = 0, proximoToque = intervalo(rng), desde = 0, maiorParado = 0, fimDesde = -1;
    int toques = 0, completos = 0, mortes = 0;
    Controle::Estado estado = ctl->estado;
    bool soltar = false;
    vec2 ponto{0};
    while (t < duracao) {
      Input::BeginFrame(kFrame);
      if (soltar) {
        Input::InjectPointerUp(ponto.x, ponto.y);
        soltar = false;
      } else if (t >= proximoToque && ctl->modoJogo != Controle::ModoJogo::finalizando) {
        ponto = {lado(rng) * kLargura, altura(rng) * kAltura};
        Input::InjectPointerDown(ponto.x, ponto.y);
        soltar = true;
        ++toques;
        proximoToque = t + intervalo(rng);
      }
      engine->Frame(kFrame);
      t += kFrame;
      ASSERT_EQ(engine->activeSceneIndex(), mapa) << "left the map at " << t << " s";

      if (ctl->estado != estado) {
        if (ctl->estado == Controle::Estado::morto) ++mortes;
        estado = ctl->estado;
        desde = t;
      }
      // A finished map is played again, as the summary's retry button does.
      if (ctl->modoJogo == Controle::ModoJogo::finalizando &&
          ctl->estado == Controle::Estado::comemorando) {
        if (fimDesde < 0) fimDesde = t;
        if (t - fimDesde > 4) {
          ++completos;
          ctl = Carrega(mapa);
          ASSERT_NE(ctl, nullptr);
          estado = ctl->estado;
          desde = t;
          fimDesde = -1;
        }
        continue;
      }
      maiorParado = std::max(maiorParado, t - desde);
      ASSERT_LE(t - desde, kParadoMaximo)
          << "stuck in " << Nome(estado) << " since " << desde << " s, taps keep coming";
      // A body that left the map by any route dies of it; until the respawn takes it back, it is
      // not lost.
      if (!ctl->corpo || ctl->estado == Controle::Estado::morto) continue;
      const vec3 p = ctl->corpo->position();
      ASSERT_TRUE(limites.Dentro(p)) << "lost at (" << p.x << ", " << p.y << ") at " << t
                                     << " s, state " << Nome(estado);
      // The camera keeps the pelvis on screen (after its first half second).
      if (t > 0.5f && ctl->pelvis) {
        if (Camera* cam = Camera::main()) {
          const vec3 s = cam->WorldToScreenPoint(ctl->pelvis->position());
          ASSERT_TRUE(s.z > 0 && s.x >= 0 && s.x <= kLargura && s.y >= 0 && s.y <= kAltura)
              << "off screen at (" << s.x << ", " << s.y << ") at " << t << " s, state "
              << Nome(estado);
        }
      }
    }
    const double parede =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    std::cout << "map " << mapa << " seed " << seed << ": " << duracao << " game s in " << parede
              << " wall s (x" << (parede > 0 ? duracao / parede : 0) << "), " << toques
              << " taps, " << mortes << " deaths, " << completos << " finished, longest in one "
              << "state " << maiorParado << " s" << std::endl;
  };
  for (const unsigned seed : Seeds()) {
    SCOPED_TRACE("map " + std::to_string(mapa) + " seed " + std::to_string(seed));
    umaSeed(seed);
  }
}

INSTANTIATE_TEST_SUITE_P(Mapas, PasseioTest, ::testing::Range(1, 13),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "map" + std::to_string(i.param);
                         });

}  // namespace
}  // namespace hop::test
