/*
 * Checks how canvas scale, anchors, pivots and nested scales turn canvas units into screen pixels.
 * The two free functions are first tried on plain numbers; the fixture tests then load a scene and
 * query the rects of its objects. A rect is its lower-left corner and its size, with y growing
 * upwards. The screen size and canvas fields change between queries with no frame run, so the
 * layout must answer from the current values.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIRect.h"

namespace hop::ui::test {
namespace {

void ExpectRect(const Rect& r, glm::vec2 position, glm::vec2 size, const std::string& what) {
  EXPECT_NEAR(r.position.x, position.x, 0.01f) << what;
  EXPECT_NEAR(r.position.y, position.y, 0.01f) << what;
  EXPECT_NEAR(r.size.x, size.x, 0.01f) << what;
  EXPECT_NEAR(r.size.y, size.y, 0.01f) << what;
}

TEST(CanvasScale, FollowsWidthHeightOrTheirLogBlend) {
  struct Case {
    glm::vec2 screen;
    // A match of 0 takes the width ratio and 1 the height ratio. In between, the ratios blend by
    // their logarithms: for 960×540 at 0.5, √(0.889 × 0.281) = 0.5, where a plain average would
    // give 0.585.
    float match, scale;
  } cases[] = {
      {{1080, 1920}, 0.0f, 1.0f},        {{540, 960}, 0.0f, 0.5f},
      {{540, 960}, 1.0f, 0.5f},          {{960, 540}, 0.0f, 960.0f / 1080},
      {{960, 540}, 1.0f, 540.0f / 1920}, {{960, 540}, 0.5f, 0.5f},  // √(0.889 × 0.281)
      {{1080, 2160}, 0.0f, 1.0f},        {{1080, 2160}, 1.0f, 1.125f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CanvasScaleFactor(c.screen, {1080, 1920}, c.match), c.scale, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

TEST(AnchoredRect, PinsStretchesAndOffsetsByThePivot) {
  // An origin away from zero shows up a result that forgets to add the parent's position.
  const Rect parent{{100, 200}, {1000, 2000}};
  struct Case {
    const char* what;
    // The size is the span between the anchors plus sizeDelta. With equal anchors the span is zero
    // and sizeDelta is the size itself; with stretched ones it is a margin, so 1000 - 40 = 960.
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    // The rect lies so that its pivot lands on the anchor point plus the offset. In the last case
    // the anchor is (600, 1200), the offset makes it (630, 1200), and a pivot at the top left puts
    // the lower-left corner at (630, 1100).
    Rect expected;
  } cases[] = {
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {200, 100},
       {{500, 1150}, {200, 100}}},
      {"bottom-right corner, inset",
       {1, 0},
       {1, 0},
       {1, 0},
       {-10, 20},
       {200, 100},
       {{890, 220}, {200, 100}}},
      {"top bar, full width",
       {0, 1},
       {1, 1},
       {0.5f, 1},
       {0, 0},
       {0, 150},
       {{100, 2050}, {1000, 150}}},
      {"stretch with margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-40, -60},
       {{120, 230}, {960, 1940}}},
      {"pivot off centre moves it",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 1},
       {30, 0},
       {200, 100},
       {{630, 1100}, {200, 100}}},
  };
  for (const Case& c : cases)
    ExpectRect(AnchoredRect(parent, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta),
               c.expected.position, c.expected.size, c.what);
}

// A canvas matching 0.5 scales by 0.5 both at 540×960 and at 960×540, so its units are
// 1080×1920 portrait and 1920×1080 landscape: what is anchored to an edge or a corner follows it,
// the centred panel stays centred, and a scaled panel scales its children about its pivot.
constexpr const char* kLayoutScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "matchWidthOrHeight": 0.5}],
   "children": [
    {"name": "TopBar", "components": [{"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [1, 1],
      "pivot": [0.5, 1], "sizeDelta": [0, 200]}]},
    {"name": "Corner", "components": [{"type": "UIRect", "anchorMin": [1, 0], "anchorMax": [1, 0],
      "pivot": [1, 0], "anchoredPosition": [-40, 40], "sizeDelta": [200, 100]}]},
    {"name": "Panel", "scale": [0.5, 0.5, 1],
     "components": [{"type": "UIRect", "sizeDelta": [600, 400]}],
     "children": [
      {"name": "Inner", "components": [{"type": "UIRect", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [-40, -40]}]},
      {"name": "Plain", "children": [{"name": "Deep"}]}]}]},
  {"name": "Outside", "components": [{"type": "UIRect"}]}]})";

class Layout : public UIFixture {};

TEST_F(Layout, AnchorsFollowThePortraitAndTheLandscapeScreen) {
  Load(kLayoutScene);
  struct Case {
    const char* path;
    // Both the canvas scale and the panel's own scale count: 600 × 0.5 × 0.5 = 150 pixels. The
    // inner rect loses 40 units before scaling, (600 - 40) × 0.25 = 140, and so sits 5 pixels
    // inside each edge.
    Rect portrait, landscape;
  } cases[] = {
      {"Canvas/TopBar", {{0, 860}, {540, 100}}, {{0, 440}, {960, 100}}},
      {"Canvas/Corner", {{420, 20}, {100, 50}}, {{840, 20}, {100, 50}}},
      {"Canvas/Panel", {{195, 430}, {150, 100}}, {{405, 220}, {150, 100}}},
      {"Canvas/Panel/Inner", {{200, 435}, {140, 90}}, {{410, 225}, {140, 90}}},
      // No UIRect: fills the parent, at every depth.
      {"Canvas/Panel/Plain/Deep", {{195, 430}, {150, 100}}, {{405, 220}, {150, 100}}},
  };
  for (const Case& c : cases) {
    const auto space = SpaceOf(*engine.Find(c.path));
    // The result may be empty, so it is checked before it is read.
    ASSERT_TRUE(space) << c.path;
    ExpectRect(space->screenRect(), c.portrait.position, c.portrait.size,
               std::string(c.path) + " portrait");
  }
  // No reload and no frame: the same objects must give the landscape rects straight away.
  Screen(960, 540);
  for (const Case& c : cases)
    ExpectRect(SpaceOf(*engine.Find(c.path))->screenRect(), c.landscape.position, c.landscape.size,
               std::string(c.path) + " landscape");
  ExpectRect(Get<UIRect>("Canvas/Corner").screenRect(), {840, 20}, {100, 50}, "UIRect query");
  // Size is in canvas units, so it stays 200 × 100 while the screen rect measures 100 × 50 pixels.
  EXPECT_EQ(Get<UIRect>("Canvas/Corner").size(), glm::vec2(200, 100));

  // Matching the width alone in landscape: 0.889 px per unit, 1080 × 607.5 units.
  Get<Canvas>("Canvas").matchWidthOrHeight = 0;
  // The bar is 200 × 0.889 = 177.8 pixels high and hangs from the top edge at 540, so its lower
  // edge is at 362.2.
  ExpectRect(Get<UIRect>("Canvas/TopBar").screenRect(), {0, 540 - 200 * 960.0f / 1080},
             {960, 200 * 960.0f / 1080}, "top bar matching width");

  EXPECT_FALSE(SpaceOf(*engine.Find("Outside"))) << "not under a canvas";
  // Asked through the component, a rect outside any canvas has zero size instead of an empty
  // result.
  EXPECT_EQ(Get<UIRect>("Outside").screenRect().size, glm::vec2(0));
}

TEST_F(Layout, BadCanvasSettingsRefuseTheScene) {
  EXPECT_FALSE(engine.LoadSceneJson(
      R"({"objects": [{"name": "C", "components": [{"type": "Canvas", "matchWidthOrHeight": 2}]}]})"));
  // The error must name the field. The blend runs from 0 to 1, so 2 is out of range.
  EXPECT_NE(engine.lastError().find("matchWidthOrHeight"), std::string::npos) << engine.lastError();
  EXPECT_FALSE(engine.LoadSceneJson(
      R"({"objects": [{"name": "C", "components": [{"type": "Canvas", "referenceResolution": [0, 1920]}]}]})"));
  // A reference width of zero would leave the width ratio undefined. A refused scene must also
  // leave none of its objects behind.
  EXPECT_EQ(engine.Find("C"), nullptr);
}

}  // namespace
}  // namespace hop::ui::test
