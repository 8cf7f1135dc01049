#pragma once
// The screen layer of a solo-run map: references to the run's panels, texts, progress bar and
// status icons, and the handlers its buttons call. It keeps no game state: the run controller
// (Controle) fills the texts and opens the panels, and the buttons forward to the controller.
// Its own logic is the status-icon switch, the sound button and the links to the store page
// and the maker's website.
//
// The controller is reached through the ControleMenus interface it implements (its library sits
// above this one), the click sound through ui::ClickSound. A missing click sound is skipped; a
// missing controller makes the forwarding buttons do nothing but say so once.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

namespace hop {

template <class T>
class TypeBuilder;
class ControleMenus;
class GameObject;
namespace ui {
class ClickSound;
class Image;
class Text;
}  // namespace ui

class Menus : public Behaviour {
 public:
  // ---- panels ----
  Ref<GameObject> menuPause;      // shown by Controle.MenuPause
  Ref<GameObject> menuFinalJogo;  // after the last map
  Ref<GameObject> menuTutorial1;  // tutorial overlay of maps 1 and 2
  Ref<GameObject> menuFinalFase;  // end-of-map summary
  Ref<GameObject> menuJogo;       // in-game HUD, hidden when the summary opens

  // ---- end-of-map summary ----
  Ref<ui::Text> textFinal;  // title: "venceuMapa" text and the map number (SetTextFinal)
  Ref<ui::Text> textTempo;
  Ref<ui::Text> textPulos;
  Ref<ui::Text> textQuedas;
  Ref<ui::Image> imageEstrelas;  // star rating, filled by thirds

  // ---- status icons: at most one is shown (ArrumaUI) ----
  Ref<ui::Image> escolheDireita, escolheEsquerda, escolheParar, imagemCaindo, imagemLevantar,
      imagemBatida, imagemMorto, imagemVence;

  // ---- HUD ----
  Ref<ui::Text> textLevelAtual, textLevelProximo;
  Ref<ui::Image> barraLevel;  // remaining distance to the exit over the distance at the start
  Ref<ui::Text> textEstrelas;
  Ref<GameObject> clickMarker;  // moved to each accepted tap and shown
  Ref<ui::Text> debug1, debug2, debug3;
  Ref<GameObject> mensagemObj;  // message box, with its text in a child
  Ref<GameObject> fadeOut;      // overlay shown before a scene change
  Ref<ui::Image> botaoSom;      // white while sound is on, gray while it is off

  // ---- found when waking (components implementing ControleMenus and ui::ClickSound) ----
  Ref<Component> controle;  // the scene's run controller
  Ref<Component> musica;    // the music and sound-effect player, when there is one

  static void Reflect(TypeBuilder<Menus>& t);

  void Awake() override;

  // Hides the eight status icons, then shows the one of `icone`: 1 escolheDireita,
  // -1 escolheEsquerda, 0 escolheParar, -10 imagemCaindo, 100 imagemLevantar, -100 imagemBatida,
  // -1000 imagemMorto, 1000 imagemVence; any other code leaves all hidden.
  void ArrumaUI(int icone);
  void SetTextFinal(const std::string& texto);
  // Puts the tap marker at a screen point (pixels, origin bottom left) and shows it.
  void MostraClick(vec2 tela);
  // The click of the scene's music player, when there is one.
  void SomClick();

  // Buttons.
  void BotaoMudarPersonagem();
  void BotaoMenu();
  void BotaoRepetirFase();
  void BotaoProximaFase();
  void BotaoReiniciar();
  void BotaoContinuar();
  void BotaoPause();
  void BotaoCompartilhar();
  // The share routine: the drawn screen to the share sheet.
  Routine TakeScreenshotAndShare();
  void BotaoAvaliarApp();
  void BotaoSiteORV();
  void BotaoSom();
  // Paints botaoSom from the master volume.
  void AcertaBotaoSom();

  static constexpr vec4 kCorSomLigado{1, 1, 1, 1};
  static constexpr vec4 kCorSomDesligado{0.5f, 0.5f, 0.5f, 1};

 private:
  // The controller, or null after saying once that the buttons do nothing.
  [[nodiscard]] ControleMenus* ControleAtivo();
  [[nodiscard]] ControleMenus* AchaControle();
  [[nodiscard]] ui::ClickSound* AchaMusica();
};

}  // namespace hop
