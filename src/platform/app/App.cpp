#include "platform/app/App.h"

#include <SDL.h>

#include <chrono>
#include <iostream>

#include "platform/app/ScriptRunner.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefStore.h"

namespace hop {
namespace {

SystemLanguage PreferredLanguage() {
  SystemLanguage found = SystemLanguage::English;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) found = Application::LanguageFromCode(locales[0].language);
    SDL_free(locales);
  }
  return found;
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
  PlayerPrefs::Open(DataFolder(
      o.dataDir.empty() ? std::nullopt : std::optional<std::filesystem::path>(o.dataDir)));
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

  Engine engine({.headless = o.headless});
  Input::SetScreenSize(o.width, o.height);
  if (!LoadFirstScene(engine, o)) {
    LogError("cannot start: {}", engine.lastError());
    return ScriptRunner::kExitUnreadable;
  }
  if (script) {
    script->screenWidth = o.width;
    script->screenHeight = o.height;
    script->frameSeconds = 1.0f / o.fps;
  }

  const float frameSeconds = 1.0f / o.fps;
  long long frame = 0;
  int status = 0;
  while (!Application::quitRequested()) {
    if (o.frames && frame >= *o.frames) break;
    Input::BeginFrame(frameSeconds);
    if (script && script->BeforeFrame(engine) != ScriptRunner::Status::running) break;
    engine.Frame(frameSeconds);
    ++frame;
    if (script && script->AfterFrame(engine) != ScriptRunner::Status::running) break;
  }
  if (script && script->status() == ScriptRunner::Status::failed)
    status = ScriptRunner::kExitFailed;
  PlayerPrefs::Close();
  return status;
}

}  // namespace hop
