/*
 * Switches the crowd run's panels on and off and hands button presses to the controller. Panels
 * that replace the screen clear the others first, while win, lose, pause and final jump are laid
 * over what is showing. Handlers that pick the screen for the next load set a static GameManager
 * flag before they ask the controller to load. A panel or controller that is not there is skipped.
 */
#include "crowd/MenuJumper.h"

#include "crowd/ControleJumper.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/GameManager.h"

namespace hop {

HOP_COMPONENT(MenuJumper)

void MenuJumper::Reflect(TypeBuilder<MenuJumper>& t) {
  t.Field("fadeOut", &MenuJumper::fadeOut)
      .Field("pauseButton", &MenuJumper::pauseButton)
      .Field("menuMain", &MenuJumper::menuMain)
      .Field("menuGame", &MenuJumper::menuGame)
      .Field("menuWin", &MenuJumper::menuWin)
      .Field("menuLose", &MenuJumper::menuLose)
      .Field("menuPause", &MenuJumper::menuPause)
      .Field("menuOptions", &MenuJumper::menuOptions)
      .Field("menuFinalJump", &MenuJumper::menuFinalJump)
      .Field("menuNewLevel", &MenuJumper::menuNewLevel)
      .Field("menuMapas", &MenuJumper::menuMapas)
      .Field("textCounter", &MenuJumper::textCounter)
      .Field("textMapaAtual", &MenuJumper::textMapaAtual)
      .Field("textMapaNext", &MenuJumper::textMapaNext)
      .Field("linhaPath", &MenuJumper::linhaPath)
      .Method("DisableAllMenus", &MenuJumper::DisableAllMenus)
      .Method("MainMenu", &MenuJumper::MainMenu)
      .Method("MenuNewLevel", &MenuJumper::MenuNewLevel)
      .Method("BotaoStart", &MenuJumper::BotaoStart)
      .Method("BotaoRestart", &MenuJumper::BotaoRestart)
      .Method("BotaoProximoMapa", &MenuJumper::BotaoProximoMapa)
      .Method("BotaoMapas", &MenuJumper::BotaoMapas)
      .Method("ButtonPause", &MenuJumper::ButtonPause)
      .Method("ButtonResume", &MenuJumper::ButtonResume)
      .Method("ButtonMainMenu", &MenuJumper::ButtonMainMenu)
      .Method("ButtonRestart", &MenuJumper::ButtonRestart)
      .Method("ButtonOptions", &MenuJumper::ButtonOptions)
      .Method("ButtonOptionsMainMenu", &MenuJumper::ButtonOptionsMainMenu);
}

void MenuJumper::Start() {
  Controle();
}

ControleJumper* MenuJumper::Controle() {
  // Looked up on demand and then kept, so a handler also works if it runs before Start. The result
  // can be null, which is why callers test it.
  if (!control) control = Engine::Get().FindObjectOfType<ControleJumper>();
  return control.Get();
}

void MenuJumper::Mostra(const Ref<GameObject>& painel, bool on) {
  if (painel) painel->SetActive(on);
}

void MenuJumper::DisableAllMenus() {
  // The fade and the pause button are not in this list: a caller that needs them changed does so
  // itself, as MenuGame, MenuWin and MenuLose do with the pause button.
  for (const Ref<GameObject>* p : {&menuMain, &menuGame, &menuWin, &menuLose, &menuPause,
                                   &menuOptions, &menuNewLevel, &menuFinalJump, &menuMapas})
    Mostra(*p, false);
}

void MenuJumper::FadeOut() {
  Mostra(fadeOut, true);
}

void MenuJumper::MainMenu() {
  FadeOut();
  DisableAllMenus();
  Mostra(menuMain, true);
}

void MenuJumper::MenuNewLevel() {
  FadeOut();
  DisableAllMenus();
  Mostra(menuNewLevel, true);
  ControleJumper* c = Controle();
  // The number is the controller's mapaAtual as it stands at this moment, so it must be up to date
  // before the panel opens; 3 shows as "Level 3".
  if (menuNewLevel && c)
    if (auto* titulo = menuNewLevel->GetComponentInChildren<ui::Text>(true))
      titulo->SetText("Level " + std::to_string(c->mapaAtual));
}

// The in-game panel, with the pause button, when play starts.
void MenuJumper::MenuGame() {
  DisableAllMenus();
  Mostra(menuGame, true);
  Mostra(pauseButton, true);
}

void MenuJumper::BotaoStart() {
  if (ControleJumper* c = Controle()) c->IniciaJogo();
}

void MenuJumper::BotaoRestart() {
  // Leaves startWithMainMenu as it was, unlike ButtonRestart, which clears it first.
  if (ControleJumper* c = Controle()) c->Reload();
}

void MenuJumper::BotaoProximoMapa() {
  GameManager::startWithMainMenu = false;
  if (ControleJumper* c = Controle()) c->LoadProximoMapa();
}

void MenuJumper::BotaoMapas() {
  DisableAllMenus();
  Mostra(menuMapas, true);
}

void MenuJumper::MenuWin() {
  Mostra(pauseButton, false);
  Mostra(menuWin, true);
}

void MenuJumper::MenuLose() {
  Mostra(pauseButton, false);
  Mostra(menuLose, true);
}

void MenuJumper::MenuFinalJump() {
  Mostra(menuFinalJump, true);
}

void MenuJumper::ButtonPause() {
  if (ControleJumper* c = Controle()) c->PauseGame();
  // Laid over the game panel without clearing it, so ButtonResume only has to hide this one again.
  Mostra(menuPause, true);
}

void MenuJumper::ButtonResume() {
  if (ControleJumper* c = Controle()) c->ResumeGame();
  Mostra(menuPause, false);
}

void MenuJumper::ButtonMainMenu() {
  GameManager::startWithMainMenu = true;
  if (ControleJumper* c = Controle()) c->Reload();
}

void MenuJumper::ButtonRestart() {
  GameManager::startWithMainMenu = false;
  if (ControleJumper* c = Controle()) c->Reload();
}

void MenuJumper::ButtonOptions() {
  DisableAllMenus();
  Mostra(menuOptions, true);
}

void MenuJumper::ButtonOptionsMainMenu() {
  // This flag is the one difference from ButtonOptions: it marks that the options were opened from
  // the main menu.
  GameManager::backToMainMenu = true;
  DisableAllMenus();
  Mostra(menuOptions, true);
}

}  // namespace hop
