/*
 * Converts map progress between catalogue entries and a string of digits, and applies a completed
 * map to it. DeJson fills a catalogue through the reflected fields, Decodificar overwrites its
 * star values from a record, Completa raises them, and Codificar turns them back into text. The
 * record functions work on the catalogue passed in and store nothing, so a caller has to save the
 * encoded string itself.
 */
#include "state/Mapas.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "state/Catalogo.h"

namespace hop {

void MapaInfo::Reflect(FieldsOf<MapaInfo>& f) {
  f.Field("imagem", &MapaInfo::imagem)
      .Field("estrelas", &MapaInfo::estrelas)
      .Field("nota", &MapaInfo::nota)
      .Field("tempoEsperado", &MapaInfo::tempoEsperado)
      .Field("quedasEsperadas", &MapaInfo::quedasEsperadas);
}

// Codificar writes the value with to_string, so a 10 would take two characters and shift every
// later map by one position on reading. The two output strings are written only on refusal.
bool MapaInfo::Validate(std::string& campo, std::string& porque) const {
  if (estrelas >= 0 && estrelas <= 9) return true;
  campo = "estrelas";
  porque = "must be a single digit, 0 to 9";
  return false;
}

void Mapas::Reflect(FieldsOf<Mapas>& f) {
  f.Field("mapas", &Mapas::mapas);
}

std::optional<Mapas> Mapas::DeJson(const nlohmann::json& json, std::string& erro) {
  // The list itself is required: an empty catalogue would lose every map's progress.
  Mapas catalogo;
  if (!ReadData(json, catalogo, erro)) return std::nullopt;
  if (!json.contains("mapas")) {
    erro = "mapas: expected a list";
    return std::nullopt;
  }
  return catalogo;
}

Mapas* Mapas::Compartilhado(const std::string& caminho) {
  return CatalogoCompartilhado<Mapas>(caminho);
}

void RegistroMapas::Decodificar(Mapas& catalogo, std::string_view registro) {
  Log("<< DECOD MAPAS >> String: {}", registro);
  for (std::size_t i = 0; i < registro.size(); ++i) {
    if (i >= catalogo.mapas.size()) {
      Log("<< DECOD >> Final MAPAS registrados: {}", i);
      return;
    }
    const char c = registro[i];
    const int valor = (c >= '0' && c <= '9') ? c - '0' : 0;
    catalogo.mapas[i].estrelas = valor >= 1 ? valor : 0;
  }
}

std::string RegistroMapas::Codificar(const Mapas& catalogo) {
  std::string registro;
  for (const MapaInfo& info : catalogo.mapas) registro += std::to_string(info.estrelas);
  return registro;
}

bool RegistroMapas::Completa(Mapas& catalogo, int numero, int estrelas) {
  Log("<INFO> Salva mapa: {} estrelas: {}", numero, estrelas);
  const int total = static_cast<int>(catalogo.mapas.size());
  // A scene past the catalogue's end has no entry to write: keep the record as it is.
  if (numero < 1 || numero > total) {
    LogWarning("<INFO> Mapa {} fora do catalogo ({} mapas): nada salvo", numero, total);
    return false;
  }
  MapaInfo& mapa = catalogo.mapas[numero - 1];
  // Replaying a map with 5 after an earlier 9 keeps the 9.
  if (mapa.estrelas < estrelas) mapa.estrelas = estrelas;
  if (numero < total) {
    // Map numbers count from 1, so numero used as an index already points at the next map:
    // finishing map 3 updates entry 2 and unlocks entry 3. A next map that already has a value of
    // 1 or more keeps it.
    MapaInfo& proximo = catalogo.mapas[numero];
    if (proximo.estrelas < 1) proximo.estrelas = 1;
  } else {
    Log("<color=blue><b>FIM JOGO - SEM MAPAS EXTRA!</b></color>");
  }
  return true;
}

}  // namespace hop
