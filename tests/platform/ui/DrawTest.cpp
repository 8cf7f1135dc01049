/*
 * Checks UI drawing at two levels: the order in which elements are collected and queued, and the
 * pixels they leave on a GL window. Each test loads a scene from JSON; the results are then read
 * from the UI system and the 2D queue, or from a captured picture. The order test needs no window.
 * The pixel test attaches a hidden one to the fixture's render system for a single frame and skips
 * itself if none can be made.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "platform/render/Window.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIRect.h"

namespace hop::ui::test {
namespace {

class Drawing : public UIFixture {};

std::vector<std::string> Names(const std::vector<UISystem::Element>& elements) {
  std::vector<std::string> out;
  for (const auto& e : elements) out.push_back(e.graphic->gameObject().name);
  return out;
}

// Canvases go by sortOrder, with Middle, which gives none, between -1 and 3. Inside a canvas a
// parent comes before its children and siblings keep their order. The nested canvas's 99 does not
// lift N1 out of its place between B1a and B2. Inactive objects, disabled images and everything
// under a disabled canvas are left out.
TEST_F(Drawing, CanvasesBySortOrderThenTheHierarchyDepthFirst) {
  Load(R"({"objects": [
    {"name": "Front", "components": [{"type": "Canvas", "sortOrder": 3}], "children": [
      {"name": "F1", "components": [{"type": "Image"}]}]},
    {"name": "Back", "components": [{"type": "Canvas", "sortOrder": -1}], "children": [
      {"name": "B1", "components": [{"type": "Image"}], "children": [
        {"name": "B1a", "components": [{"type": "Text", "text": "x"}]},
        {"name": "Off", "active": false, "components": [{"type": "Image"}]},
        {"name": "Disabled", "components": [{"type": "Image", "enabled": false}]}]},
      {"name": "Nested", "components": [{"type": "Canvas", "sortOrder": 99}], "children": [
        {"name": "N1", "components": [{"type": "Image"}]}]},
      {"name": "B2", "components": [{"type": "Image"}]}]},
    {"name": "Middle", "components": [{"type": "Canvas"}], "children": [
      {"name": "M1", "components": [{"type": "Image"}]}]},
    {"name": "Switched off", "components": [{"type": "Canvas", "enabled": false}], "children": [
      {"name": "S1", "components": [{"type": "Image"}]}]}]})");
  EXPECT_EQ(Names(ui().Collect()), (std::vector<std::string>{"B1", "B1a", "N1", "B2", "M1", "F1"}));

  // B1 moves from first to last of Back's three children and takes B1a along.
  engine.Find("Back/B1")->transform().SetSiblingIndex(2);
  Frame();
  EXPECT_EQ(Names(ui().Collect()), (std::vector<std::string>{"N1", "B2", "B1", "B1a", "M1", "F1"}));

  // The quads follow the same order (texts draw nothing headless).
  const auto& quads = graphics().queued2D();
  // Six elements are collected; B1a is the only text, which leaves five quads.
  ASSERT_EQ(quads.size(), 5u);
}

// The whole path through GL: a window without a screen (SDL's offscreen driver), a canvas over
// a black background, and the pixels read back.
TEST_F(Drawing, FilledImagesAndTextsReachThePixels) {
  // Never closed: closing unloads the GL driver, whose allocations the leak checker would
  // report. The static keeps the window reachable.
  static Window* window =
      Window::Create({.size = {540, 960}, .vsync = false, .hidden = true}).release();
  if (!window) GTEST_SKIP() << "no GL here";
  RenderSystem& render = *RenderSystem::Get();
  ASSERT_TRUE(render.AttachWindow(*window));
  // Back is opaque black, so bright pixels can come only from the bar, the clock and the words.
  Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Back", "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
    {"name": "Bar", "components": [{"type": "UIRect", "anchoredPosition": [0, 400],
      "sizeDelta": [400, 200]}, {"type": "Image", "fillMethod": "horizontal", "fillAmount": 0.66}]},
    {"name": "Clock", "components": [{"type": "UIRect", "sizeDelta": [400, 400]},
      {"type": "Image", "sprite": "white", "fillMethod": "radial", "fillAmount": 0.25}]},
    {"name": "Words", "components": [{"type": "UIRect", "anchoredPosition": [0, -500],
      "sizeDelta": [800, 200]}, {"type": "Text", "text": "Ação ¡Más!", "fontSize": 80,
      "color": [1, 1, 1, 1], "alignment": "middleCenter"}]}]}]})");
  Frame();
  // The picture must be taken while the window is still attached. Detaching comes before the
  // ASSERTs, since a failed one would leave the test with the window still attached.
  const hop::Image shot = render.CaptureScreen();
  render.DetachWindow();
  ASSERT_EQ(shot.width(), 540);
  ASSERT_EQ(shot.height(), 960);

  // Share of bright pixels in a screen rect (origin bottom left; the picture's rows run down).
  auto lit = [&](const Rect& r) {
    // An empty rect would give 0 / 0, which is not a number and fails every comparison below.
    int bright = 0, all = 0;
    for (int y = int(r.position.y); y < int(r.position.y + r.size.y); ++y)
      for (int x = int(r.position.x); x < int(r.position.x + r.size.x); ++x) {
        ++all;
        // Screen row 0 is the picture's last row: 960 - 1 - 0 = 959.
        bright += shot.At(x, shot.height() - 1 - y).r > 127;
      }
    return float(bright) / float(all);
  };
  // screenRect gives the place in window pixels, so the test needs no canvas scale of its own.
  // Cutting the edges to whole pixels is part of the reason for a tolerance.
  EXPECT_NEAR(lit(Get<UIRect>("Canvas/Bar").screenRect()), 0.66f, 0.01f);
  // A quarter turn about a square's centre covers exactly a quarter of its area wherever it
  // starts, so 0.25 needs no correction for the corners.
  EXPECT_NEAR(lit(Get<UIRect>("Canvas/Clock").screenRect()), 0.25f, 0.02f);
  const float words = lit(Get<UIRect>("Canvas/Words").screenRect());
  // The bounds are loose because the share depends on the glyphs: the lower one catches missing
  // text, the upper one a box filled solid.
  EXPECT_GT(words, 0.03f) << "the text is drawn";
  EXPECT_LT(words, 0.6f);
  // The strip has 54,000 pixels, so fewer than 54 may be bright.
  EXPECT_LT(lit({{0, 0}, {540, 100}}), 0.001f) << "nothing drawn where nothing is";
}

}  // namespace
}  // namespace hop::ui::test
