#pragma once
// What a press can go to: buttons and toggles. A press belongs to the first active, enabled
// selectable at or above the top-most raycast target under the pointer; when that one is
// interactable the press is the UI's (not a game tap) and a release over the same selectable
// clicks it. Its target graphic takes the colour of its state: normal, pressed while the
// pressing pointer is over it, disabled while not interactable.
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"

namespace hop::ui {

class UISystem;

class Selectable : public Behaviour {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // null: the graphic on this object
  glm::vec4 normalColor{1.0f};
  glm::vec4 pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
  glm::vec4 disabledColor{0.784f, 0.784f, 0.784f, 0.502f};

  // Interactable, enabled and its object active.
  [[nodiscard]] bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
  // Held down by the pointer (whether or not the pointer is over it now).
  [[nodiscard]] bool pressed() const { return pressed_; }
  [[nodiscard]] Graphic* target() const;

  void OnDisable() override;

 protected:
  friend class UISystem;
  // A press went down and came up over this selectable.
  virtual void OnPointerClick() = 0;
  // Shows the state on the graphics; the UI calls it every frame before drawing.
  virtual void Refresh();

  template <class T>
  static void ReflectSelectable(T& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
  }

 private:
  bool pressed_ = false;
  bool pointerOver_ = false;
};

}  // namespace hop::ui
