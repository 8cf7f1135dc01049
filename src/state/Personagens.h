#pragma once
// The character catalogue and the "MODELOS" owned-characters record.
//
// Entry i is the shop's character i and the solo run's character template i + 1. The record is
// one character per entry, in catalogue order: "1" owned, "0" not owned (on reading, anything
// but "1" is not owned). RegistroModelos works on strings, with a thin layer over the preference
// store that the character shop calls.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reflect.h"

namespace hop {

struct PersonagemInfo {
  std::string tituloItem = "Item";  // name: shop title, unlock message, analytics
  std::string imagemItem;           // picture in the shop list (asset path)
  std::string iconePequeno;         // small icon in the main menu (asset path)
  int preco = 100;                  // price in stars
  bool liberado = false;            // owned; loaded from the record

  bool operator==(const PersonagemInfo&) const = default;
  static void Reflect(FieldsOf<PersonagemInfo>& f);
};

struct Personagens {
  std::vector<PersonagemInfo> personagens;

  static void Reflect(FieldsOf<Personagens>& f);

  // Reads the catalogue's JSON form: {"personagens": [{field: value, ...}, ...]}. Absent fields
  // keep their defaults; an unknown field or a wrong type refuses the whole catalogue and `erro`
  // names the entry and the field.
  [[nodiscard]] static std::optional<Personagens> DeJson(const nlohmann::json& json,
                                                         std::string& erro);

  // The one instance of the catalogue asset at `caminho` (under assets/) in the running game,
  // loaded on first use and kept, with the values written into it, until the engine goes.
  // Null, with the reason logged, when the file is missing or refused (state/Catalogo.h).
  [[nodiscard]] static Personagens* Compartilhado(
      const std::string& caminho = "catalogues/personagens.json");
};

struct RegistroModelos {
  static constexpr const char* kChave = "MODELOS";
  // Character 0 owned, characters 1 to 5 not owned.
  static constexpr const char* kPadrao = "100000";

  // Loads a record into the `liberado` flags. Characters past the catalogue's end are ignored;
  // entries past the record's end keep their in-memory flags.
  static void Decodificar(Personagens& catalogo, std::string_view registro);

  // The record of the current flags, one "1" or "0" per entry (logged as it is to be stored).
  [[nodiscard]] static std::string Codificar(const Personagens& catalogo);

  // The same over the preference store, for the character shop's Decodificar and Codificar:
  // reads "MODELOS" (default kPadrao) into the catalogue; stores the catalogue's record.
  static void Carregar(Personagens& catalogo);
  static void Gravar(const Personagens& catalogo);
};

}  // namespace hop
