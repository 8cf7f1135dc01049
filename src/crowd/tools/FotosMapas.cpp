// Renders the picture of every map of the build for map selection: the map's own scene,
// loaded and run for a moment, seen by its camera, drawn off-screen (no menus) into
// assets/Pictures/mapas/<scene>.png. A hidden window gives the GL context
// (SDL_VIDEODRIVER=offscreen needs no X server).
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Assets.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

int main() {
  auto window = hop::Window::Create({.size = {540, 960}, .vsync = false, .hidden = true});
  if (!window) return 1;
  const auto build = hop::Assets::LoadJson("scenes/build.json");
  if (!build) return 1;
  const std::filesystem::path pasta =
      std::filesystem::path(hop::Assets::FullPath("Pictures")) / "mapas";
  std::filesystem::create_directories(pasta);
  int status = 0;
  {
    hop::Engine engine({.headless = false});
    hop::RenderSystem* render = engine.System<hop::RenderSystem>();
    if (!render || !render->AttachWindow(*window, {.samples = 4}) || !engine.LoadBuild()) return 1;
    const auto& cenas = (*build)["scenes"];
    for (size_t i = 0; i < cenas.size(); ++i) {
      const std::string cena = cenas[i].get<std::string>();
      if (i == 0) continue;  // the start scene is no map
      if (!engine.LoadSceneNow(static_cast<int>(i))) return 1;
      for (int f = 0; f < 20; ++f) {
        engine.Frame(1.0f / 60);
        render->Present();
      }
      hop::Camera* camera = hop::Camera::main();
      if (!camera) continue;
      const hop::Image foto = render->RenderCameraToImage(*camera, {520, 440});
      const auto arquivo = pasta / (std::filesystem::path(cena).stem().string() + ".png");
      if (!hop::WritePng(arquivo, foto, false)) status = 1;
      std::printf("%s\n", arquivo.filename().string().c_str());
    }
    render->DetachWindow();
  }
  return status;
}
