#pragma once
// Map selection: every map of the catalogue as a button with its picture (rendered from the
// map's own scene), its title and its star rating. Locked maps show the lock and do nothing
// when pressed; unlocked ones start through the crowd controller. The list is rebuilt from the
// stored progress each time the menu is shown, and scaled to the screen's shape.
#include <string>

#include "menus/ItemComprar.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace hop {

class InfoSave;

class MenuMapas : public Behaviour {
 public:
  MaterialItem defaultMaterial;                        // an unlocked map's picture
  MaterialItem lockedMaterial{{1, 1, 1, 1}, 1.0f};     // a locked map's picture
  Ref<GameObject> content;                             // the list's container
  TemplateRef modelo;                                  // one list button (with ItemComprar)
  Ref<InfoSave> infoSave;                              // found when the menu starts
  int colunas = 3;                                     // buttons per row (computed)
  vec2 passo{330, 420};                                // canvas units between buttons at size 1
  float escalaItem = 1;                                // the buttons' size (computed)
  float escalaLista = 1;                               // the list's scale (computed)

  static void Reflect(TypeBuilder<MenuMapas>& t);
  void OnEnable() override;

  void PreparaMenu();
  void SelecionarMapa(int position);

  // The list scale for a screen: 0.5625 (9:16) over its aspect ratio.
  [[nodiscard]] static float EscalaPara(float largura, float altura);
  // Columns and button size that fit `quantos` buttons, `passo` apart at size 1, into a
  // container of `area` canvas units: the largest size wins, never above 1.
  struct Grade {
    int colunas = 1;
    float escala = 1;
  };
  [[nodiscard]] static Grade GradePara(int quantos, vec2 area, vec2 passo);
  // The star fill of a map's button: 1 → 0, 5 → 0.33, 7 → 0.66, 9 → 1, else the entry's nota.
  [[nodiscard]] static float Preenchimento(int estrelas, float nota);

 private:
  Routine PreparaNoFimDoQuadro();
  void Escala();
};

}  // namespace hop
