#pragma once
// A button: a click (press and release over it) invokes onClick, whose handlers come from the
// scene's bindings and from code.
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace hop {
template <class T>
class TypeBuilder;
}

namespace hop::ui {

class Button : public Selectable {
 public:
  Event onClick;

  // Clicks it as a press would: nothing when it is not interactable.
  void Click();

  static void Reflect(TypeBuilder<Button>& t);

 protected:
  void OnPointerClick() override { Click(); }
};

}  // namespace hop::ui
