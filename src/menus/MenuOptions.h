#pragma once
// The crowd run's options panel: switches for blob shadows, vibration and outline shaders (the
// process-wide GameManager flags) and a close button that goes back to where the panel was
// opened from: the crowd main menu, or the pause panel with the game paused.
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace hop {

class ControleCorrida;
class PaineisCorrida;
namespace ui {
class Toggle;
}

class MenuOptions : public Behaviour {
 public:
  Ref<ui::Toggle> toggleShadows;
  Ref<ui::Toggle> toggleVibrate;
  Ref<ui::Toggle> toggleShaders;

  static void Reflect(TypeBuilder<MenuOptions>& t);
  void Start() override;

  void ChangeShadows();
  void ChangeVibrate();
  void ChangeShaders();
  void ButtonCloseOptions();
  // The switches show the flags (without counting as a change).
  void UpdateOptions();

 private:
  // The crowd controller and menus of the scene, looked up when needed (null without them).
  [[nodiscard]] static ControleCorrida* control();
  [[nodiscard]] static PaineisCorrida* menus();
};

}  // namespace hop
