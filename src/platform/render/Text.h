#pragma once
// Text with SDL_ttf and the DejaVu fonts: layout (line breaks, wrapping to a width),
// measuring and rasterising into a white-on-transparent picture that the renderer tints.
// Text is UTF-8. Sizes are pixels (the font's em height). Measuring works headless too.
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Image.h"

namespace hop {

// Where a text sits in its box (UI texts) or around its point (3D texts).
enum class TextAnchor {
  upperLeft,
  upperCenter,
  upperRight,
  middleLeft,
  middleCenter,
  middleRight,
  lowerLeft,
  lowerCenter,
  lowerRight
};

enum class TextAlign { left, center, right };
enum class TextVerticalAlign { top, middle, bottom };

struct TextStyle {
  float size = 32.0f;  // pixels; rounded to whole pixels
  bool bold = false;
  TextAlign align = TextAlign::left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::top;
  float wrapWidth = 0.0f;    // pixels; 0 = lines break only at '\n'
  float lineSpacing = 1.0f;  // multiple of the font's line height
};

struct TextLayout {
  struct Line {
    std::string text;
    float width = 0.0f;
  };
  std::vector<Line> lines;
  float lineHeight = 0.0f;  // distance between baselines
  float fontHeight = 0.0f;  // ascent + descent
  glm::vec2 size{0.0f};     // widest line by (lines − 1) × lineHeight + fontHeight
};

// Fonts are opened on first use and kept. All calls on the engine's thread.
class Fonts {
 public:
  static Fonts& Get();

  // False (and a logged reason, once) when SDL_ttf or the font files are missing; layout then
  // measures every text as empty.
  [[nodiscard]] bool available();

  [[nodiscard]] TextLayout Layout(std::string_view utf8, const TextStyle& style);
  [[nodiscard]] glm::vec2 Measure(std::string_view utf8, const TextStyle& style) {
    return Layout(utf8, style).size;
  }
  // White text, alpha = coverage, lines aligned inside the layout's width.
  [[nodiscard]] Image Rasterize(const TextLayout& layout, const TextStyle& style);

  ~Fonts();

 private:
  Fonts();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hop
