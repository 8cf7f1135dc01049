#pragma once
// A throwaway assets/ folder with tiny map scenes (a controller and its InfoSave, no body),
// the real catalogue and texts, and a fresh in-memory store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/prefs/PrefStore.h"
#include "solo/Controle.h"
#include "state/Mapas.h"
#include "support/TempAssets.h"

namespace hop::test {

struct SoloFixture : ::testing::Test {
  TempAssets assets;
  std::filesystem::path root = assets.path();
  std::unique_ptr<Engine> engine;

  void SetUp() override {
    assets.CopyShipped({"catalogues", "Languages"});
    Write(
        "scenes/build.json",
        R"({"scenes": ["scenes/s0.json", "scenes/m1.json", "scenes/m2.json", "scenes/m3.json"]})");
    Write("scenes/s0.json", R"({"objects": []})");
    for (int i = 1; i <= 3; ++i)
      Write(
          "scenes/m" + std::to_string(i) + ".json",
          R"({"objects": [{"name": "Controle", "components": [{"type": "Controle"}, {"type": "InfoSave"}]}]})");
    PlayerPrefs::OpenInMemory();
    engine = std::make_unique<Engine>();
    ASSERT_TRUE(engine->LoadBuild());
  }
  void TearDown() override {
    engine.reset();
    PlayerPrefs::Close();
  }
  void Write(const std::string& path, const std::string& text) const { assets.Write(path, text); }

  // Loads map `n` and runs its first frame (the controller starts).
  Controle& Mapa(int n) {
    EXPECT_TRUE(engine->LoadSceneNow(n));
    engine->Frame(1.0f / 60);
    Controle* c = engine->FindObjectOfType<Controle>();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  void RunSeconds(float s, float fps = 60) {
    engine->RunFrames(static_cast<int>(s * fps + 0.5f), fps);
  }
  [[nodiscard]] static const MapaInfo& Entrada(int mapa) {
    return Mapas::Compartilhado()->mapas.at(mapa - 1);
  }
};

}  // namespace hop::test
