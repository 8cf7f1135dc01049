#pragma once
// The crowd run's panels and their buttons: main menu, new-level panel, in-game panel with the
// crowd counter and the path bar, final-jump panel, win, lose, pause and options. The buttons
// are bound to the handlers below in the scene; the controller writes the texts and the bar.
#include "menus/MenusCorrida.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace hop {

class ControleJumper;
namespace ui {
class Image;
class Text;
}  // namespace ui

class MenuJumper : public Behaviour, public PaineisCorrida {
 public:
  Ref<ControleJumper> control;
  Ref<GameObject> fadeOut;
  Ref<GameObject> pauseButton;
  Ref<GameObject> menuMain;
  Ref<GameObject> menuGame;
  Ref<GameObject> menuWin;
  Ref<GameObject> menuLose;
  Ref<GameObject> menuPause;
  Ref<GameObject> menuOptions;
  Ref<GameObject> menuFinalJump;
  Ref<GameObject> menuNewLevel;
  Ref<GameObject> menuMapas;  // map selection, opened from the main menu
  Ref<ui::Text> textCounter;
  Ref<ui::Text> textMapaAtual;
  Ref<ui::Text> textMapaNext;
  Ref<ui::Image> linhaPath;

  static void Reflect(TypeBuilder<MenuJumper>& t);
  void Start() override;

  void DisableAllMenus() override;
  void FadeOut();
  void MainMenu() override;
  void MenuNewLevel();
  void MenuGame();
  void BotaoStart();
  void BotaoRestart();
  void BotaoProximoMapa();
  void BotaoMapas();
  void MenuWin();
  void MenuLose();
  void MenuFinalJump();
  void ButtonPause() override;
  void ButtonResume();
  void ButtonMainMenu();
  void ButtonRestart();
  void ButtonOptions();
  void ButtonOptionsMainMenu();

 private:
  ControleJumper* Controle();
  static void Mostra(const Ref<GameObject>& painel, bool on);
};

}  // namespace hop
