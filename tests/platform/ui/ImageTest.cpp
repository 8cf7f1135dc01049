/*
 * Checks the quads an image queues for drawing, from corners and texture coordinates to colour,
 * radial values and texture, and then the pictures behind the sprite names. The drawing tests
 * share one scene: they set fields on its single image, run a frame and read the 2D queue, so a
 * change has to come before the frame that shows it. Invalid fill fields are tried through scene
 * loading, where they must be refused. The sprite test uses neither the fixture nor a scene.
 */
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "UIFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprites.h"

namespace hop::ui::test {
namespace {

// 400×200 units in the middle of a 540×960 screen at 0.5 px per unit: (170, 430) to (370, 530).
constexpr const char* kImageScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"type": "UIRect", "sizeDelta": [400, 200]},
                                   {"type": "Image", "sprite": "stars3"}]}]}]})";

// The test framework builds a new fixture for each test, so the image starts from the scene's
// values every time. Within one test, fields set earlier stay set.
class ImageDrawing : public UIFixture {
 protected:
  ImageDrawing() { Load(kImageScene); }
  Image& bar() { return Get<Image>("Canvas/Bar"); }
  // Runs a whole frame first so that fields set just before take effect, then returns a reference
  // to the queue. Call it again after each change, or copy the result if it must outlive the next
  // frame.
  const std::vector<Quad2D>& Drawn() {
    Frame();
    return graphics().queued2D();
  }
};

// Corners 0 and 2 are opposite, lower left and upper right, so their difference is the width and
// height. This holds for upright quads: (170, 430) to (302, 530) gives 132 × 100 = 13200.
float Area(const Quad2D& q) {
  const glm::vec2 size = q.corners[2] - q.corners[0];
  return size.x * size.y;
}

TEST_F(ImageDrawing, FillsCutTheRectAndThePictureAlike) {
  struct Case {
    const char* what;
    FillMethod method;
    float amount;
    // For the straight fills, 0 starts at the left or the bottom and 1 at the right or the top.
    int origin;
    // The cut is a share of the 200 × 100 pixel rect. From the left, 0.66 × 200 = 132, so the quad
    // ends at 170 + 132 = 302; from the top, 0.3 × 100 = 30, so it begins at 530 - 30 = 500.
    glm::vec2 lo, hi;  // screen pixels of the one quad
    // Texture coordinates are cut by the same share, so the picture is cropped and not squeezed. A
    // quarter from the right keeps u from 0.75 to 1, and half from the bottom keeps v from 0 to
    // 0.5, v growing upwards like the screen's y.
    glm::vec2 uvLo, uvHi;
  } cases[] = {
      {"whole", FillMethod::none, 0.3f, 0, {170, 430}, {370, 530}, {0, 0}, {1, 1}},
      {"two of three stars from the left",
       FillMethod::horizontal,
       0.66f,
       0,
       {170, 430},
       {302, 530},
       {0, 0},
       {0.66f, 1}},
      {"a quarter from the right",
       FillMethod::horizontal,
       0.25f,
       1,
       {320, 430},
       {370, 530},
       {0.75f, 0},
       {1, 1}},
      {"half from the bottom",
       FillMethod::vertical,
       0.5f,
       0,
       {170, 430},
       {370, 480},
       {0, 0},
       {1, 0.5f}},
      {"0.3 from the top",
       FillMethod::vertical,
       0.3f,
       1,
       {170, 500},
       {370, 530},
       {0, 0.7f},
       {1, 1}},
  };
  const float rectArea = 200.0f * 100.0f;
  for (const Case& c : cases) {
    bar().fillMethod = c.method;
    bar().fillOrigin = c.origin;
    bar().SetFillAmount(c.amount);
    const auto& quads = Drawn();
    // Stops the test here on a wrong count, because the next lines index the first quad.
    ASSERT_EQ(quads.size(), 1u) << c.what;
    const Quad2D& q = quads[0];
    EXPECT_NEAR(q.corners[0].x, c.lo.x, 0.01f) << c.what;
    EXPECT_NEAR(q.corners[0].y, c.lo.y, 0.01f) << c.what;
    EXPECT_NEAR(q.corners[2].x, c.hi.x, 0.01f) << c.what;
    EXPECT_NEAR(q.corners[2].y, c.hi.y, 0.01f) << c.what;
    EXPECT_NEAR(q.uvs[0].x, c.uvLo.x, 1e-4f) << c.what;
    EXPECT_NEAR(q.uvs[0].y, c.uvLo.y, 1e-4f) << c.what;
    EXPECT_NEAR(q.uvs[2].x, c.uvHi.x, 1e-4f) << c.what;
    EXPECT_NEAR(q.uvs[2].y, c.uvHi.y, 1e-4f) << c.what;
    // Without a fill method the amount is ignored: the first case sets 0.3 and still covers the
    // full rect.
    const float share = c.method == FillMethod::none ? 1.0f : c.amount;
    EXPECT_NEAR(Area(q) / rectArea, share, 1e-3f) << c.what;
    EXPECT_EQ(q.texture, bar().texture()) << c.what;
  }

  bar().fillMethod = FillMethod::horizontal;
  bar().SetFillAmount(0.0f);
  EXPECT_TRUE(Drawn().empty()) << "an empty fill draws nothing";
  // The setter clamps to 1, whereas a scene file with an amount above 1 is refused outright.
  bar().SetFillAmount(7.0f);
  EXPECT_FLOAT_EQ(bar().fillAmount, 1.0f);
}

