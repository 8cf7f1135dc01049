#pragma once
// A shipped map with the shipped character, as a player has it: the game's own assets, a fresh
// in-memory store, a 540 x 960 portrait screen and 60 rendered frames a second over the 50 Hz
// physics step, so that frames and physics steps do not line up.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PrefStore.h"
#include "services/GoogleAds.h"
#include "menus/MenuMain.h"
#include "solo/Controle.h"

namespace hop::test {

struct MapaRealFixture : ::testing::Test {
  static constexpr float kFrame = 1.0f / 60;
  static constexpr float kLargura = 540, kAltura = 960;
  std::unique_ptr<Engine> engine;
  Controle* ctl = nullptr;

  void SetUp() override {
    Assets::SetRoot((std::filesystem::path(HOP_SOURCE_DIR) / "assets").string());
    PlayerPrefs::OpenInMemory();
    Random::Seed(7);
    engine = std::make_unique<Engine>();
    Input::SetScreenSize(static_cast<int>(kLargura), static_cast<int>(kAltura));
    ASSERT_TRUE(engine->LoadBuild()) << engine->lastError();
  }
  void TearDown() override {
    engine.reset();
    Time::SetTimeScale(1);
    PlayerPrefs::Close();
    Assets::ResetRoot();
  }

  // Loads map `n` and runs until the character stands ready (the opening turn is over).
  Controle& Mapa(int n) {
    EXPECT_TRUE(engine->LoadSceneNow(n)) << engine->lastError();
    Passo();
    ctl = engine->FindObjectOfType<Controle>();
    EXPECT_NE(ctl, nullptr);
    // The map opens under its main menu, which holds the run: play.
    if (MenuMain* menu = engine->FindObjectOfType<MenuMain>()) menu->BotaoJogar();
    // Runs here are played one after another: no interstitial between them.
    if (GoogleAds* anuncios = engine->FindObjectOfType<GoogleAds>()) anuncios->tempo_minimo = 1e9f;
    Segundos(0.3f);
    Ate([&] { return ctl->estado == Controle::Estado::pronto; }, 600);
    return *ctl;
  }

  void Passo(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Input::BeginFrame(kFrame);
      engine->Frame(kFrame);
    }
  }
  void Segundos(float s) { Passo(static_cast<int>(s * 60 + 0.5f)); }
  // A tap (down this frame, up the next) on the right or left half, below the HUD.
  void Toque(int lado) {
    const float x = lado > 0 ? kLargura * 0.75f : kLargura * 0.25f;
    Input::BeginFrame(kFrame);
    Input::InjectPointerDown(x, kAltura * 0.5f);
    engine->Frame(kFrame);
    Input::BeginFrame(kFrame);
    Input::InjectPointerUp(x, kAltura * 0.5f);
    engine->Frame(kFrame);
  }
  // Runs frames until `feito` holds, at most `limite`; the frames run.
  int Ate(const std::function<bool()>& feito, int limite = 600) {
    int n = 0;
    while (!feito() && n < limite) Passo(), ++n;
    return n;
  }
  int Ate(Controle::Estado e, int limite = 600) {
    return Ate([&] { return ctl->estado == e; }, limite);
  }

  // Map 5 from its start to the first hand on the bar: the turn, the first gap, the jump.
  void PenduraNaBarraDoMapa5() {
    auto pronto = [&] { return ctl->estado == Controle::Estado::pronto && ctl->alinhado; };
    Mapa(5);
    Toque(1);
    Ate(pronto);
    Toque(1);  // the first gap
    Ate([&] { return ctl->totalPulos >= 1; }, 300);
    Ate(pronto, 600);
    Toque(1);  // for the bar
    Ate(Controle::Estado::pendurado, 360);
    ASSERT_EQ(ctl->estado, Controle::Estado::pendurado);
  }

  [[nodiscard]] vec3 Corpo() const { return ctl->corpo->position(); }
  [[nodiscard]] vec3 Pelvis() const { return ctl->pelvis->position(); }
};

}  // namespace hop::test
