// Pictures drawn by the GL back end in a hidden window (SDL_VIDEODRIVER=offscreen: EGL, no X).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <set>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

namespace hop {
namespace {

class Gl : public testing::Test {
 protected:
  // One window for the whole run, never closed: closing it unloads the GL driver, whose
  // allocations the leak checker would then report with no way to tell them apart.
  static Window* SharedWindow() {
    static Window* window =
        Window::Create({.size = {540, 960}, .vsync = false, .hidden = true}).release();
    return window;
  }
  void SetUp() override {
    window = SharedWindow();
    ASSERT_TRUE(window) << "no GL window";
  }
  Window* window = nullptr;
};

// Screen rows run bottom-up, the picture's top-down.
bool Lit(const Image& image, int x, int screenY) {
  return image.At(x, image.height() - 1 - screenY).r > 127;
}

TEST_F(Gl, DemoScenePictureIsVariedAndNotJustTheSky) {
#if defined(__SANITIZE_ADDRESS__)
  // The whole demo scene leaves llvmpipe's rasteriser threads busy at exit, where the leak
  // checker's thread tracer crashes; the release build runs this test.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  Engine engine({.headless = false});
  RenderSystem& render = *engine.System<RenderSystem>();
  ASSERT_TRUE(render.AttachWindow(*window));
  ASSERT_TRUE(engine.LoadSceneFile("scenes/dev/demo.json")) << engine.lastError();
  engine.RunFrames(20);
  const Image picture = render.CaptureScreen();
  render.Present();
  ASSERT_EQ(picture.width(), 540);
  ASSERT_EQ(picture.height(), 960);

  const glm::vec4 sky = Camera::main()->backgroundColor;
  const Rgba8 clear(std::lround(sky.r * 255), std::lround(sky.g * 255), std::lround(sky.b * 255),
                    255);
  std::set<std::uint32_t> colours;
  int clearPixels = 0, dark = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const Rgba8 p = picture.At(x, y);
      colours.insert(std::uint32_t(p.r) << 16 | std::uint32_t(p.g) << 8 | p.b);
      if (glm::all(glm::lessThanEqual(glm::abs(glm::ivec3(p) - glm::ivec3(clear)), glm::ivec3(2))))
        ++clearPixels;
      if (p.r + p.g + p.b < 150) ++dark;  // outlines, eyes, shadowed sides
    }
  EXPECT_GT(colours.size(), 2000u);
  EXPECT_LT(clearPixels, picture.width() * picture.height() / 4);
  EXPECT_GT(dark, 200);
  render.DetachWindow();
}

// Fill 0.66, horizontal and radial, covers that share of its rectangle on screen; the radial
// share of a square is counted from the geometry of the sweep, not assumed to be 0.66.
TEST_F(Gl, FilledImagesCoverTheirShareOfTheirRectangle) {
  Graphics graphics(MakeGlRenderDevice(*window));
  graphics.BeginFrame({540, 960});
  const Rect bar{{40, 700}, {400, 60}}, dial{{120, 200}, {300, 300}};
  ImageDraw horizontal{.rect = bar, .fill = FillMethod::horizontal, .fillAmount = 0.66f};
  ImageDraw radial{.rect = dial,
                   .fill = FillMethod::radial,
                   .fillAmount = 0.66f,
                   .fillOrigin = 0,
                   .fillClockwise = true};
  graphics.DrawImage(horizontal);
  graphics.DrawImage(radial);
  const Image picture = graphics.Capture();
  ASSERT_EQ(picture.height(), 960);

  auto covered = [&](const Rect& r, auto expectedAt) {
    int lit = 0, expected = 0, total = 0;
    for (int y = int(r.position.y); y < int(r.position.y + r.size.y); ++y)
      for (int x = int(r.position.x); x < int(r.position.x + r.size.x); ++x) {
        lit += Lit(picture, x, y);
        expected += expectedAt(glm::vec2(x + 0.5f, y + 0.5f));
        ++total;
      }
    return std::pair(double(lit) / total, double(expected) / total);
  };
  const auto [barLit, barWanted] =
      covered(bar, [&](glm::vec2 p) { return p.x < bar.position.x + bar.size.x * 0.66f; });
  EXPECT_NEAR(barWanted, 0.66, 0.005);
  EXPECT_NEAR(barLit, barWanted, 0.005);

  const auto [dialLit, dialWanted] = covered(dial, [&](glm::vec2 p) {
    const glm::vec2 d = p - dial.centre();
    // Clockwise from straight down: down, left, up, right.
    float turn = std::atan2(-d.x, -d.y) / glm::two_pi<float>();
    if (turn < 0) turn += 1.0f;
    return turn <= 0.66f;
  });
  EXPECT_NEAR(dialWanted, 0.67, 0.01);  // corners make a square's sweep uneven
  EXPECT_NEAR(dialLit, dialWanted, 0.01);
  // Clockwise from the bottom: the left half is full, the lower right quarter empty.
  EXPECT_TRUE(Lit(picture, 150, 260));
  EXPECT_FALSE(Lit(picture, 390, 230));
  // Nothing outside the rectangles.
  EXPECT_FALSE(Lit(picture, 20, 20));
  graphics.EndFrame();
}

TEST_F(Gl, OffscreenRenderHasTheAskedSizeAndLeavesTheScreenAlone) {
  Engine engine({.headless = false});
  RenderSystem& render = *engine.System<RenderSystem>();
  ASSERT_TRUE(render.AttachWindow(*window));
  ASSERT_TRUE(engine.LoadSceneJson(R"({"objects": [
    {"name": "Cam", "position": [0, 0, 6], "rotation": [0, 180, 0],
     "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
    {"name": "Ball", "components": [{"type": "MeshRenderer", "mesh": "sphere",
       "material": {"look": "unlit", "color": [1, 1, 1, 1]}}]}]})"));
  engine.Frame(1.0f / 60);
  const Image before = render.CaptureScreen();
  const Image wide = render.RenderCameraToImage(*Camera::main(), {320, 120});
  ASSERT_EQ(wide.width(), 320);
  ASSERT_EQ(wide.height(), 120);
  EXPECT_GT(wide.At(160, 60).r, 200);  // the ball in the middle
  EXPECT_LT(wide.At(5, 5).r, 30);
  const Image after = render.CaptureScreen();
  EXPECT_EQ(std::vector<std::uint8_t>(before.data(), before.data() + before.byteSize()),
            std::vector<std::uint8_t>(after.data(), after.data() + after.byteSize()));
  render.Present();
  render.DetachWindow();
}

// The game frees a picture's pixels once they are on the GPU: the picture keeps its size and
// still draws on every later frame, and an Update uploads the new pixels.
TEST_F(Gl, PicturesFreedAfterUploadStillDrawAndUpdate) {
  Texture::DropPixelsOnUpload(true);
  Graphics graphics(MakeGlRenderDevice(*window));
  const TextureRef picture = Texture::Make(Image(8, 8, {255, 0, 0, 255}));
  const Rect rect{{100, 100}, {200, 200}};
  auto drawn = [&] {
    graphics.BeginFrame({540, 960});
    graphics.DrawImage({.rect = rect, .texture = picture});
    const Image shot = graphics.Capture();
    graphics.EndFrame();
    return shot.At(200, 959 - 200);
  };
  EXPECT_EQ(drawn(), Rgba8(255, 0, 0, 255));
  EXPECT_FALSE(picture->image().hasPixels());
  EXPECT_EQ(picture->width(), 8);
  EXPECT_EQ(drawn(), Rgba8(255, 0, 0, 255));
  picture->Update(Image(8, 8, {0, 255, 0, 255}));
  EXPECT_EQ(drawn(), Rgba8(0, 255, 0, 255));
  Texture::DropPixelsOnUpload(false);
}

TEST_F(Gl, TextIsDrawnInsideItsBoxInItsColour) {
  Graphics graphics(MakeGlRenderDevice(*window));
  graphics.BeginFrame({540, 960});
  TextStyle style;
  style.size = 40;
  style.align = TextAlign::center;
  style.verticalAlign = TextVerticalAlign::middle;
  const Rect box{{100, 400}, {340, 80}};
  graphics.DrawText("Ação ¡Más!", box, style, {1, 0, 0, 1});
  const Image picture = graphics.Capture();
  int red = 0, outside = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 540; ++x) {
      const Rgba8 p = picture.At(x, 959 - y);
      if (p.r < 128) continue;
      EXPECT_LT(p.g, 60);
      const bool inside = x >= 100 && x < 440 && y >= 400 && y < 480;
      (inside ? red : outside) += 1;
    }
  EXPECT_GT(red, 500);
  EXPECT_EQ(outside, 0);
  graphics.EndFrame();
}

}  // namespace
}  // namespace hop

namespace hop {
namespace {

TEST(Window, ClosingItOrQuittingSetsTheQuitFlagAndOtherEventsPassThrough) {
  auto window = Window::Create({.size = {200, 300}, .vsync = false, .hidden = true});
  ASSERT_TRUE(window);
  EXPECT_EQ(window->drawableSize(), glm::ivec2(200, 300));
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  SDL_PushEvent(&key);
  int forwarded = 0;
  window->PollEvents([&](const SDL_Event& e) { forwarded += e.type == SDL_KEYDOWN; });
  EXPECT_EQ(forwarded, 1);
  EXPECT_FALSE(window->quitRequested());

  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(window->sdlWindow());
  EXPECT_TRUE(window->HandleEvent(close));
  EXPECT_TRUE(window->quitRequested());

  auto other = Window::Create({.size = {100, 100}, .vsync = false, .hidden = true});
  ASSERT_TRUE(other);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  other->PollEvents();
  EXPECT_TRUE(other->quitRequested());
  // Kept open and reachable for the whole run: see Gl::SharedWindow.
  static auto* kept = new std::vector<std::unique_ptr<Window>>();
  kept->push_back(std::move(window));
  kept->push_back(std::move(other));
}

}  // namespace
}  // namespace hop
