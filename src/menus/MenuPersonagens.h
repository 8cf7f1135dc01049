#pragma once
// The character shop: every character of the catalogue as a list button with its portrait
// (rendered from its template when the catalogue has no picture), its name and price. An
// owned character is chosen by pressing it; one not owned shows a buy panel: buy it for its
// price in stars, or unlock it by watching a rewarded video. Every unlock stores the
// owned-characters record ("MODELOS"), places the character, shows a message and confetti and
// sends an analytics event. It works through the run's controller (ControleMenuMain).
//
// A video: the shop subscribes to the advert object's completion event when it asks for the
// video and ends that subscription when the video's result arrives (finished, skipped or
// failed), so each finished video unlocks exactly the character it was asked for.
#include <string>

#include "menus/ItemComprar.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflect.h"

namespace hop {

class Ads;
class ControleMenuMain;
class GameObject;
struct Personagens;
namespace ui {
class Text;
}

class MenuPersonagens : public Behaviour {
 public:
  MaterialItem defaultMaterial;                             // an owned character's picture
  MaterialItem lockedMaterial{{0.55f, 0.55f, 0.6f, 1}, 1};  // one not owned
  Ref<GameObject> painel;                                   // the shop's panel, shown while open
  Ref<GameObject> content;                                  // container of the list's buttons
  Ref<ui::Text> textEstrelas;                               // the balance, shown while open
  TemplateRef botaoTemplate;                                // one list button (an ItemComprar)
  std::string personagens = "catalogues/personagens.json";  // the character catalogue
  int colunas = 2;                                          // buttons per row
  vec2 celula{500, 580};                                    // canvas units per button, with gap
  int numeroItemLiberar = 0;  // catalogue position waiting for its video

  static void Reflect(TypeBuilder<MenuPersonagens>& t);

  void Start() override;
  void OnDestroy() override;

  // Shows the shop: loads the record and rebuilds the list. Hides it.
  void Abrir();
  void Fechar();
  [[nodiscard]] bool aberto() const;

  void Decodificar();
  void Codificar();
  void PreparaMenu();
  void SelecionarItem(int position);
  void ComprarItem(int position);
  void PropagandaComprarItem(int position);
  void PropagandaCompleta();

  [[nodiscard]] Personagens* catalogo() const;

 private:
  [[nodiscard]] ControleMenuMain* Controle();
  void Liberado(int position);
  void TerminaInscricao();
  void SomClick();

  Ref<Component> controle_;
  Ref<Ads> adsInscrito_;  // the advert object whose completion event the shop listens to
  Event::ListenerId inscricao_ = 0;
};

}  // namespace hop
