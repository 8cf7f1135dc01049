/*
 * Flips the three GameManager flags behind the options panel and shows them on its toggles. A
 * Change method inverts the flag itself without reading the toggle, then sets the toggles again
 * from the flags. Shadows and shaders are also passed on to the crowd controller, vibration is
 * not. The controller and the panels are searched for at each use, so no reference to them is
 * kept.
 */
#include "menus/MenuOptions.h"

#include "menus/MenusCorrida.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/ui/Toggle.h"
#include "state/GameManager.h"

namespace hop {

HOP_COMPONENT(MenuOptions)

void MenuOptions::Reflect(TypeBuilder<MenuOptions>& t) {
  t.Field("toggleShadows", &MenuOptions::toggleShadows)
      .Field("toggleVibrate", &MenuOptions::toggleVibrate)
      .Field("toggleShaders", &MenuOptions::toggleShaders)
      .Method("ChangeShadows", &MenuOptions::ChangeShadows)
      .Method("ChangeVibrate", &MenuOptions::ChangeVibrate)
      .Method("ChangeShaders", &MenuOptions::ChangeShaders)
      .Method("ButtonCloseOptions", &MenuOptions::ButtonCloseOptions);
}

ControleCorrida* MenuOptions::control() {
  return Engine::Get().FindObjectOfType<ControleCorrida>();
}

PaineisCorrida* MenuOptions::menus() {
  return Engine::Get().FindObjectOfType<PaineisCorrida>(true);
}

void MenuOptions::Start() {
  UpdateOptions();
}

void MenuOptions::UpdateOptions() {
  // Set without notifying: a toggle that reported this as a change could call its Change method
  // and flip the flag back.
  if (toggleShadows) toggleShadows->SetIsOnWithoutNotify(GameManager::useBlobShadow);
  if (toggleVibrate) toggleVibrate->SetIsOnWithoutNotify(GameManager::vibrate);
  if (toggleShaders) toggleShaders->SetIsOnWithoutNotify(GameManager::useOutline);
}

void MenuOptions::ChangeShadows() {
  GameManager::useBlobShadow = !GameManager::useBlobShadow;
  UpdateOptions();
  if (ControleCorrida* c = control()) c->UpdateOptions();
}

void MenuOptions::ChangeVibrate() {
  GameManager::vibrate = !GameManager::vibrate;
  UpdateOptions();
}

void MenuOptions::ChangeShaders() {
  GameManager::useOutline = !GameManager::useOutline;
  UpdateOptions();
  if (ControleCorrida* c = control()) c->UpdateOptions();
}

void MenuOptions::ButtonCloseOptions() {
  PaineisCorrida* m = menus();
  if (!m) return;
  m->DisableAllMenus();
  if (GameManager::backToMainMenu) {
    // The flag serves one closing only. Left set, it would send a later closing to the main menu
    // even when the options were opened from the pause panel.
    GameManager::backToMainMenu = false;
    m->MainMenu();
  } else {
    m->ButtonPause();
  }
}

}  // namespace hop
