/*
 * Checks the geometry built for 2D images and the layout of text, without a graphics device. Image
 * settings go into BuildImageQuads, and the resulting corners, picture coordinates and radial
 * values are compared with worked-out numbers for fills, rotation, nine-slices and aspect fitting.
 * The text tests measure, break and wrap strings, then confirm what a headless Graphics queues and
 * what it leaves out.
 */
#include <gtest/gtest.h>

#include "platform/render/Graphics.h"
#include "platform/render/Picture.h"

namespace hop {
namespace {

// Corners 0 and 2 are diagonally opposite, so these two are enough to find the bounds of an
// upright quad.
glm::vec2 Min(const Quad2D& q) {
  return glm::min(q.corners[0], q.corners[2]);
}
glm::vec2 Max(const Quad2D& q) {
  return glm::max(q.corners[0], q.corners[2]);
}

struct FillCase {
  const char* name;
  FillMethod method;
  // For the linear fills, 0 starts at the left or bottom and 1 at the right or top.
  int origin;
  glm::vec2 min, max;  // expected quad, from the rect (0,0)-(200,100)
  glm::vec4 uv;        // expected u0 v0 u1 v1
};

void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.name;
}

class LinearFill : public testing::TestWithParam<FillCase> {};

// Fill 0.25 of a 200×100 picture cuts both the quad and the picture at the same place.
TEST_P(LinearFill, CutsTheQuadAndThePictureTogether) {
  const FillCase& c = GetParam();
  ImageDraw draw;
  draw.rect = {{0, 0}, {200, 100}};
  draw.fill = c.method;
  draw.fillAmount = 0.25f;
  draw.fillOrigin = c.origin;
  std::vector<Quad2D> quads;
  BuildImageQuads(draw, quads);
  ASSERT_EQ(quads.size(), 1u);
  // Exact comparison works because a quarter of these sizes has no rounding error: the right-hand
  // fill keeps x from 150 to 200 and u from 0.75 to 1.
  EXPECT_EQ(Min(quads[0]), c.min);
  EXPECT_EQ(Max(quads[0]), c.max);
  EXPECT_EQ(quads[0].uvs[0], glm::vec2(c.uv.x, c.uv.y));
  EXPECT_EQ(quads[0].uvs[2], glm::vec2(c.uv.z, c.uv.w));
}

INSTANTIATE_TEST_SUITE_P(
    Origins, LinearFill,
    testing::Values(
        FillCase{"left", FillMethod::horizontal, 0, {0, 0}, {50, 100}, {0, 0, 0.25f, 1}},
        FillCase{"right", FillMethod::horizontal, 1, {150, 0}, {200, 100}, {0.75f, 0, 1, 1}},
        FillCase{"bottom", FillMethod::vertical, 0, {0, 0}, {200, 25}, {0, 0, 1, 0.25f}},
        FillCase{"top", FillMethod::vertical, 1, {0, 75}, {200, 100}, {0, 0.75f, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageQuads, EmptyFillsDrawNothingAndFullOnesDrawTheWholePicture) {
  for (FillMethod m : {FillMethod::horizontal, FillMethod::vertical, FillMethod::radial}) {
    ImageDraw draw;
    draw.rect = {{10, 10}, {50, 50}};
    draw.fill = m;
    draw.fillAmount = 0.0f;
    std::vector<Quad2D> quads;
    BuildImageQuads(draw, quads);
    EXPECT_TRUE(quads.empty());
    draw.fillAmount = 7.0f;  // clamped to 1
    // The list is still empty from the zero fill, so the count below belongs to this call alone.
    BuildImageQuads(draw, quads);
    ASSERT_EQ(quads.size(), 1u);
    // The rect holds a position and a size, so its far corner is 10 + 50 = 60.
    EXPECT_EQ(Max(quads[0]), glm::vec2(60, 60));
    // An amount of at least 1 leaves the quad without a radial cut, whichever fill method was
    // asked for.
    EXPECT_GE(quads[0].radialAmount, 1.0f);
  }
}

TEST(ImageQuads, RadialFillStartsAtItsOriginAndRotationTurnsAboutTheCentre) {
  ImageDraw draw;
  draw.rect = {{0, 0}, {100, 100}};
  draw.fill = FillMethod::radial;
  draw.fillAmount = 0.66f;
  draw.fillOrigin = 2;  // top
  // Seen from the centre, the corner (0, 0) is at (-50, -50). A quarter turn counter-clockwise
  // takes it to (50, -50), which is (100, 0) in the rect.
  draw.rotation = 90.0f;
  std::vector<Quad2D> quads;
  BuildImageQuads(draw, quads);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_FLOAT_EQ(quads[0].radialAmount, 0.66f);
  // The top is a quarter turn counter-clockwise from +x, hence half of pi.
  EXPECT_NEAR(quads[0].radialStart, 3.14159f / 2, 1e-5f);
  // Bottom-left corner turned a quarter counter-clockwise lands at the bottom right.
  EXPECT_NEAR(quads[0].corners[0].x, 100.0f, 1e-3f);
  EXPECT_NEAR(quads[0].corners[0].y, 0.0f, 1e-3f);
  EXPECT_EQ(quads[0].local[0], glm::vec2(-50, -50));  // cut before turning
}

TEST(ImageQuads, NineSliceKeepsBordersAndStretchesTheMiddle) {
  ImageDraw draw;
  draw.texture = Texture::Make(Image(40, 40));
  draw.rect = {{0, 0}, {300, 100}};
  draw.slice = {10, 10, 10, 10};
  // Scales the drawn borders but not the picture coordinates. Ten pixels become 20 units, so the
  // middle spans 20 to 280 across and 20 to 80 up, while the corner still reads 10 of 40 pixels.
  draw.sliceScale = 2.0f;
  std::vector<Quad2D> quads;
  BuildImageQuads(draw, quads);
  ASSERT_EQ(quads.size(), 9u);
  EXPECT_EQ(Max(quads[0]), glm::vec2(20, 20));          // corner: 10 px × 2
  EXPECT_EQ(quads[0].uvs[2], glm::vec2(0.25f, 0.25f));  // 10 of 40 picture pixels
  EXPECT_EQ(Min(quads[4]), glm::vec2(20, 20));          // middle
  EXPECT_EQ(Max(quads[4]), glm::vec2(280, 80));
  // Borders wider than the rect shrink to fit instead of overlapping.
  draw.rect.size = {30, 100};
  // Emptied so that the loop below sees only the quads for the narrow rect, where two borders of
  // 20 need 40 units and just 30 are available.
  quads.clear();
  BuildImageQuads(draw, quads);
  for (const Quad2D& q : quads) EXPECT_LE(Max(q).x, 30.0f);
}

TEST(ImageQuads, PreserveAspectFitsThePictureCentred) {
  ImageDraw draw;
  draw.texture = Texture::Make(Image(20, 10));
  draw.rect = {{0, 0}, {100, 100}};
  // A 20 by 10 picture that is 100 wide is 50 high, which leaves 25 free below and above.
  draw.preserveAspect = true;
  std::vector<Quad2D> quads;
  BuildImageQuads(draw, quads);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(Min(quads[0]), glm::vec2(0, 25));
  EXPECT_EQ(Max(quads[0]), glm::vec2(100, 75));
}

TEST(Text, MeasuresLinesBreaksAndWrapsToAWidth) {
  Graphics graphics(nullptr);  // headless: measuring still works
  TextStyle style;
  style.size = 30;
  const glm::vec2 one = graphics.MeasureText("Ação ¡Más!", style);
  EXPECT_GT(one.x, 100.0f);
  EXPECT_GE(one.y, 30.0f);
  const TextLayout two = Fonts::Get().Layout("Ação\n¡Más!", style);
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_EQ(two.lines[1].text, "¡Más!");
  // The second line adds one line advance, and the last line counts with its font height alone.
  EXPECT_NEAR(two.size.y, two.lineHeight + two.fontHeight, 0.5f);

  style.wrapWidth = 120;
  const TextLayout wrapped =
      Fonts::Get().Layout("The quick brown fox jumps over the lazy dog", style);
  EXPECT_GT(wrapped.lines.size(), 2u);
  for (const auto& line : wrapped.lines) {
    EXPECT_LE(line.width, 120.0f) << line.text;
    // The space at which a line was broken must not reappear at the start of the next one.
    EXPECT_FALSE(line.text.starts_with(' ')) << line.text;
  }
  // A word longer than the width is cut between characters, never inside one.
  const TextLayout cut = Fonts::Get().Layout("ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ", style);
  EXPECT_GT(cut.lines.size(), 1u);
  // This letter takes two bytes in UTF-8, so an odd byte count would mean that a character had
  // been split.
  for (const auto& line : cut.lines) EXPECT_EQ(line.text.size() % 2, 0u) << line.text;
  EXPECT_EQ(graphics.MeasureText("", style).x, 0.0f);
}

TEST(Text, HeadlessDrawingQueuesNothingAndRastersNoTextures) {
  Graphics graphics(nullptr);
  graphics.BeginFrame({540, 960});
  graphics.DrawText("Olá", {{0, 0}, {200, 50}}, TextStyle{});
  EXPECT_TRUE(graphics.queued2D().empty());
  EXPECT_FALSE(graphics.TextTexture("Olá", TextStyle{}));
  graphics.DrawImage({.rect = {{0, 0}, {10, 10}}});
  // Only text depends on rastered pictures, so a plain image is queued even without a device.
  EXPECT_EQ(graphics.queued2D().size(), 1u);
}

}  // namespace
}  // namespace hop
