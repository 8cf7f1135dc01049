#pragma once
// The engine system that draws the scene: each frame it collects the enabled cameras,
// renderers, particle systems and the light of the active scene and draws them through the
// Graphics front end. It also simulates particles (headless too) and answers screen capture
// and off-screen camera renders.
//
// Frame: systems' BeginFrame starts the graphics frame; Animate advances particles; Render
// draws every enabled camera in order of depth. Systems that draw 2D over the scene (the UI)
// register with an order above kRenderOrder and call graphics() in their Render. The app calls
// Present() after each engine frame; a frame not presented is presented when the next begins.
//
// Headless (no window attached) everything runs except drawing: captures come back empty.
#include <filesystem>
#include <glm/vec2.hpp>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/render/Graphics.h"

namespace hop {

class Camera;
class Window;

class RenderSystem : public EngineSystem {
 public:
  static constexpr int kRenderOrder = 100;

  RenderSystem();
  ~RenderSystem() override;

  // The running engine's render system; null without an engine.
  [[nodiscard]] static RenderSystem* Get();

  // Draws into `window` with GL from now on; false (still headless) when GL cannot start.
  // The window must outlive this system or be detached first.
  bool AttachWindow(Window& window, const GlOptions& options = {});
  void DetachWindow();
  [[nodiscard]] bool drawsPixels() const { return graphics_->drawsPixels(); }

  // The screen size in pixels: the window's drawable size, or the size set for headless runs
  // (default 540×960).
  [[nodiscard]] glm::ivec2 screenSize() const;
  void SetScreenSize(glm::ivec2 size) { headlessSize_ = size; }

  [[nodiscard]] Graphics& graphics() { return *graphics_; }

  // Shows the frame drawn (2D included).
  void Present();
  // The screen as drawn so far this frame (call at the end of the frame for all of it).
  [[nodiscard]] Image CaptureScreen();
  // CaptureScreen written as a PNG; false, logged, when headless or the file fails.
  bool CaptureScreenshot(const std::filesystem::path& file);
  // The scene seen by `camera` drawn into a picture of `size` pixels (its aspect ratio is the
  // picture's); the screen is left as it was. Empty when headless.
  [[nodiscard]] Image RenderCameraToImage(Camera& camera, glm::ivec2 size);

  // What `camera` would draw, for an aspect ratio (tools and tests look at it).
  [[nodiscard]] SceneDraw BuildScene(Camera& camera, float aspect);

  void BeginFrame() override;
  void Animate(float dt) override;
  void Render() override;

 private:
  std::unique_ptr<Graphics> graphics_;
  Window* window_ = nullptr;
  glm::ivec2 headlessSize_{540, 960};
  bool frameOpen_ = false;
};

}  // namespace hop