TEST_F(ImageDrawing, RadialFillSweepsFromItsOrigin) {
  bar().fillMethod = FillMethod::radial;
  bar().fillAmount = 0.66f;
  bar().fillOrigin = 2;  // top
  bar().fillClockwise = false;
  const auto& quads = Drawn();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].radialAmount, 0.66f);
  // The top is a quarter turn, π/2, from an angle of zero at the right.
  EXPECT_FLOAT_EQ(quads[0].radialStart, glm::half_pi<float>());
  EXPECT_FALSE(quads[0].radialClockwise);
  EXPECT_NEAR(Area(quads[0]), 200.0f * 100.0f, 0.01f) << "cut by the device, not here";
}

TEST_F(ImageDrawing, ColourGrayAspectAndSlicesReachTheQuads) {
  bar().color = {1, 0, 0, 0.5f};
  bar().grayscale = 1.0f;
  bar().preserveAspect = true;  // the star row is 3:1, its rect 2:1
  // A copy this time, replaced after each later frame.
  auto quads = Drawn();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].color, glm::vec4(1, 0, 0, 0.5f));
  EXPECT_FLOAT_EQ(quads[0].grayscale, 1.0f);
  // At 3:1 the full width of 200 pixels allows a height of 66.7, so the picture reaches 33.3 below
  // the centre at 480. The width is the tighter limit and stays at 200.
  EXPECT_NEAR(quads[0].corners[0].y, 480 - 100.0f / 3, 0.01f);
  EXPECT_NEAR(quads[0].corners[2].x - quads[0].corners[0].x, 200, 0.01f);

  // The pill keeps 16-picture-pixel ends: 16 units, 8 pixels here.
  bar().preserveAspect = false;
  bar().SetSprite("bar");
  bar().slice = glm::vec4(16);
  quads = Drawn();
  // Four borders split the picture into a 3 × 3 grid, row by row: index 0 is a corner and index 4
  // the stretched centre, which is 200 - 2 × 8 = 184 pixels wide.
  ASSERT_EQ(quads.size(), 9u);
  EXPECT_NEAR(quads[0].corners[2].x - quads[0].corners[0].x, 8, 0.01f);
  EXPECT_NEAR(quads[4].corners[2].x - quads[4].corners[0].x, 200 - 16, 0.01f);

  // A picture made at run time replaces the sprite.
  auto picture = Texture::Make(hop::Image(8, 8, {9, 9, 9, 255}));
  // Zero borders bring back a single quad, so the check below can look at one texture.
  bar().slice = glm::vec4(0);
  bar().SetTexture(picture);
  quads = Drawn();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, picture);
  bar().SetSprite("");
  quads = Drawn();
  EXPECT_EQ(quads[0].texture, nullptr) << "no sprite: a plain colour";
}

TEST_F(ImageDrawing, BadFillsRefuseTheScene) {
  struct Case {
    const char* fields;
    // The error must mention this field. An origin of 2 is refused for a horizontal fill although
    // a radial one accepts it as the top.
    const char* named;
  } cases[] = {
      {R"("fillAmount": 1.5)", "fillAmount"},
      {R"("fillMethod": "horizontal", "fillOrigin": 2)", "fillOrigin"},
      {R"("fillMethod": "diagonal")", "fillMethod"},
  };
  for (const Case& c : cases) {
    const std::string scene =
        std::string(R"({"objects": [{"name": "Bad", "components": [{"type": "Image", )") +
        c.fields + "}]}]}";
    EXPECT_FALSE(engine.LoadSceneJson(scene)) << c.fields;
    EXPECT_NE(engine.lastError().find(c.named), std::string::npos) << engine.lastError();
  }
}

TEST(Sprites, TheUIsOwnPicturesAreDrawnAndUnknownNamesWarnOnce) {
  for (const char* name :
       {"stars3", "stars3Empty", "check", "checkbox", "bar", "bubble", "icon/sound", "icon/vibrate",
        "icon/pause", "icon/play", "icon/restart", "icon/home", "icon/next", "icon/close",
        "icon/share", "icon/settings", "icon/web"}) {
    const hop::Image picture = DrawUIPicture(name);
    ASSERT_FALSE(picture.empty()) << name;
    int opaque = 0, clear = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const auto a = picture.At(x, y).a;
        // Adds 1 for each fully opaque pixel; partly transparent edge pixels count for neither
        // total.
        opaque += a == 255;
        clear += a == 0;
      }
    const int all = picture.width() * picture.height();
    // Integer shares of the picture: at 64 × 64, more than 204 pixels must be opaque and more than
    // 81 clear.
    EXPECT_GT(opaque, all / 20) << name << " is nearly empty";
    EXPECT_GT(clear, all / 50) << name << " has no clear background";
    // Holding the reference keeps the texture alive, so the second lookup has to return the same
    // one.
    const TextureRef held = Sprite(name);
    EXPECT_EQ(Sprite(name), held) << name << " is shared while held";
  }
  EXPECT_NE(Sprite("lock"), nullptr) << "the renderer's pictures too";

  // Capturing starts before the failed lookups so that their warnings are counted.
  LogCapture log;
  EXPECT_EQ(Sprite("no such picture"), nullptr);
  EXPECT_EQ(Sprite("no such picture"), nullptr);
  // A name that climbs out of the assets folder also gives null, but logs its own message, so it
  // does not add to the count below.
  EXPECT_EQ(Sprite("../outside.png"), nullptr);
  int warnings = 0;
  for (const auto& line : log.Lines())
    warnings += line.find("no such picture") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(log.Contains("leaves assets/"));
}

}  // namespace
}  // namespace hop::ui::test
