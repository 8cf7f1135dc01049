#pragma once
// What the in-run menus ask of the run's controller. The controller's library sits above this
// one (it fills the menus' texts and opens their panels), so the menus reach it through this
// interface, which the controller implements: calls the compiler checks and grep finds.
// Menus looks it up with FindObjectOfType<ControleMenus>().
namespace hop {

class ControleMenus {
 public:
  virtual ~ControleMenus() = default;
  // `qual` is a character number, or -1 for the next character in turn.
  virtual void MudarModeloPlayer(int qual) = 0;
  virtual void MenuPause() = 0;
  virtual void BotaoContinuar() = 0;
  virtual void BotaoReiniciar() = 0;
  virtual void BotaoRepetirFase() = 0;
  virtual void BotaoProximaFase() = 0;
  virtual void BotaoMenu() = 0;

 protected:
  ControleMenus() = default;
  ControleMenus(const ControleMenus&) = default;
  ControleMenus& operator=(const ControleMenus&) = default;
};

}  // namespace hop
