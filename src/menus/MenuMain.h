#pragma once
// The main menu shown over a solo-run map when it starts and after a character change: the
// star balance, the highest map reached, the chosen character, and the buttons for playing,
// the character shop, the options (language, vibration), sound, sharing, rating and the
// maker's website. While it, the shop or the daily prize is open the run waits behind it
// (ControleMenuMain::SegurarJogo) and every press on it belongs to the menu. Escape closes the
// top panel: the daily prize, the shop, then the options.
//
// Its vibration switch is the solo run's, stored under "VIBRAR"; the sound switch is the
// listener's master volume, not stored.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace hop {

class ControleMenuMain;
class DayReward;
class GameObject;
class MenuPersonagens;
struct Personagens;
namespace ui {
class ClickSound;
class Image;
class Text;
}  // namespace ui

class MenuMain : public Behaviour {
 public:
  Ref<ui::Text> textMoedas;              // star balance
  Ref<ui::Text> textMapaAtual;           // "# " and the highest map reached
  Ref<ui::Image> personagemIcon;         // the chosen character
  Ref<GameObject> menuInicial;           // the main menu panel
  Ref<GameObject> menuOpcoes;            // its options panel (language, vibration)
  Ref<ui::Image> botaoVibrar;            // white while vibration is on, gray while off
  Ref<ui::Image> botaoSom;               // white while sound is on, gray while off
  Ref<MenuPersonagens> menuPersonagens;  // the character shop
  Ref<DayReward> dayReward;              // the daily prize
  std::string personagens = "catalogues/personagens.json";  // the character catalogue

  static constexpr vec4 kCorLigado{1, 1, 1, 1};
  static constexpr vec4 kCorDesligado{0.45f, 0.45f, 0.45f, 1};
  static constexpr int kVibracaoMs = 50;

  static void Reflect(TypeBuilder<MenuMain>& t);

  void Start() override;
  void Update() override;

  // Shows the main panel (the controller does after placing a character).
  void MostraMenuInicial();
  // The balance, the highest map and the icon of template `modelo`.
  void AtualizaNivel(int estrelas, int maiorMapa, int modelo);

  // Buttons.
  void BotaoJogar();
  void BotaoPersonagens();
  // Opens the first crowd map of the build.
  void BotaoCorrida();
  void BotaoOpcoes();
  void BotaoFecharOpcoes();
  void SetarIdioma(const std::string& codigo);
  void OpcaoVibrar();
  void BotaoCompartilhar();
  void BotaoAvaliarApp();
  void BotaoSiteORV();
  void BotaoSom();
  void AcertaBotaoSom();
  void SetaCorBotaoVibrar();

  // Any of the menu's panels is open, so the run waits.
  [[nodiscard]] bool aberto() const;

 private:
  Routine TakeScreenshotAndShare();
  [[nodiscard]] ControleMenuMain* Controle();
  void SomClick();
  bool FechaPainelDeCima();

  Ref<Component> controle_;  // the component implementing ControleMenuMain
  Ref<Component> musica_;    // the component implementing ui::ClickSound
  bool segurando_ = false;
};

}  // namespace hop
