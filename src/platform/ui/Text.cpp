#include "platform/ui/Text.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/render/RenderFields.h"

namespace hop::ui {

HOP_COMPONENT(Text)

void Text::Reflect(TypeBuilder<Text>& t) {
  t.Field("color", &Text::color);
  t.Field("raycastTarget", &Text::raycastTarget);
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("bold", &Text::bold);
  t.Field("alignment", &Text::alignment);
  t.Field("wrap", &Text::wrap);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Field("bestFit", &Text::bestFit);
  t.Field("minSize", &Text::minSize);
  t.Field("maxSize", &Text::maxSize);
  t.Method("SetText", &Text::SetText);
}

bool Text::Validate(std::string& why) const {
  if (fontSize <= 0) return why = "fontSize must be positive", false;
  if (lineSpacing <= 0) return why = "lineSpacing must be positive", false;
  if (bestFit && (minSize <= 0 || maxSize < minSize))
    return why = "bestFit needs 0 < minSize <= maxSize", false;
  return true;
}

TextStyle Text::StyleFor(const Rect& rect, glm::vec2 scale) {
  const int a = static_cast<int>(alignment);
  static constexpr TextAlign kAlign[3] = {TextAlign::left, TextAlign::center, TextAlign::right};
  static constexpr TextVerticalAlign kVertical[3] = {
      TextVerticalAlign::top, TextVerticalAlign::middle, TextVerticalAlign::bottom};
  const float k = std::abs(scale.y);
  TextStyle s;
  s.size = fontSize * k;
  s.bold = bold;
  s.align = kAlign[a % 3];
  s.verticalAlign = kVertical[a / 3];
  s.wrapWidth = wrap ? rect.size.x : 0.0f;
  s.lineSpacing = lineSpacing;
  if (!bestFit) return s;

  const float lo = std::max(1.0f, std::round(minSize * k));
  const float hi = std::max(lo, std::round(maxSize * k));
  if (fit_.text != text || fit_.box != rect.size || fit_.lo != lo || fit_.hi != hi ||
      fit_.bold != bold || fit_.wrap != wrap || fit_.lineSpacing != lineSpacing) {
    fit_ = {text, rect.size, lo, hi, FitSize(s, rect.size, lo, hi), bold, wrap, lineSpacing};
  }
  s.size = fit_.size;
  return s;
}

// The largest whole pixel size in [lo, hi] whose layout fits `box`; lo when none does.
float Text::FitSize(TextStyle style, glm::vec2 box, float lo, float hi) const {
  auto fits = [&](float size) {
    style.size = size;
    const glm::vec2 m = Fonts::Get().Measure(text, style);
    return m.x <= box.x + 0.5f && m.y <= box.y + 0.5f;
  };
  if (fits(hi)) return hi;
  while (hi - lo > 1.0f) {  // invariant: lo is the answer or nothing fits, hi does not fit
    const float mid = std::floor((lo + hi) * 0.5f);
    (fits(mid) ? lo : hi) = mid;
  }
  return lo;
}

void Text::Draw(Graphics& graphics, const Rect& rect, glm::vec2 scale) {
  // Headless no text is drawn, so none is laid out either: a best-fit text measures itself at
  // several sizes, a millisecond for a panel opening.
  if (text.empty() || drawColor().a <= 0.0f || !graphics.drawsPixels()) return;
  graphics.DrawText(text, rect, StyleFor(rect, scale), drawColor());
}

}  // namespace hop::ui
