/*
 * Computes the canvas scale, places anchored rects and carries the mapping from units to pixels
 * down the tree. Root starts that mapping for a canvas, and Child derives the next one from its
 * parent's. screenRect applies it to the finished rect.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>

namespace hop::ui {

float CanvasScaleFactor(glm::vec2 screen, glm::vec2 reference, float match) {
  // A logarithm needs a positive ratio, so an empty size falls back to 1.
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
  const float t = std::clamp(match, 0.0f, 1.0f);
  const float byWidth = std::log2(screen.x / reference.x);
  const float byHeight = std::log2(screen.y / reference.y);
  return std::exp2(byWidth + (byHeight - byWidth) * t);
}

Rect AnchoredRect(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                  glm::vec2 anchoredPosition, glm::vec2 sizeDelta) {
  const glm::vec2 lo = parent.position + parent.size * anchorMin;
  const glm::vec2 hi = parent.position + parent.size * anchorMax;
  const glm::vec2 size = hi - lo + sizeDelta;
  const glm::vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition;
  // Parent width 100, anchors 0.25 to 0.75, sizeDelta 10, pivot 0.5: the size is 60, the pivot is
  // at 50 and the left edge at 20.
  return {pivotAt - size * pivot, size};
}

Rect UISpace::screenRect() const {
  const glm::vec2 a = ToScreen(rect.position), b = ToScreen(rect.position + rect.size);
  return {glm::min(a, b), glm::abs(b - a)};
}

UISpace UISpace::Root(glm::vec2 screen, float scaleFactor) {
  UISpace s;
  s.scale = glm::vec2(scaleFactor);
  s.rect = {glm::vec2(0.0f), screen / scaleFactor};
  return s;
}

UISpace UISpace::Child(const Rect& local, glm::vec2 pivot, glm::vec2 localScale) const {
  UISpace c;
  c.rect = local;
  const glm::vec2 centre = local.position + local.size * pivot;
  c.scale = scale * localScale;
  // Keeps the pivot fixed on the screen: with parent scale 1 and offset 0, centre 100 and local
  // scale 2, the offset is -100 and 100 still maps to 100.
  c.offset = ToScreen(centre) - c.scale * centre;
  return c;
}

}  // namespace hop::ui
