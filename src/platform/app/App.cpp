#include "platform/app/App.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/app/FrameStats.h"
#include "platform/app/ScriptRunner.h"
#include "platform/audio/AudioBackend.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/Vibration.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/CacheFolder.h"
#include "platform/render/Image.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/services/ServiceFolders.h"

namespace hop {
namespace {

// Read here rather than asked of SDL: a headless run loads no SDL at all.
SystemLanguage PreferredLanguage() {
  const char* lang = std::getenv("LANG");
  const char* languages = std::getenv("LANGUAGE");
  return Application::LanguageFromLocale(lang ? lang : "", languages ? languages : "");
}

bool LoadFirstScene(Engine& engine, const AppOptions& o) {
  if (!engine.LoadBuild()) return false;
  if (!o.sceneFile.empty()) return engine.LoadSceneFile(o.sceneFile);
  return engine.LoadSceneNow(o.scene);
}

}  // namespace

int RunApp(const AppOptions& o) {
  Random::Seed(o.seed.value_or(static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count())));
  const auto dataFolder = DataFolder(
      o.dataDir.empty() ? std::nullopt : std::optional<std::filesystem::path>(o.dataDir));
  PlayerPrefs::Open(dataFolder);
  SetCacheDataFolder(dataFolder);
  Application::SetDevelopmentMode(o.dev);
  services::SetDataFolder(dataFolder);
  Application::SetSystemLanguage(o.lang.empty() ? PreferredLanguage()
                                                : Application::LanguageFromCode(o.lang));

  std::optional<ScriptRunner> script;
  if (!o.script.empty()) {
    std::string error;
    script = ScriptRunner::Load(o.script, error);
    if (!script) {
      std::cout << error << std::endl;
      return ScriptRunner::kExitUnreadable;
    }
  }

  // A window (and sound) only for a player; tests and bots run headless.
  std::unique_ptr<Window> window;
  if (!o.headless) {
    window = Window::Create({.size = {o.width, o.height}});
    if (!window) {
      LogError("cannot open a window; run with --headless");
      return ScriptRunner::kExitUnreadable;
    }
  }
  AudioOutput::Open(o.headless ? AudioMode::headless : AudioMode::device);
  if (o.headless) Image::KeepPixels(false);  // nothing is drawn, so nothing is painted
  std::optional<Engine> running;
  running.emplace(EngineOptions{.headless = o.headless});
  Engine& engine = *running;
  RenderSystem* render = RenderSystem::Get();
  if (window && render && !render->AttachWindow(*window)) LogError("cannot draw into the window");
  // One window and one device for the whole run: an uploaded picture's pixels and a mesh's
  // vertices are not read again (screen captures read the screen), so they are freed.
  if (window && render) {
    Texture::DropPixelsOnUpload(true);
    Mesh::DropDataOnUpload(true);
  }
  if (window && !script)
    Application::SetUrlOpener([](const std::string& url) {
      if (SDL_OpenURL(url.c_str()) != 0) LogWarning("cannot open {}: {}", url, SDL_GetError());
    });
  auto updateScreen = [&] {
    if (window) {
      Input::SetScreenSize(window->drawableSize().x, window->drawableSize().y, window->size().x,
                           window->size().y);
    } else {
      Input::SetScreenSize(o.width, o.height);
      if (render) render->SetScreenSize({o.width, o.height});
    }
  };
  updateScreen();
  if (!LoadFirstScene(engine, o)) {
    LogError("cannot start: {}", engine.lastError());
    return ScriptRunner::kExitUnreadable;
  }
  if (script) {
    script->screenWidth = o.width;
    script->screenHeight = o.height;
    script->frameSeconds = 1.0f / o.fps;
    script->SetTapJitter(o.jitterTaps, o.seed.value_or(0));
    // Captures the frame just drawn, before it is shown.
    script->screenshot = [render](const std::string& file) {
      return render && render->CaptureScreenshot(file);
    };
    script->dumpExtras = [](nlohmann::json& j) {
      auto& v = j["vibrations"] = nlohmann::json::array();
      for (const VibrationRecord& r : Vibration::LastVibrations())
        v.push_back({{"time", r.time}, {"frame", r.frame}, {"milliseconds", r.milliseconds}});
      j["openedUrls"] = Application::openedUrls();
    };
  }

  const float fixedFrame = 1.0f / o.fps;
  auto last = std::chrono::steady_clock::now();
  long long frame = 0;
  int status = 0;
  FrameStats stats;
  while (!Application::quitRequested()) {
    const auto frameStart = std::chrono::steady_clock::now();
    if (o.frames && frame >= *o.frames) break;
    // Headless and scripted frames are all the same length, so runs repeat; a player's
    // frames last the real time passed.
    float frameSeconds = fixedFrame;
    if (window && !script) {
      const auto now = std::chrono::steady_clock::now();
      frameSeconds = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    Input::BeginFrame(frameSeconds);
    if (window) {
      window->PollEvents([](const SDL_Event& e) {
        Input::HandleEvent(e);
        // The app may be killed in the background without a word: what the store still has
        // to sync goes to the disk first.
        if (e.type == SDL_APP_WILLENTERBACKGROUND ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
          PlayerPrefs::Flush();
      });
      if (window->quitRequested()) break;
      updateScreen();
    }
    if (script && script->BeforeFrame(engine) != ScriptRunner::Status::running) break;
    engine.Frame(frameSeconds);
    ++frame;
    const bool more = !script || script->AfterFrame(engine) == ScriptRunner::Status::running;
    if (render) render->Present();
    if (frame == 1 && !o.stats.empty())
      stats.SetFirstFrameShown(std::chrono::duration<double, std::milli>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
    if (!o.stats.empty())
      stats.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                          frameStart)
                    .count(),
                Time::unscaledTime());
    if (!more) break;
  }
  if (!o.stats.empty()) stats.Write(o.stats);
  if (render) render->DetachWindow();
  if (script && script->status() == ScriptRunner::Status::failed)
    status = ScriptRunner::kExitFailed;
  // The game's objects go before the store closes: what they write as they go (the stars a
  // summary had still to count in) is kept.
  running.reset();
  PlayerPrefs::Close();
  return status;
}

}  // namespace hop
