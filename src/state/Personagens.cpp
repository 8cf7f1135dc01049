#include "state/Personagens.h"

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "state/CatalogoJson.h"

namespace hop {

std::optional<Personagens> Personagens::DeJson(const nlohmann::json& json, std::string& erro) {
  Personagens catalogo;
  const bool ok =
      LerLista(json, "personagens", erro, [&](const nlohmann::json& item, LeitorCampos& campos) {
        PersonagemInfo& info = catalogo.personagens.emplace_back();
        campos.Campo("tituloItem", info.tituloItem);
        campos.Campo("imagemItem", info.imagemItem);
        campos.Campo("iconePequeno", info.iconePequeno);
        campos.Campo("preco", info.preco);
        campos.Campo("liberado", info.liberado);
        campos.FimDoItem(item);
      });
  if (!ok) return std::nullopt;
  return catalogo;
}

Personagens* Personagens::Compartilhado(const std::string& caminho) {
  static std::map<std::string, std::unique_ptr<Personagens>, std::less<>> carregados;
  if (auto it = carregados.find(caminho); it != carregados.end()) return it->second.get();
  std::string erro;
  const std::optional<nlohmann::json> json = Assets::LoadJson(caminho, &erro);
  std::optional<Personagens> catalogo;
  if (json) catalogo = DeJson(*json, erro);
  if (!catalogo) {
    LogError("{}: {}", caminho, erro);
    return nullptr;
  }
  auto& lugar = carregados[caminho];
  lugar = std::make_unique<Personagens>(std::move(*catalogo));
  return lugar.get();
}

void RegistroModelos::Decodificar(Personagens& catalogo, std::string_view registro) {
  Log("<< DECOD >> String: {}", registro);
  for (std::size_t i = 0; i < registro.size(); ++i) {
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

void RegistroModelos::Carregar(Personagens& catalogo) {
  Decodificar(catalogo, PlayerPrefs::GetString(kChave, kPadrao));
}

void RegistroModelos::Gravar(const Personagens& catalogo) {
  PlayerPrefs::SetString(kChave, Codificar(catalogo));
}

}  // namespace hop
