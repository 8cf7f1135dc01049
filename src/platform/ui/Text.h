#pragma once
// A UI text: UTF-8, "\n" breaks lines, long lines wrap at the rect's width unless wrap is off,
// placed in its rect by its alignment. Sizes are canvas units (reference pixels), so texts scale
// with the canvas. The rect does not clip: text too big for it overflows, or, with bestFit,
// shrinks to the largest size from maxSize down to minSize that fits.
#include <string>

#include "platform/render/Text.h"
#include "platform/ui/Graphic.h"

namespace hop {
template <class T>
class TypeBuilder;
}

namespace hop::ui {

class Text : public Graphic {
 public:
  Text() { color = {0.196f, 0.196f, 0.196f, 1.0f}; }

  std::string text;
  float fontSize = 40.0f;  // canvas units
  bool bold = false;
  TextAnchor alignment = TextAnchor::upperLeft;
  bool wrap = true;
  float lineSpacing = 1.0f;
  bool bestFit = false;
  float minSize = 10.0f;  // canvas units, for bestFit
  float maxSize = 40.0f;

  void SetText(std::string value) { text = std::move(value); }

  // The graphics' text style for drawing into `rect` (screen pixels) at `scale` pixels per unit.
  [[nodiscard]] TextStyle StyleFor(const Rect& rect, glm::vec2 scale);
  void Draw(Graphics& graphics, const Rect& rect, glm::vec2 scale) override;

  bool Validate(std::string& why) const override;
  static void Reflect(TypeBuilder<Text>& t);

 private:
  [[nodiscard]] float FitSize(TextStyle style, glm::vec2 box, float lo, float hi) const;

  struct Fit {
    std::string text;
    glm::vec2 box{-1.0f};
    float lo = 0, hi = 0, size = 0;
    bool bold = false, wrap = false;
    float lineSpacing = 0;
  };
  Fit fit_;  // bestFit's last answer: measuring is not free
};

}  // namespace hop::ui
