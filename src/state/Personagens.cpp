/*
 * Keeps character ownership as flags in the catalogue and as a string of ones and zeros in the
 * preferences. Carregar goes from the store to the flags by way of Decodificar, and Gravar goes
 * back by way of Codificar. Changing a flag in memory stores nothing by itself; Gravar has to
 * follow.
 */
#include "state/Personagens.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/ReflectCodecs.h"
#include "platform/prefs/PrefStore.h"
#include "state/Catalogo.h"

namespace hop {

void PersonagemInfo::Reflect(FieldsOf<PersonagemInfo>& f) {
  f.Field("tituloItem", &PersonagemInfo::tituloItem)
      .Field("imagemItem", &PersonagemInfo::imagemItem)
      .Field("iconePequeno", &PersonagemInfo::iconePequeno)
      .Field("preco", &PersonagemInfo::preco)
      .Field("liberado", &PersonagemInfo::liberado);
}

void Personagens::Reflect(FieldsOf<Personagens>& f) {
  f.Field("personagens", &Personagens::personagens);
}

std::optional<Personagens> Personagens::DeJson(const nlohmann::json& json, std::string& erro) {
  Personagens catalogo;
  if (!ReadData(json, catalogo, erro)) return std::nullopt;
  // An absent field is no error to ReadData, so the list's presence needs its own check.
  if (!json.contains("personagens")) {
    erro = "personagens: expected a list";
    return std::nullopt;
  }
  return catalogo;
}

Personagens* Personagens::Compartilhado(const std::string& caminho) {
  return CatalogoCompartilhado<Personagens>(caminho);
}

void RegistroModelos::Decodificar(Personagens& catalogo, std::string_view registro) {
  Log("<< DECOD >> String: {}", registro);
  for (std::size_t i = 0; i < registro.size(); ++i) {
    // A record of 8 characters over 6 entries stops at i = 6, which is also the number of flags
    // written.
    if (i >= catalogo.personagens.size()) {
      Log("<< DECOD >> Final personagens registrados: {}", i);
      return;
    }
    catalogo.personagens[i].liberado = registro[i] == '1';
  }
}

std::string RegistroModelos::Codificar(const Personagens& catalogo) {
  std::string registro;
  for (const PersonagemInfo& info : catalogo.personagens) registro += info.liberado ? '1' : '0';
  Log("<CODIFICA> => GRAVAR: {}", registro);
  return registro;
}

// Without a stored record the default marks character 0 as owned and clears the next five;
// catalogue entries beyond those six keep the flags they had.
void RegistroModelos::Carregar(Personagens& catalogo) {
  Decodificar(catalogo, PlayerPrefs::GetString(kChave, kPadrao));
}

void RegistroModelos::Gravar(const Personagens& catalogo) {
  PlayerPrefs::SetString(kChave, Codificar(catalogo));
}

}  // namespace hop
