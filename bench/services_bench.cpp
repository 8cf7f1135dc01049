// The services' costs on the game's thread: an analytics event written to its file, a frame
// with an advert on the screen against one without, and the reminders' due check.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/services/HousePicture.h"
#include "platform/services/LocalAds.h"
#include "platform/services/Notifications.h"
#include "platform/services/ServiceFolders.h"
#include "services/AnalyticsCentral.h"

namespace {

std::filesystem::path Pasta() {
  const auto p = std::filesystem::temp_directory_path() / "hop-bench-services";
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  hop::services::SetDataFolder(p);
  return p;
}

// One "FinishMap": the line built, the file opened for appending, written, flushed, closed.
void BM_AnalyticsFinishMap(benchmark::State& state) {
  Pasta();
  hop::SetLogLevel(hop::LogLevel::warning);
  hop::Engine engine;
  auto& central = engine.CreateObject("A").AddComponent<hop::AnalyticsCentral>();
  for (auto _ : state) central.EventoCompletaMapa(4, 2, 75);
}
BENCHMARK(BM_AnalyticsFinishMap);

// A headless frame of an empty scene, with (1) and without (0) an interstitial on the screen.
void BM_FrameWithAdvert(benchmark::State& state) {
  Pasta();
  hop::SetLogLevel(hop::LogLevel::warning);
  hop::PlayerPrefs::OpenInMemory();
  hop::Engine engine;
  if (state.range(0) == 1) {
    hop::ads::HouseAdvert advert;
    advert.titulo = "Meet Pipoca!";
    advert.texto = "In the shop now.";
    hop::ads::LocalAds::Get()->OpenPanel(hop::ads::AdKind::interstitial, advert, nullptr,
                                         nullptr, true);
  }
  for (auto _ : state) engine.Frame(1.0f / 60);
  hop::PlayerPrefs::Close();
}
BENCHMARK(BM_FrameWithAdvert)->Arg(0)->Arg(1);

// The reminders' check with two scheduled and none due (what runs once a second).
void BM_RemindersDueCheck(benchmark::State& state) {
  Pasta();
  hop::SetLogLevel(hop::LogLevel::warning);
  hop::Engine engine;
  auto* local = hop::notifications::LocalNotifications::Get();
  local->RegisterChannel({.id = "channel_id"});
  hop::notifications::Notification n;
  n.title = "Hop Rally";
  n.fireTime = hop::notifications::Clock::now() + std::chrono::hours(24);
  local->Schedule(n, "channel_id");
  n.fireTime += std::chrono::hours(24);
  local->Schedule(n, "channel_id");
  for (auto _ : state) local->DeliverDue();
}
BENCHMARK(BM_RemindersDueCheck);

// One house advert's picture (a character template drawn at 512 × 512) on a hidden window's GL;
// run with SDL_VIDEODRIVER=offscreen where there is no display. Made once per advert when the
// ad back ends start.
void BM_HousePicture(benchmark::State& state) {
  static hop::Window* janela =
      hop::Window::Create({.size = {540, 960}, .vsync = false, .hidden = true}).release();
  if (!janela) return state.SkipWithError("no GL window");
  hop::SetLogLevel(hop::LogLevel::warning);
  hop::Engine engine({.headless = false});
  hop::RenderSystem* render = hop::RenderSystem::Get();
  render->AttachWindow(*janela);
  for (auto _ : state) {
    const hop::Image picture = hop::ads::DrawTemplatePicture(
        render->graphics(), "templates/characters/Pipoca.json", {512, 512}, glm::vec4(1));
    benchmark::DoNotOptimize(picture.data());
  }
  render->DetachWindow();
}
BENCHMARK(BM_HousePicture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
