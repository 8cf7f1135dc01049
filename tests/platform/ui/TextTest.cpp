/*
 * Checks how a UI text turns a box and a canvas scale into the style it is drawn with. Both tests
 * call the style function directly, with no engine or scene; the best-fit one also measures with
 * the real fonts and is skipped without them.
 */
#include <gtest/gtest.h>

#include "platform/render/Text.h"
#include "platform/ui/Text.h"

namespace hop::ui::test {
namespace {

TEST(UIText, StyleScalesWithTheCanvasAndAlignsByItsAnchor) {
  Text text;
  text.fontSize = 60;
  text.alignment = TextAnchor::lowerRight;
  const Rect box{{10, 20}, {300, 80}};
  // The font size is in canvas units, 60 × 0.5 = 30, but the box is already in pixels, so the wrap
  // width stays 300.
  TextStyle s = text.StyleFor(box, {0.5f, 0.5f});
  EXPECT_FLOAT_EQ(s.size, 30);
  EXPECT_EQ(s.align, TextAlign::right);
  EXPECT_EQ(s.verticalAlign, TextVerticalAlign::bottom);
  EXPECT_FLOAT_EQ(s.wrapWidth, 300) << "wraps at the rect's width";

  text.alignment = TextAnchor::middleCenter;
  text.wrap = false;
  s = text.StyleFor(box, {0.5f, 0.5f});
  EXPECT_EQ(s.align, TextAlign::center);
  EXPECT_EQ(s.verticalAlign, TextVerticalAlign::middle);
  EXPECT_FLOAT_EQ(s.wrapWidth, 0) << "no wrapping: lines break only at \\n";
}

TEST(UIText, BestFitTakesTheLargestSizeThatFits) {
  if (!Fonts::Get().available()) GTEST_SKIP() << "no fonts";
  Text text;
  text.text = "Ação ¡Más! Ação ¡Más!\nsegunda linha";
  text.bestFit = true;
  text.minSize = 8;
  text.maxSize = 200;
  text.wrap = false;
  const Rect box{{0, 0}, {240, 60}};
  const TextStyle s = text.StyleFor(box, {1, 1});
  // Strictly between the limits, so the size comes from the fit and not from clamping.
  ASSERT_GT(s.size, 8);
  ASSERT_LT(s.size, 200);
  auto fits = [&](float size) {
    TextStyle t = s;
    t.size = size;
    const glm::vec2 m = Fonts::Get().Measure(text.text, t);
    // Half a pixel of slack absorbs rounding in the measured size.
    return m.x <= box.size.x + 0.5f && m.y <= box.size.y + 0.5f;
  };
  EXPECT_TRUE(fits(s.size));
  EXPECT_FALSE(fits(s.size + 1));

  // A short text in a big box stops at maxSize; one that never fits takes minSize.
  text.text = "ok";
  EXPECT_FLOAT_EQ(text.StyleFor({{0, 0}, {2000, 2000}}, {1, 1}).size, 200);
  // Unwrapped, 400 wide letters overflow 240 pixels even at the minimum.
  text.text = std::string(400, 'W');
  EXPECT_FLOAT_EQ(text.StyleFor(box, {1, 1}).size, 8);
}

}  // namespace
}  // namespace hop::ui::test
