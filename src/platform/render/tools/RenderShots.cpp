// Renders a scene in a real GL window (hidden; SDL_VIDEODRIVER=offscreen needs no X server)
// and writes screenshots, then optionally times frames:
//
//   hop_render_shots --scene scenes/dev/demo.json --out shots --frames 90 --time 300
//
// Writes <name>-portrait.png (the window size), <name>-landscape.png (the window turned),
// <name>-offscreen.png (the main camera drawn off-screen at --offscreen WxH) and prints
// each path; --time N prints the median, 10th and 90th percentile frame times of N frames.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace {

// Both numbers must parse and be above zero: "540x960" gives (540, 960), while "540" and "0x960"
// are refused. On false, out may be partly written and must not be used.
bool ParseSize(const std::string& text, glm::ivec2& out) {
  return std::sscanf(text.c_str(), "%dx%d", &out.x, &out.y) == 2 && out.x > 0 && out.y > 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scene = "scenes/dev/demo.json";
  std::string out = "shots";
  std::string sizeText = "540x960", offscreenText = "1080x1920";
  int frames = 90;
  int timed = 0;
  int samples = 4;
  CLI::App cli{"Renders a scene to PNG files"};
  cli.add_option("--scene", scene, "scene file under assets/");
  cli.add_option("--out", out, "folder for the pictures");
  cli.add_option("--size", sizeText, "window size WxH");
  cli.add_option("--offscreen", offscreenText, "size of the off-screen camera picture WxH");
  cli.add_option("--frames", frames, "frames to run before the first shot")
      ->check(CLI::PositiveNumber);
  cli.add_option("--time", timed, "frames to time after the shots (0: none)");
  cli.add_option("--samples", samples, "samples per pixel (-1: the renderer's own choice)");
  CLI11_PARSE(cli, argc, argv);
  glm::ivec2 size, offscreen;
  if (!ParseSize(sizeText, size) || !ParseSize(offscreenText, offscreen)) {
    std::cerr << "sizes are WxH\n";
    return 2;
  }

  // Declared outside the block below so that it outlives the engine: the renderer is torn down
  // while the GL context still exists. Vsync is off so that --time is not tied to the screen's
  // refresh.
  auto window = hop::Window::Create({.size = size, .vsync = false, .hidden = true});
  if (!window) return 1;
  int status = 0;
  {
    hop::Engine engine({.headless = false});
    hop::RenderSystem* render = engine.System<hop::RenderSystem>();
    // Pictures are smoothed even on a software rasteriser (--samples 0 to time without).
    if (render == nullptr || !render->AttachWindow(*window, {.samples = samples})) return 1;
    if (!engine.LoadSceneFile(scene)) {
      std::cerr << "cannot load " << scene << ": " << engine.lastError() << "\n";
      return 1;
    }
    std::filesystem::create_directories(out);
    // The scene file's stem names the pictures: scenes/dev/demo.json gives demo-portrait.png and
    // so on.
    const std::string name = std::filesystem::path(scene).stem().string();
    // Each frame is given the same step however long it really took, so the default 90 frames pass
    // 1.5 s to the engine.
    constexpr float kFrame = 1.0f / 60.0f;
    auto shoot = [&](const std::string& file) {
      const auto path = std::filesystem::path(out) / file;
      // A failed picture only sets the exit code; the remaining ones are still attempted.
      if (!render->CaptureScreenshot(path)) status = 1;
      std::cout << std::filesystem::absolute(path).lexically_normal().string() << "\n";
    };

    for (int i = 0; i < frames; ++i) {
      engine.Frame(kFrame);
      // The last frame is held back: shoot captures it first and Present follows, because a buffer
      // swap leaves the back buffer's content undefined.
      if (i + 1 < frames) render->Present();
    }
    shoot(name + "-portrait.png");
    render->Present();

    // A scene without a main camera gets no off-screen picture, and that is not an error.
    if (hop::Camera* camera = hop::Camera::main()) {
      const hop::Image picture = render->RenderCameraToImage(*camera, offscreen);
      const auto path = std::filesystem::path(out) / (name + "-offscreen.png");
      if (!hop::WritePng(path, picture, false)) status = 1;
      std::cout << std::filesystem::absolute(path).lexically_normal().string() << "\n";
    }

    if (timed > 0) {
      std::vector<double> ms;
      for (int i = 0; i < timed; ++i) {
        const auto start = std::chrono::steady_clock::now();
        engine.Frame(kFrame);
        render->Present();
        // Inside the measured span, so that a sample takes in the wait for the GPU and not only
        // the issuing of commands.
        render->graphics().device().Finish();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
      }
      std::sort(ms.begin(), ms.end());
      // Needs sorted, non-empty samples, which the sort and timed > 0 provide. The index rounds
      // down: of 300 samples, 0.1, 0.5 and 0.9 pick indices 29, 149 and 269.
      auto at = [&](double q) { return ms[std::size_t(q * double(ms.size() - 1))]; };
      std::printf(
          "frame time at %dx%d, samples %d, over %d frames: median %.2f ms (p10 %.2f, p90 %.2f)\n",
          render->screenSize().x, render->screenSize().y, samples, timed, at(0.5), at(0.1),
          at(0.9));
    }

    // 540x960 becomes 960x540. Three frames run after the change; the third is again captured
    // before its Present.
    window->SetSize({size.y, size.x});
    for (int i = 0; i < 3; ++i) {
      engine.Frame(kFrame);
      if (i < 2) render->Present();
    }
    shoot(name + "-landscape.png");
    render->Present();
    // Detached while both the engine and the window are still alive; the block's end then destroys
    // the engine.
    render->DetachWindow();
  }
  return status;
}
