#pragma once
// A switch: a click flips isOn and reports the change. Its mark graphic shows while it is on.
// onValueChanged's bound handlers run with the arguments the scene gave them (a handler that
// needs the value reads isOn); code listeners may take the value.
#include <functional>
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace hop {
template <class T>
class TypeBuilder;
}

namespace hop::ui {

class Toggle : public Selectable {
 public:
  bool isOn = false;
  Ref<Graphic> graphic;  // the mark, shown while on
  Event onValueChanged;

  // Sets the value; onValueChanged and the value listeners run when it changes.
  void SetIsOn(bool on);
  // Sets the value and shows it without calling anyone: for showing a setting, not changing it.
  void SetIsOnWithoutNotify(bool on);
  void AddValueListener(std::function<void(bool)> listener);

  void Awake() override { Refresh(); }
  static void Reflect(TypeBuilder<Toggle>& t);

 protected:
  void OnPointerClick() override;
  void Refresh() override;

 private:
  std::vector<std::function<void(bool)>> valueListeners_;
};

}  // namespace hop::ui
