#pragma once
// The arithmetic of anchored rectangles, free of objects so that it can be checked alone.
//
// A canvas measures in canvas units: reference pixels of its 1080×1920 design, so that a layout
// made for the reference keeps its proportions on any screen. Screen pixels have the origin at
// the bottom left, y up, like canvas units.
#include <glm/vec2.hpp>

#include "platform/render/Graphics.h"

namespace hop::ui {

// Screen pixels per canvas unit. `match` 0 follows the width, 1 the height; in between the two
// ratios are blended on a log scale, so 0.5 on a screen twice as wide as the reference but just
// as tall scales by √2, not by 1.5.
[[nodiscard]] float CanvasScaleFactor(glm::vec2 screen, glm::vec2 reference, float match);

// Where an element lies inside its parent's rect (both in the parent's units). The anchors are
// fractions of the parent's rect; the element's size is the anchors' span plus sizeDelta, and
// its pivot sits at anchoredPosition from the pivot's point between the anchors.
[[nodiscard]] Rect AnchoredRect(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                                glm::vec2 pivot, glm::vec2 anchoredPosition, glm::vec2 sizeDelta);

// An element's rect and the mapping of its units to the screen: screen = offset + scale × p.
// A child's rect is laid out in its parent's units and then scaled about its own pivot with its
// transform's scale, which carries on to everything under it.
struct UISpace {
  Rect rect;               // in the parent's units
  glm::vec2 offset{0.0f};  // of the mapping to screen pixels
  glm::vec2 scale{1.0f};   // screen pixels per unit

  [[nodiscard]] glm::vec2 ToScreen(glm::vec2 p) const { return offset + scale * p; }
  // The rect in screen pixels (a negative scale mirrors it; the result has a positive size).
  [[nodiscard]] Rect screenRect() const;

  // A canvas's own space: it covers the screen.
  [[nodiscard]] static UISpace Root(glm::vec2 screen, float scaleFactor);
  // A child laid out in this space: `local` in this space's units, scaled by `localScale`
  // about the point `pivot` (fractions of `local`).
  [[nodiscard]] UISpace Child(const Rect& local, glm::vec2 pivot, glm::vec2 localScale) const;
};

[[nodiscard]] inline bool Contains(const Rect& r, glm::vec2 p) {
  return p.x >= r.position.x && p.y >= r.position.y && p.x < r.position.x + r.size.x &&
         p.y < r.position.y + r.size.y;
}

}  // namespace hop::ui
