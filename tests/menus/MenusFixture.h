#pragma once
// A headless engine over the shipped assets and a fresh in-memory store, with a screen of
// 540 x 960 pixels, and presses as a player makes them: down in one frame, up in the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"
#include "platform/prefs/PrefStore.h"
#include "platform/services/ServiceFolders.h"
#include "platform/ui/UIRect.h"
#include "support/TempFolder.h"
#include "text/TextManager.h"

namespace hop::test {

class MenusFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::ResetRoot();
    PlayerPrefs::OpenInMemory();
    AudioListener::SetVolume(1);
    // The services' files (analytics, reminders) go to a folder of this test.
    services::SetDataFolder(dados_.path());
    engine_ = std::make_unique<Engine>();
    Input::SetScreenSize(540, 960);
  }
  void TearDown() override {
    engine_.reset();
    AudioListener::SetVolume(1);
    PlayerPrefs::Close();
  }

  void Frame() {
    Input::BeginFrame(1.0f / 60);
    engine_->Frame(1.0f / 60);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

  // A press and release at the middle of an object's rect, as a finger makes it.
  void Press(const GameObject& o) {
    const auto* r = o.GetComponent<ui::UIRect>();
    ASSERT_NE(r, nullptr) << o.name << " has no rect";
    const glm::vec2 p = r->screenRect().centre();
    Input::BeginFrame(1.0f / 60);
    Input::InjectPointerDown(p.x, p.y);
    engine_->Frame(1.0f / 60);
    Input::BeginFrame(1.0f / 60);
    Input::InjectPointerUp(p.x, p.y);
    engine_->Frame(1.0f / 60);
  }
  void PressKey(const char* name) {
    Input::BeginFrame(1.0f / 60);
    Input::InjectKeyDown(name);
    engine_->Frame(1.0f / 60);
    Input::BeginFrame(1.0f / 60);
    Input::InjectKeyUp(name);
    engine_->Frame(1.0f / 60);
  }

  test::TempFolder dados_{"menus"};  // removed with the fixture
  std::unique_ptr<Engine> engine_;
};

}  // namespace hop::test
