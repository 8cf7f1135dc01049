#pragma once
// What a canvas draws: images and texts. A graphic draws when its object is active and it is
// enabled, in hierarchy order (parents before children, siblings in order), so later ones lie
// on top. A raycast target catches presses: the top-most one under the pointer decides which
// button or toggle, if any, the press goes to.
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/render/Graphics.h"

namespace hop::ui {

class Graphic : public Behaviour {
 public:
  glm::vec4 color{1.0f};  // straight alpha
  bool raycastTarget = true;

  // Run-time multipliers of `color`: a button's state colour and a toggle mark's fade.
  glm::vec4 tint{1.0f};
  float fade = 1.0f;

  [[nodiscard]] glm::vec4 drawColor() const { return color * tint * glm::vec4(1, 1, 1, fade); }

  // Draws into `rect` (screen pixels); `scale` is screen pixels per canvas unit on each axis.
  virtual void Draw(Graphics& graphics, const Rect& rect, glm::vec2 scale) = 0;
};

}  // namespace hop::ui
