#pragma once
// What the main menu, the character shop and the daily reward ask of the run's controller,
// which holds the star balance, the vibration setting and the character in play. The
// controller's library sits above this one, so it implements this interface; the menus look
// it up with FindObjectOfType<ControleMenuMain>().
#include <string>

namespace hop {

class ControleMenuMain {
 public:
  virtual ~ControleMenuMain() = default;

  // The star balance the controller holds, the highest map reached, the template in play.
  [[nodiscard]] virtual int EstrelasAtuais() const = 0;
  [[nodiscard]] virtual int MaiorMapa() const = 0;
  [[nodiscard]] virtual int ModeloAtual() const = 0;
  // The asset path of character template `qual` (empty out of range).
  [[nodiscard]] virtual std::string CaminhoModelo(int qual) const = 0;
  [[nodiscard]] virtual bool VibrarLigado() const = 0;
  virtual void SetVibrar(bool ligado) = 0;
  // Places character template `qual` (the main menu shows again).
  virtual void MudarModeloPlayer(int qual) = 0;
  // Refreshes the level texts of the HUD and the main menu.
  virtual void AtualizaUILevel() = 0;
  // Takes a price from the stored balance; adds stars to the balance. Both store it.
  virtual void GastouEstrelas(int quanto) = 0;
  virtual void PegouEstrela(int quanto) = 0;
  virtual void MensagemGeral(const std::string& mensagem) = 0;
  virtual void MostraFade() = 0;
  virtual void EfeitoConfete() = 0;
  // While a menu covers the map the run waits: no taps, no locomotion, no clock. A run that is
  // ending or restarting is left as it is.
  virtual void SegurarJogo(bool segurar) = 0;
  // Leaves for scene `numero` of the build (the way into the crowd run).
  virtual void BotaoEscolheMapa(int numero) = 0;

 protected:
  ControleMenuMain() = default;
  ControleMenuMain(const ControleMenuMain&) = default;
  ControleMenuMain& operator=(const ControleMenuMain&) = default;
};

}  // namespace hop
