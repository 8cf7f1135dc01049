/*
 * Keeps a switch's value and its mark in step: a click or a SetIsOn call stores the value,
 * refreshes the look, then runs the bound handlers before the code listeners.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/Reflect.h"
#include "platform/core/ReflectCodecs.h"

namespace hop::ui {

HOP_COMPONENT(Toggle)

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
  ReflectSelectable(t);
  t.Field("isOn", &Toggle::isOn);
  t.Field("graphic", &Toggle::graphic);
  t.Event("onValueChanged", &Toggle::onValueChanged);
  t.Method("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
  // Setting the value it already has notifies no one, so a listener that sets the same value again
  // does not start a loop.
  if (on == isOn) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke();
  const auto listeners = valueListeners_;  // a listener may add another
  for (auto& fn : listeners) fn(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  Refresh();
}

void Toggle::AddValueListener(std::function<void(bool)> listener) {
  valueListeners_.push_back(std::move(listener));
}

void Toggle::OnPointerClick() {
  if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::Refresh() {
  Selectable::Refresh();
  if (Graphic* mark = graphic.Get()) mark->fade = isOn ? 1.0f : 0.0f;
}

}  // namespace hop::ui
