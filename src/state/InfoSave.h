#pragma once
// Keeps the map catalogue and the "MAPAS" record in step: loads the record into the shared
// catalogue when it starts, and stores completions. Sits on the solo-run controller's object;
// the crowd run and the map menu find it by type.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "state/Mapas.h"

namespace hop {

class InfoSave : public Behaviour {
 public:
  std::string mapas = "catalogues/mapas.json";  // the map catalogue asset

  // Loads the stored record (default: map 1 unlocked) into the catalogue.
  void DecodificarMapas();
  // Stores the catalogue's star values under "MAPAS".
  void CodificarMapas();
  // Records a finish of map `numero` (from 1) with 5, 7 or 9 stars and stores the record.
  void CompletaMapa(int numero, int estrelas);

  // The shared catalogue; null (logged) when its asset cannot be loaded.
  [[nodiscard]] Mapas* catalogo() const { return Mapas::Compartilhado(mapas); }

  bool Validate(std::string& why) const override;
  void Start() override { DecodificarMapas(); }

  static void Reflect(TypeBuilder<InfoSave>& t);
};

}  // namespace hop
