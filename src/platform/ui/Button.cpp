/*
 * Exposes the button's event and click to reflection, and ignores clicks while the button is
 * disabled or not interactable.
 */
#include "platform/ui/Button.h"

#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"

namespace hop::ui {

HOP_COMPONENT(Button)

void Button::Reflect(TypeBuilder<Button>& t) {
  ReflectSelectable(t);
  t.Event("onClick", &Button::onClick);
  t.Method("Click", &Button::Click);
}

void Button::Click() {
  if (IsInteractable()) onClick.Invoke();
}

}  // namespace hop::ui
