#pragma once
// A headless engine with a fresh input state, a screen size, and helpers to load a UI scene
// and to press the pointer the way the app does: input first, then the engine's frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UISystem.h"

namespace hop::ui::test {

class UIFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  UIFixture() { Screen(540, 960);
  }

  void Screen(int width, int height) {
    Input::SetScreenSize(width, height);
    if (RenderSystem* r = RenderSystem::Get()) r->SetScreenSize({width, height});
  }

  void Load(const std::string& json) {
    ASSERT_TRUE(engine.LoadSceneJson(json)) << engine.lastError();
  }

  template <class T>
  T& Get(const std::string& path) {
    GameObject* o = engine.Find(path);
    EXPECT_NE(o, nullptr) << path;
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }

  // One frame in which the pointer goes down at `p`; `up` releases it in the same feed (the
  // input holds the release to the next frame, as for a scripted tap).
  void Down(glm::vec2 p) {
    Input::BeginFrame(kFrame);
    Input::InjectPointerDown(p.x, p.y);
    engine.Frame(kFrame);
  }
  void Move(glm::vec2 p) {
    Input::BeginFrame(kFrame);
    Input::InjectPointerMove(p.x, p.y);
    engine.Frame(kFrame);
  }
  void Up(glm::vec2 p) {
    Input::BeginFrame(kFrame);
    Input::InjectPointerUp(p.x, p.y);
    engine.Frame(kFrame);
  }
  void Frame() {
    Input::BeginFrame(kFrame);
    engine.Frame(kFrame);
  }

  [[nodiscard]] UISystem& ui() { return *engine.System<UISystem>(); }
  [[nodiscard]] Graphics& graphics() { return RenderSystem::Get()->graphics(); }

  Engine engine;
};

}  // namespace hop::ui::test
