#pragma once
// The map catalogue and the "MAPAS" progress record.
//
// Entry i of the catalogue is map number i + 1, the scene with build index i + 1. The record is
// one decimal digit per entry, in catalogue order: the entry's star value (0 locked, 1 unlocked,
// 5/7/9 completed with one/two/three stars). RegistroMapas works on strings only; InfoSave is
// the thin layer that reads and writes the preference store.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reflect.h"

namespace hop {

struct MapaInfo {
  std::string imagem;           // picture of the map button (asset path); may be empty
  int estrelas = 0;             // star value, overwritten from the record at run time
  float nota = 0.0f;            // star fill (0..1) shown when the value is not 1, 5, 7 or 9
  float tempoEsperado = 60.0f;  // seconds: finishing within it earns a star
  int quedasEsperadas = 1;      // falls allowed for the falls star

  bool operator==(const MapaInfo&) const = default;
  static void Reflect(FieldsOf<MapaInfo>& f);
  // A star value outside 0..9 is refused.
  bool Validate(std::string& campo, std::string& porque) const;
};

struct Mapas {
  std::vector<MapaInfo> mapas;

  static void Reflect(FieldsOf<Mapas>& f);

  // Reads the catalogue's JSON form: {"mapas": [{field: value, ...}, ...]}. Absent fields keep
  // their defaults; an unknown field, a wrong type or a star value outside 0..9 refuses the whole
  // catalogue and `erro` names the entry and the field.
  [[nodiscard]] static std::optional<Mapas> DeJson(const nlohmann::json& json, std::string& erro);

  // The one instance of the catalogue asset at `caminho` (under assets/) in the running game,
  // loaded on first use and kept, with the values written into it, until the engine goes.
  // Null, with the reason logged, when the file is missing or refused (state/Catalogo.h).
  [[nodiscard]] static Mapas* Compartilhado(const std::string& caminho = "catalogues/mapas.json");
};

struct RegistroMapas {
  static constexpr const char* kChave = "MAPAS";
  // Map 1 unlocked, maps 2 to 21 locked.
  static constexpr const char* kPadrao = "100000000000000000000";

  // Loads a record into the catalogue. Characters past the catalogue's end are ignored; entries
  // past the record's end keep their in-memory values; a non-digit reads as locked.
  static void Decodificar(Mapas& catalogo, std::string_view registro);

  // The record of the catalogue's current star values, one digit per entry.
  [[nodiscard]] static std::string Codificar(const Mapas& catalogo);

  // Records a completion of map `numero` (from 1) with `estrelas` (5, 7 or 9) in memory: the
  // better value stays, and the next map is unlocked. Returns false, changing nothing, when the
  // catalogue has no entry for `numero`.
  static bool Completa(Mapas& catalogo, int numero, int estrelas);
};

}  // namespace hop
