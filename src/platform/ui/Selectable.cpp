/*
 * Shows the press state as a tint that multiplies the graphic's own colour, so repeated refreshes
 * do not accumulate.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Object.h"

namespace hop::ui {

Graphic* Selectable::target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return gameObject().GetComponent<Graphic>();
}

void Selectable::Refresh() {
  Graphic* g = target();
  if (g == nullptr) return;
  if (!IsInteractable())
    g->tint = disabledColor;
  else if (pressed_ && pointerOver_)
    g->tint = pressedColor;
  else
    g->tint = normalColor;
}

void Selectable::OnDisable() {
  pressed_ = pointerOver_ = false;
  // White is the neutral tint; the graphic returns to its own colour.
  if (Graphic* g = target()) g->tint = glm::vec4(1.0f);
}

}  // namespace hop::ui
