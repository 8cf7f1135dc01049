#pragma once
// What the crowd run's map selection and options panel ask of the crowd run. The crowd run's
// library sits above this one, so its controller and its menus implement these interfaces,
// which MenuMapas and MenuOptions find with FindObjectOfType: calls the compiler checks and
// grep finds.
namespace hop {

// The build index of the first crowd map (the first scene of build.json under scenes/crowd/),
// or -1 when the build has none: the solo main menu's way into the crowd run binds its button
// to Controle::BotaoEscolheMapa with it.
[[nodiscard]] int PrimeiroMapaCorrida();

// The crowd-level controller (ControleJumper).
class ControleCorrida {
 public:
  virtual ~ControleCorrida() = default;
  // Restores the crowd's game speed, stores n under "UltimoMapa" and loads scene n.
  virtual void LoadMapNumber(int number) = 0;
  // Every runner applies the shadow and outline options again.
  virtual void UpdateOptions() = 0;

 protected:
  ControleCorrida() = default;
  ControleCorrida(const ControleCorrida&) = default;
  ControleCorrida& operator=(const ControleCorrida&) = default;
};

// The crowd menus (MenuJumper).
class PaineisCorrida {
 public:
  virtual ~PaineisCorrida() = default;
  virtual void DisableAllMenus() = 0;
  virtual void MainMenu() = 0;
  // Pauses the game and shows the pause panel.
  virtual void ButtonPause() = 0;

 protected:
  PaineisCorrida() = default;
  PaineisCorrida(const PaineisCorrida&) = default;
  PaineisCorrida& operator=(const PaineisCorrida&) = default;
};

}  // namespace hop
