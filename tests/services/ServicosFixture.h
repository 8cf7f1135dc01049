#pragma once
// A headless engine for the services: a temporary assets folder and data folder, an empty
// in-memory preference store, a fresh input state and a portrait screen. Frames are 1/60 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/ServiceFolders.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "support/TempFolder.h"

namespace hop {

class ServicosFixture : public testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    pasta_ = pastaDoTeste_.path();
    std::filesystem::create_directories(pasta_ / "assets");
    std::filesystem::create_directories(pasta_ / "dados");
    raizAnterior_ = Assets::Root();
    Assets::SetRoot((pasta_ / "assets").string());
    PlayerPrefs::OpenInMemory();
    AudioListener::SetVolume(1);
    services::SetDataFolder(pasta_ / "dados");
  }

  void TearDown() override {
    engine_.reset();
    PlayerPrefs::Close();
    Assets::SetRoot(raizAnterior_);
    AudioListener::SetVolume(1);
  }

  // Writes a file under the assets folder (before Motor(), for what the engine reads at start).
  void Escrever(const std::string& caminho, const std::string& conteudo) {
    std::filesystem::create_directories((pasta_ / "assets" / caminho).parent_path());
    std::ofstream(pasta_ / "assets" / caminho, std::ios::binary) << conteudo;
    Assets::ClearCache();
  }

  Engine& Motor() {
    engine_.reset();  // the last start's objects go with their own engine
    engine_ = std::make_unique<Engine>();
    Input::SetScreenSize(540, 960);
    if (RenderSystem* r = RenderSystem::Get()) r->SetScreenSize({540, 960});
    return *engine_;
  }

  void Frame() {
    Input::BeginFrame(kFrame);
    engine_->Frame(kFrame);
  }
  // Frames of 1/60 s for `segundos` of real time.
  void Segundos(float segundos) {
    for (int i = 0, n = static_cast<int>(segundos * 60 + 0.5f); i < n; ++i) Frame();
  }

  // A tap at the centre of a UI object, the way the app feeds one: down, then up a frame later.
  void Tocar(GameObject& o) {
    auto* rect = o.GetComponent<ui::UIRect>();
    ASSERT_NE(rect, nullptr) << o.name;
    const glm::vec2 p = rect->screenRect().centre();
    Input::BeginFrame(kFrame);
    Input::InjectPointerDown(p.x, p.y);
    engine_->Frame(kFrame);
    Input::BeginFrame(kFrame);
    Input::InjectPointerUp(p.x, p.y);
    engine_->Frame(kFrame);
  }

  // The lines of a file in the data folder.
  [[nodiscard]] std::vector<std::string> Linhas(const std::string& nome) const {
    std::vector<std::string> out;
    std::ifstream in(pasta_ / "dados" / nome);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  test::TempFolder pastaDoTeste_{"servicos"};  // removed with the fixture
  std::filesystem::path pasta_;
  std::string raizAnterior_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace hop
